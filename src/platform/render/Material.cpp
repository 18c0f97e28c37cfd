/*
 * Decides which picture a sprite is drawn with: its own, the one in the main slot, an outlined
 * copy, or a blend of main and reveal pictures steered by a painted mask. ResolveSprite is the
 * entry for sprites and falls back to Resolve, which calls ComposeMaskReveal for mask materials.
 * Outlined and composed pictures are cached and checked against the versions of their sources, so
 * a source must raise its version when its pixels change. The mask blend can recompose just the
 * changed area.
 */
#include "platform/render/Material.h"

#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace quodra {
namespace {

// Source index of destination pixel i when n destination pixels cover m source pixels.
int Nearest(int i, int n, int m) {
    // Picks the source pixel under the centre of destination pixel i, in whole numbers: for 2
    // pixels over 4, pixel 0 reads 1 and pixel 1 reads 3. The long long factor keeps the product
    // from overflowing int.
    return n == m ? i : std::min(m - 1, static_cast<int>((2LL * i + 1) * m / (2LL * n)));
}

// Blends two straight-alpha pixels by weight 0-255 of the second, through premultiplied
// values so that a transparent side does not darken the other.
void Blend(const std::uint8_t* from, const std::uint8_t* to, int weight, std::uint8_t* out) {
    // The two end weights copy the pixel exactly, including colour stored under zero alpha, which
    // the general path would lose.
    if (weight == 0) {
        std::copy_n(from, 4, out);
        return;
    }
    if (weight == 255) {
        std::copy_n(to, 4, out);
        return;
    }
    const int wf = (255 - weight) * from[3];
    const int wt = weight * to[3];
    const int alpha = wf + wt;  // alpha x 255
    if (alpha == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    // Each colour counts by weight times alpha, and half the divisor is added to round. At weight
    // 128, an opaque red of 200 against a fully transparent pixel keeps red 200, and alpha becomes
    // 127.
    for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((from[c] * wf + to[c] * wt + alpha / 2) / alpha);
    out[3] = static_cast<std::uint8_t>((alpha + 127) / 255);
}

}  // namespace

// Both overloads write the same map, so a slot holds either a picture or a render texture, and
// setting one kind replaces the other. Null of either kind empties the slot.
void Material::SetTexture(const std::string& slot, std::shared_ptr<Texture> texture) {
    if (texture)
        m_slots[slot] = std::move(texture);
    else
        m_slots.erase(slot);
}

void Material::SetTexture(const std::string& slot, std::shared_ptr<RenderTexture> texture) {
    if (texture)
        m_slots[slot] = std::move(texture);
    else
        m_slots.erase(slot);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& slot) const {
    auto it = m_slots.find(slot);
    if (it == m_slots.end()) return nullptr;
    // A slot holding a render texture reads as null here, just as GetRenderTexture returns null
    // for a plain picture.
    const auto* texture = std::get_if<std::shared_ptr<Texture>>(&it->second);
    return texture ? *texture : nullptr;
}

std::shared_ptr<RenderTexture> Material::GetRenderTexture(const std::string& slot) const {
    auto it = m_slots.find(slot);
    if (it == m_slots.end()) return nullptr;
    const auto* texture = std::get_if<std::shared_ptr<RenderTexture>>(&it->second);
    return texture ? *texture : nullptr;
}

void Material::SetOutline(const OutlineSettings& outline) {
    m_outline = outline;
    // The cache key does not include the outline settings, so entries made with the old ones have
    // to go.
    m_outlined.clear();
}

Material::SpriteDraw Material::ResolveSprite(const std::shared_ptr<Texture>& ownPicture, const TextureRect& rect) {
    if (m_kind != MaterialKind::Outline || !ownPicture) return {Resolve(ownPicture), rect};
    // Whole pixels around the rectangle; the sprite keeps its exact part of them.
    const int x0 = static_cast<int>(std::floor(rect.x)), y0 = static_cast<int>(std::floor(rect.y));
    const int x1 = static_cast<int>(std::ceil(rect.x + rect.width)), y1 = static_cast<int>(std::ceil(rect.y + rect.height));
    // Entries hold their picture weakly, so the cache does not keep it alive; those whose picture
    // is gone are removed here. This comes before the lookup, which takes a reference into the
    // map.
    std::erase_if(m_outlined, [](const auto& entry) { return entry.second.picture.expired(); });
    Outlined& entry = m_outlined[{ownPicture.get(), x0, y0, x1, y1}];
    // The key holds just an address, which a later picture may reuse, so the entry must also prove
    // it belongs to this very picture at its present version.
    if (entry.picture.lock() != ownPicture || entry.version != ownPicture->Version() || !entry.output) {
        entry.picture = ownPicture;
        entry.version = ownPicture->Version();
        entry.output = PictureOutline::Make(*ownPicture, {x0, y0, x1 - x0, y1 - y0}, m_outline);
    }
    if (!entry.output) return {ownPicture, rect};  // nothing to outline: drawn plain
    const float left = static_cast<float>(std::max(0, x0)), bottom = static_cast<float>(std::max(0, y0));
    // Shifts the rectangle to the cut-out's origin and keeps its fraction: x = 10.5 with width 4
    // covers pixels 10 to 15, and the returned x is 0.5.
    return {entry.output, {rect.x - left, rect.y - bottom, rect.width, rect.height}};
}

std::shared_ptr<Texture> Material::Resolve(const std::shared_ptr<Texture>& ownPicture) {
    // A picture in the main slot wins over the sprite's own. With neither, the result is null.
    std::shared_ptr<Texture> main = GetTexture(kMainTex);
    if (!main) main = ownPicture;
    if (m_kind != MaterialKind::MaskReveal || !main) return main;
    return ComposeMaskReveal(main);
}

std::shared_ptr<Texture> Material::ComposeMaskReveal(const std::shared_ptr<Texture>& main) {
    std::shared_ptr<RenderTexture> mask = GetRenderTexture(kMaskTex);
    if (!mask) mask = GetRenderTexture(kSplatTex);
    if (!mask) return main;  // nothing painted anywhere
    const std::shared_ptr<Texture> reveal = GetTexture(kRevealTex);

    const int width = main->Width();
    const int height = main->Height();
    Cache& cache = m_cache;
    // Any change of size, source, source version or mask object makes the old output useless as a
    // base. Only new paint in the same mask can be handled by area.
    bool whole = !cache.output || cache.output->Width() != width || cache.output->Height() != height ||
                 cache.main != main || cache.mainVersion != main->Version() || cache.reveal != reveal ||
                 (reveal && cache.revealVersion != reveal->Version()) || cache.mask != mask;
    // Destination rows, bottom-left origin, that need composing.
    PixelRect area{0, 0, width, height};
    if (!whole) {
        // No answer means the mask cannot tell what changed since that version, so everything is
        // composed again; an empty area means the cached output is still right.
        const std::optional<PixelRect> changed = mask->ChangedSince(cache.maskVersion);
        if (!changed) {
            whole = true;
        } else if (changed->Empty()) {
            return cache.output;
        } else {
            // Mask pixels to picture pixels, widened by one for the nearest-pixel rounding.
            const long long mw = mask->Width(), mh = mask->Height();
            // The start rounds down and the end rounds up before widening. With a mask 100 wide, a
            // picture 200 wide and a change at x = 10, width 5, the columns are 19 to 30. The
            // widening can pass the borders, so the area is clipped below.
            const int x0 = static_cast<int>(changed->x * width / mw) - 1;
            const int y0 = static_cast<int>(changed->y * height / mh) - 1;
            const int x1 = static_cast<int>(((changed->x + changed->width) * width + mw - 1) / mw) + 1;
            const int y1 = static_cast<int>(((changed->y + changed->height) * height + mh - 1) / mh) + 1;
            area.x = std::max(0, x0);
            area.y = std::max(0, y0);
            area.width = std::min(width, x1) - area.x;
            area.height = std::min(height, y1) - area.y;
        }
    }
    // Otherwise the same texture is reused, and pixels outside the area keep their values from the
    // last composition.
    if (!cache.output || cache.output->Width() != width || cache.output->Height() != height)
        cache.output = Texture::Create(width, height);
    cache.output->SetSmooth(main->Smooth());

    // Stands in for the reveal picture when there is none: full mask weight then makes the pixel
    // transparent.
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    const std::vector<std::uint8_t>& from = main->Rgba();
    std::vector<std::uint8_t>& out = cache.output->MutableRgba();
    const std::vector<std::uint8_t>& values = mask->Values();
    const int mw = mask->Width(), mh = mask->Height();
    for (int y = area.y; y < area.y + area.height; ++y) {
        // Pictures store their top row first while y and the mask count from the bottom, so only
        // picture rows are flipped: at height 100, y = 0 is row 99.
        const std::size_t row = static_cast<std::size_t>(height - 1 - y) * width;  // top row first
        const std::uint8_t* maskRow = values.data() + static_cast<std::size_t>(Nearest(y, height, mh)) * mw;
        const std::uint8_t* revealRow = nullptr;
        if (reveal) {
            const int ry = Nearest(y, height, reveal->Height());
            revealRow = reveal->Rgba().data() + static_cast<std::size_t>(reveal->Height() - 1 - ry) * reveal->Width() * 4;
        }
        for (int x = area.x; x < area.x + area.width; ++x) {
            const int weight = maskRow[Nearest(x, width, mw)];
            const std::uint8_t* to =
                revealRow ? revealRow + static_cast<std::size_t>(Nearest(x, width, reveal->Width())) * 4 : clear;
            Blend(from.data() + (row + x) * 4, to, weight, out.data() + (row + x) * 4);
        }
    }
    if (whole)
        cache.output->MarkChanged();
    else
        cache.output->MarkChanged(area);
    // Recorded only after composing, so the cache describes what the output really holds. The mask
    // version is the starting point for the next ChangedSince.
    cache.main = main;
    cache.mainVersion = main->Version();
    cache.reveal = reveal;
    cache.revealVersion = reveal ? reveal->Version() : 0;
    cache.mask = mask;
    cache.maskVersion = mask->Version();
    return cache.output;
}

}  // namespace quodra
