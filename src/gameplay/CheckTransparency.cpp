/*
 * Measures how much of a picture's visible area a mask has painted by comparing two pixel buffers
 * kept in the same row order. Setup copies the picture and counts its visible pixels once;
 * UpdatePicture then copies a mask, counts the overlap and applies the 90 % test. Setup has to run
 * first, because with an opaque count of 0 every update passes.
 */
#include "gameplay/CheckTransparency.h"

#include "platform/core/Log.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <string>

namespace quodra {

// Counts and size are zeroed before the early returns, so a null or released texture leaves an
// opaque count of 0.
void CheckTransparency::Setup(const std::shared_ptr<Texture>& mainTexture) {
    m_mainPicture.clear();
    m_splatPicture.clear();
    m_nonTransparentPixels = 0;
    m_paintedPixels = 0;
    m_width = m_height = 0;
    if (!mainTexture) return;
    if (mainTexture->PixelsReleased()) {
        Log::Warning("[Scratch] The white picture '" + mainTexture->Name() + "' kept no pixels to read");
        return;
    }
    m_width = mainTexture->Width();
    m_height = mainTexture->Height();
    const std::vector<std::uint8_t>& rgba = mainTexture->Rgba();
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    // Rows are copied in reverse: with a height of 4, row 0 here comes from row 3 of the texture.
    m_mainPicture.resize(rgba.size());
    // The texture keeps its top row first; the mask its bottom row first.
    for (int y = 0; y < m_height; ++y)
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>((m_height - 1 - y) * rowBytes), rowBytes,
                    m_mainPicture.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
    for (std::size_t i = 3; i < m_mainPicture.size(); i += 4) m_nonTransparentPixels += m_mainPicture[i] != 0;
    if (m_nonTransparentPixels == 0)
        Log::Warning("[Scratch] The white picture '" + mainTexture->Name() +
                     "' has no opaque pixel: the first stroke ends the mission");
}

bool CheckTransparency::UpdatePicture(const RenderTexture& splatTexture) {
    if (m_nonTransparentPixels == 0) return true;
    if (splatTexture.Width() != m_width || splatTexture.Height() != m_height) {
        Log::Warning("[Scratch] A mask of " + std::to_string(splatTexture.Width()) + "x" +
                     std::to_string(splatTexture.Height()) + " cannot be compared with a picture of " +
                     std::to_string(m_width) + "x" + std::to_string(m_height));
        return false;
    }
    m_splatPicture.assign(splatTexture.Values().begin(), splatTexture.Values().end());
    m_paintedPixels = CountPainted(m_mainPicture, m_splatPicture);
    return IsCovered(m_paintedPixels, m_nonTransparentPixels);
}

// With 200 opaque pixels, 180 painted compares 18000 with 18000 and fails; 181 gives 18100 and
// passes.
bool CheckTransparency::IsCovered(std::int64_t painted, std::int64_t opaque) { return painted * 100 > opaque * 90; }

std::int64_t CheckTransparency::CountPainted(const std::vector<std::uint8_t>& mainRgba,
                                            const std::vector<std::uint8_t>& mask) {
    // The shorter buffer bounds the loop: 40 RGBA bytes against 12 mask values compare 10 pixels.
    const std::size_t count = std::min(mainRgba.size() / 4, mask.size());
    const std::uint8_t* alpha = mainRgba.data() + 3;
    const std::uint8_t* red = mask.data();
    // Branch-free, so the compiler can vectorise the scan.
    std::int64_t painted = 0;
    for (std::size_t i = 0; i < count; ++i)
        painted += static_cast<int>(alpha[4 * i] != 0) & static_cast<int>(red[i] != 0);
    return painted;
}

}  // namespace quodra
