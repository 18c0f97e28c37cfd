// Draws the world of one Runtime each frame, in FramePhase::Render:
//   1. every enabled camera that targets a render texture rasterises the active line
//      renderers on its layers into it (no clearing: strokes accumulate);
//   2. the frame's DrawList is built for the main camera (Camera::Main): every active
//      renderer on a layer it sees and touching the screen, ordered by SortingOrder, then
//      by hierarchy order (depth first through the loaded scenes' roots and children);
//   3. overlays (the UI canvases) append to it in ascending order, equal orders in the
//      order they were added;
//   4. the backend, if any, is cleared to the main camera's background (black without a
//      camera; not at all when the camera does not clear) and draws the list, unless the
//      list, its textures' versions and the background are those of the frame it drew
//      last: a screen where nothing moves is not drawn again (FrameChanged).
// Presenting is the host's, and only when FrameChanged. A module of its Runtime (runtime.Install<RenderSystem>(backend)).
// Without a backend (unit tests) the list is built and kept for reading.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/Affine2.h"
#include "platform/render/DrawList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace quodra {

class Camera;
class LineRenderer;
class RenderBackend;
class RenderTexture;
class Renderer;

class RenderSystem {
public:
    // The backend is not owned and must outlive its use.
    explicit RenderSystem(Runtime& runtime, RenderBackend* backend = nullptr);
    static RenderSystem* Current();  // of Runtime::CurrentOrNull(); null when none

    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    RenderBackend* Backend() const { return m_backend; }
    void SetBackend(RenderBackend* backend) {
        m_backend = backend;
        Invalidate();
    }

    // Whether the last Render drew into the backend: its frame differed from the one
    // drawn before, or the system was invalidated.
    bool FrameChanged() const { return m_frameChanged; }
    // The next Render draws whatever the list holds: the window was resized or uncovered
    // and shows nothing reliable.
    void Invalidate() { m_invalid = true; }

    // Draws into the list after the world, in ascending order. Returns an id for
    // RemoveOverlay. An overlay may add or remove overlays while it draws; those take
    // effect from the next frame (a removed one is not called again).
    int AddOverlay(int order, std::function<void(DrawList&)> draw);
    void RemoveOverlay(int id);

    // The render phase, also callable outside a frame (e.g. to draw before the first one).
    void Render();
    // Step 1 alone, at once: what the lines added since the last frame still owe their
    // render textures is written now, for code that reads a render texture back before
    // the frame is drawn. Pieces already written are not drawn again.
    void RasteriseRenderTextures() { RenderTextureCameras(); }

    // The list built by the last Render. Its texture pointers are valid only during that
    // frame; read them before objects change.
    const DrawList& Frame() const { return m_list; }

private:
    struct Overlay {
        int id;
        int order;
        std::function<void(DrawList&)> draw;
    };
    struct Item {
        Renderer* renderer;
        Affine2 world;
        int order;
    };
    // What was already rasterised of one line into one camera's target.
    struct Stroke {
        Ref<LineRenderer> line;
        Ref<Camera> camera;
        std::weak_ptr<RenderTexture> target;
        std::uint64_t generation = 0;
        std::uint64_t revision = 0;
        std::size_t points = 0;
        Affine2 toPixels;
        float radius = 0.0f;
        std::uint8_t value = 0;
        bool seen = false;
    };

    // Whether this frame looks different from the one last drawn; remembers it if so.
    bool Differs(std::optional<Color> background);
    void RenderTextureCameras();
    void Rasterise(Camera& camera, RenderTexture& target, LineRenderer& line);
    void Collect(GameObject& object, const Affine2& parentWorld, const Camera& camera);

    Runtime& m_runtime;
    RenderBackend* m_backend = nullptr;
    DrawList m_list;
    // What the backend shows: the list it drew, its textures' versions, its background.
    DrawList m_shown;
    std::vector<std::uint64_t> m_shownVersions;
    std::optional<Color> m_shownBackground;
    std::vector<std::uint64_t> m_versions;  // scratch
    bool m_invalid = true;
    bool m_frameChanged = false;
    std::vector<Overlay> m_overlays;  // ascending order, then id
    int m_lastOverlayId = 0;
    std::vector<Item> m_items;  // scratch, reused every frame
    std::vector<Stroke> m_strokes;
};

}  // namespace quodra
