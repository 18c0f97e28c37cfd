// How a renderer turns its textures into the picture it draws: a kind and named texture
// slots, shared between the renderers that use it.
//
// Kinds and the slots they read:
//   Unlit       "_MainTex" (Texture) drawn as it is, times the renderer's colour. With the
//               slot empty, the renderer's own picture (a sprite's texture) is used.
//   MaskReveal  "_MainTex"   (Texture) shown where the mask is 0;
//               "_MaskTex"   (RenderTexture) the mask, 0-255; "_SplatTex" is read when
//                            "_MaskTex" is empty;
//               "_RevealTex" (Texture) shown where the mask is 255, blended by the mask
//                            value in between. With it empty, painted areas turn
//                            transparent, so whatever is drawn behind shows through.
//               The mask and the reveal picture are stretched over "_MainTex", which gives
//               the size. The blend is composed on the CPU into a cached texture, redone
//               only where the mask changed, and in full when a picture changes.
//   Outline     a sprite's own picture with a light line around what shows of its
//               rectangle (PictureOutline; Outline() sets its colour and width), made once
//               per picture, rectangle and change of the picture.
#pragma once

#include "platform/render/PictureOutline.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <variant>

namespace quodra {

class RenderTexture;
class Texture;

enum class MaterialKind { Unlit, MaskReveal, Outline };

using MaterialTexture = std::variant<std::shared_ptr<Texture>, std::shared_ptr<RenderTexture>>;

class Material {
public:
    static constexpr const char* kMainTex = "_MainTex";
    static constexpr const char* kMaskTex = "_MaskTex";
    static constexpr const char* kSplatTex = "_SplatTex";
    static constexpr const char* kRevealTex = "_RevealTex";

    explicit Material(MaterialKind kind = MaterialKind::Unlit) : m_kind(kind) {}
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    MaterialKind Kind() const { return m_kind; }

    // A null texture empties the slot.
    void SetTexture(const std::string& slot, std::shared_ptr<Texture> texture);
    void SetTexture(const std::string& slot, std::shared_ptr<RenderTexture> texture);
    void ClearTexture(const std::string& slot) { m_slots.erase(slot); }
    // Null when the slot is empty or holds the other type.
    std::shared_ptr<Texture> GetTexture(const std::string& slot) const;
    std::shared_ptr<RenderTexture> GetRenderTexture(const std::string& slot) const;
    bool HasTexture(const std::string& slot) const { return m_slots.contains(slot); }
    const std::map<std::string, MaterialTexture>& Slots() const { return m_slots; }

    // The texture to draw this frame, given the renderer's own picture (may be null).
    // Null when there is nothing to draw. The result stays valid until the next call.
    std::shared_ptr<Texture> Resolve(const std::shared_ptr<Texture>& ownPicture);

    // What a sprite draws of its picture's rectangle (pixels, bottom-left origin): the
    // texture and the rectangle of that texture.
    struct SpriteDraw {
        std::shared_ptr<Texture> texture;
        TextureRect rect;
    };
    SpriteDraw ResolveSprite(const std::shared_ptr<Texture>& ownPicture, const TextureRect& rect);

    const OutlineSettings& Outline() const { return m_outline; }
    void SetOutline(const OutlineSettings& outline);

private:
    std::shared_ptr<Texture> ComposeMaskReveal(const std::shared_ptr<Texture>& main);

    MaterialKind m_kind;
    std::map<std::string, MaterialTexture> m_slots;
    OutlineSettings m_outline;

    // Outlined rectangles, by picture and rectangle; an entry is made again when its
    // picture has changed, and goes with its picture.
    struct Outlined {
        std::weak_ptr<Texture> picture;
        std::uint64_t version = 0;
        std::shared_ptr<Texture> output;
    };
    std::map<std::tuple<const Texture*, int, int, int, int>, Outlined> m_outlined;

    // The last composition and what it was made from.
    struct Cache {
        std::shared_ptr<Texture> output;
        std::shared_ptr<Texture> main;
        std::uint64_t mainVersion = 0;
        std::shared_ptr<Texture> reveal;
        std::uint64_t revealVersion = 0;
        std::shared_ptr<RenderTexture> mask;
        std::uint64_t maskVersion = 0;
    } m_cache;
};

}  // namespace quodra
