// Draws a quad mesh on its object through a material (see Material.h): the whole of the
// material's picture stretched over the quad, times the renderer's colour.
#pragma once

#include "platform/core/Vector.h"
#include "platform/render/Renderer.h"

#include <memory>

namespace quodra {

class Material;

class MeshRenderer : public Renderer {
public:
    // The material's picture decides what is drawn; none draws nothing. Several renderers
    // may share one material.
    const std::shared_ptr<Material>& GetMaterial() const { return m_material; }
    void SetMaterial(std::shared_ptr<Material> material) { m_material = std::move(material); }

    // World units (before the object's scale). (0, 0), the default: the picture's size in
    // pixels, i.e. one world unit per pixel. Negative components count as 0.
    Vector2 Size() const { return m_size; }
    void SetSize(Vector2 size);
    // The quad's size as drawn: Size(), or for the default the material's picture in pixels.
    Vector2 QuadSize() const;

    // 0-1 across the quad: the point at the object's position. Default: the centre.
    Vector2 Pivot() const { return m_pivot; }
    void SetPivot(Vector2 pivot) { m_pivot = pivot; }

    void Draw(RenderContext& context) override;

private:
    std::shared_ptr<Material> m_material;
    Vector2 m_size;
    Vector2 m_pivot{0.5f, 0.5f};
};

}  // namespace quodra
