/*
 * Builds one DrawList per frame and passes it to the backend only when it differs from the list
 * drawn last. Render first brings the render textures up to date, then Collect gathers the
 * renderers the main camera sees, which are sorted and drawn into the list before the overlays
 * append to it. Differs then compares the result with the remembered frame. The stroke records
 * persist from frame to frame, so that Rasterise draws only the pieces of a line its target does
 * not hold yet.
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace quodra {
namespace {

// Compares exactly, with no tolerance: the slightest camera movement counts as a new map and makes
// the line be drawn again in full.
bool SameMap(const Affine2& p, const Affine2& q) {
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}

}  // namespace

RenderSystem::RenderSystem(Runtime& runtime, RenderBackend* backend) : m_runtime(runtime), m_backend(backend) {
    // The callback holds a bare pointer to this system, so the system must stay alive for as long
    // as the runtime can call it.
    runtime.AddSystem(FramePhase::Render, [this] { Render(); }, this);
}

RenderSystem* RenderSystem::Current() {
    Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? runtime->Find<RenderSystem>() : nullptr;
}

int RenderSystem::AddOverlay(int order, std::function<void(DrawList&)> draw) {
    const int id = ++m_lastOverlayId;
    // Finds the first overlay with a larger order, so equal orders stay in order of addition:
    // among orders 0, 5, 5, 10 a new 5 goes in just before the 10.
    auto at = std::upper_bound(m_overlays.begin(), m_overlays.end(), order,
                               [](int o, const Overlay& overlay) { return o < overlay.order; });
    m_overlays.insert(at, {id, order, std::move(draw)});
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(m_overlays, [id](const Overlay& overlay) { return overlay.id == id; });
}

void RenderSystem::Render() {
    RenderTextureCameras();

    m_list.Clear();
    Camera* camera = Camera::Main(m_runtime);
    if (camera) {
        const Vector2 size = camera->PixelSize();
        // Cameras count pixels up from the bottom; the draw list counts them down from the top.
        const Affine2 flip{1, 0, 0, -1, 0, size.y};
        // The flip is applied after the camera's map: on a screen 600 pixels high, a point 100
        // pixels up gets y = 600 - 100 = 500.
        RenderContext context{m_list, flip * camera->WorldToPixels(), {}, size.x, size.y};
        m_items.clear();
        for (Scene* scene : m_runtime.LoadedScenes())
            for (GameObject* root : scene->RootObjects()) Collect(*root, Affine2::Identity(), *camera);
        // Must be stable: within one order, parents stay before their children and earlier
        // siblings before later ones, as Collect found them.
        std::stable_sort(m_items.begin(), m_items.end(),
                         [](const Item& a, const Item& b) { return a.order < b.order; });
        for (const Item& item : m_items) {
            context.localToScreen = context.worldToScreen * item.world;
            item.renderer->Draw(context);
        }
        m_items.clear();
    }

    // Overlays may change the list of overlays while they draw.
    std::vector<int> ids;
    ids.reserve(m_overlays.size());
    for (const Overlay& overlay : m_overlays) ids.push_back(overlay.id);
    for (int id : ids) {
        // Looked up afresh by id, since an insertion or removal by an earlier overlay would make a
        // kept iterator or index wrong.
        auto it = std::find_if(m_overlays.begin(), m_overlays.end(), [id](const Overlay& o) { return o.id == id; });
        if (it == m_overlays.end()) continue;
        const std::function<void(DrawList&)> draw = it->draw;  // survives its own removal
        // Keeps the clip left by one overlay, or by the world, from cutting off the next.
        m_list.SetClip(std::nullopt);
        if (draw) draw(m_list);
    }
    m_list.SetClip(std::nullopt);

    // Set before the early return, so FrameChanged is false when there is no backend.
    m_frameChanged = false;
    if (!m_backend) return;
    // Stays empty when the camera does not clear. Differs compares the empty state too, so turning
    // clearing on or off counts as a change.
    std::optional<Color> background;
    if (!camera)
        background = Color::Black();
    else if (camera->ClearsBackground())
        background = camera->BackgroundColor().WithAlpha(1.0f);  // the screen itself is opaque
    if (!Differs(background)) return;
    m_frameChanged = true;
    if (background) m_backend->Clear(*background);
    m_backend->Draw(m_list);
}

// Versions are compared as well as commands, because a texture's pixels can change while the
// command still points to the same texture. A true result has already recorded the frame as shown,
// so the caller must go on to draw it; otherwise the next equal frame would be skipped.
bool RenderSystem::Differs(std::optional<Color> background) {
    m_versions.clear();
    for (const DrawCommand& command : m_list.Commands()) m_versions.push_back(command.texture ? command.texture->Version() : 0);
    const bool same = !m_invalid && background == m_shownBackground && m_versions == m_shownVersions &&
                      m_list.SameDrawingAs(m_shown);
    if (same) return false;
    m_invalid = false;
    // Copied, not moved, because the backend still has to draw m_list and Frame() hands it out
    // afterwards.
    m_shown = m_list;
    m_shownVersions.swap(m_versions);
    m_shownBackground = background;
    return true;
}

void RenderSystem::Collect(GameObject& object, const Affine2& parentWorld, const Camera& camera) {
    // Skips the whole subtree, whereas a layer the camera does not see hides just the object's own
    // renderers: its children are still visited.
    if (!object.ActiveSelf() || object.IsBeingDestroyed()) return;
    const Affine2 world = parentWorld * Affine2::Local(object.GetTransform());
    if (camera.Sees(object.Layer())) {
        for (const auto& component : object.Components()) {
            auto* renderer = dynamic_cast<Renderer*>(component.get());
            if (renderer && renderer->IsActiveAndEnabled())
                m_items.push_back({renderer, world, renderer->SortingOrder()});
        }
    }
    for (Transform* child : object.GetTransform().Children()) Collect(child->GetGameObject(), world, camera);
}

void RenderSystem::RenderTextureCameras() {
    // Rasterise marks the records it meets again; those left unmarked are dropped at the end.
    for (Stroke& stroke : m_strokes) stroke.seen = false;
    std::vector<LineRenderer*> lines;
    bool linesFound = false;
    for (Camera* camera : m_runtime.FindObjectsOfType<Camera>()) {
        const std::shared_ptr<RenderTexture>& target = camera->TargetTexture();
        if (!target) continue;
        if (!linesFound) {
            lines = m_runtime.FindObjectsOfType<LineRenderer>();
            linesFound = true;
        }
        for (LineRenderer* line : lines)
            if (camera->Sees(line->GetGameObject().Layer())) Rasterise(*camera, *target, *line);
    }
    // Forget lines that are gone or hidden; if they come back they are drawn again in full.
    std::erase_if(m_strokes, [](const Stroke& s) { return !s.seen || !s.line || !s.camera; });
}

void RenderSystem::Rasterise(Camera& camera, RenderTexture& target, LineRenderer& line) {
    // Returns before the record is marked as seen, so an emptied line is forgotten and later
    // points are drawn from the first one.
    if (line.PositionCount() == 0) return;
    const Affine2 toPixels = line.UseWorldSpace() ? camera.WorldToPixels()
                                                  : camera.WorldToPixels() * Affine2::World(line.GetTransform());
    // Half the width, in pixels: a width of 0.2 units at 100 pixels per unit gives a radius of 10.
    const float radius = 0.5f * line.Width() * camera.PixelsPerUnit();
    const std::uint8_t value = Color::ToByte(line.GetColor().r);

    auto it = std::find_if(m_strokes.begin(), m_strokes.end(), [&](const Stroke& s) {
        return s.line.Get() == &line && s.camera.Get() == &camera;
    });
    if (it == m_strokes.end()) {
        Stroke fresh;
        fresh.line = &line;
        fresh.camera = &camera;
        m_strokes.push_back(fresh);
        // Taken again because push_back may have moved the records.
        it = m_strokes.end() - 1;
    }
    Stroke& stroke = *it;
    stroke.seen = true;
    // A destroyed target locks to null and so cannot match a new texture at the same address. A
    // changed generation means the target was cleared, and fewer points than recorded mean the
    // line was shortened; either way drawing restarts at point 0.
    const bool unchanged = stroke.target.lock().get() == &target && stroke.generation == target.Generation() &&
                           stroke.revision == line.Revision() && SameMap(stroke.toPixels, toPixels) &&
                           stroke.radius == radius && stroke.value == value && stroke.points <= line.Positions().size();
    // Max-writing is idempotent, so only pieces not yet written need drawing.
    const std::size_t from = unchanged ? stroke.points : 0;
    const std::vector<Vector3>& positions = line.Positions();
    if (from < positions.size() && radius > 0.0f && std::isfinite(radius)) {
        auto pixel = [&](std::size_t i) { return toPixels.Apply(positions[i].XY()); };
        // A piece of zero length draws a dot, so a line with a single point shows too.
        if (from == 0) target.DrawCapsule(pixel(0), pixel(0), radius, value);
        // Starts with the piece that joins the last point already drawn: with 3 points recorded
        // and 5 now, it draws 2 to 3 and 3 to 4.
        for (std::size_t i = std::max<std::size_t>(1, from); i < positions.size(); ++i)
            target.DrawCapsule(pixel(i - 1), pixel(i), radius, value);
    }
    // Recorded even if the radius allowed no drawing; a usable radius later differs from the
    // stored one and starts the line from point 0.
    stroke.target = camera.TargetTexture();  // weakly: the camera owns it
    stroke.generation = target.Generation();
    stroke.revision = line.Revision();
    stroke.points = positions.size();
    stroke.toPixels = toPixels;
    stroke.radius = radius;
    stroke.value = value;
}

}  // namespace quodra
