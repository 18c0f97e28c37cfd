// The painting of the scratch colouring mission: the child's strokes, the mask they are
// drawn into, the read-back and coverage test at each release, and the pen that slides
// across the picture after 5 s without a touch.
//
// The render camera (m_renderCamera) must see only the strokes' layer; Setup places it so
// that it maps the drawing surface onto the mask. It draws the live strokes into the mask
// every frame without clearing it, so a stroke's paint stays after its object is gone.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "platform/core/Vector.h"
#include "platform/tween/Tween.h"

#include <memory>
#include <vector>

namespace quodra {

class Camera;
class CheckTransparency;
class GameObject;
class LineRenderer;
class RenderTexture;
class SpriteRenderer;
class Texture;

class ScratchArea : public Component {
public:
    // The stroke made when no template is configured: a wide round brush that a small
    // finger paints with. The red channel is what the mask receives (must not be 0).
    struct Brush {
        float width = 80.0f;             // full width, world units
        Color color = Color::White();
        int layer = 8;                   // the one layer the render camera sees
    };
    static constexpr float kTimeOfInactivityAccepted = 5.0f;  // seconds without a touch before the hint
    static constexpr float kStrokeLifetime = 0.2f;            // seconds a released stroke stays
    static constexpr const char* kColoringSound = "fx_coloring";

    // --- configuration ---
    Ref<Camera> m_renderCamera;               // renders the strokes into the mask
    Ref<GameObject> m_imageDrawing;           // the drawing surface (a MeshRenderer); its material is read
    Ref<SpriteRenderer> m_imagePen;           // the pen of the hint; hidden (inactive) otherwise
    // One stroke: a LineRenderer on the root, on a layer the render camera sees, whose
    // width and colour are the stroke's. Empty: strokes are made from m_brush.
    Template m_lineTemplate;
    Brush m_brush;
    Ref<CheckTransparency> m_checkTransparency;
    // Raised at the release that brings the painted share above 90 %.
    Event<> m_endMissionEvent;
    // The mask and its readable copy; made at the white picture's size when missing or
    // of another size (a configured mask of the right size is used as it is).
    std::shared_ptr<RenderTexture> m_renderTexture;
    std::shared_ptr<RenderTexture> m_texture;

    // Takes the surface material's "_MainTex" picture, (re)makes the mask at its size,
    // attaches it to the render camera and to "_SplatTex", reads the picture for the
    // coverage test and clears the mask. Without a picture it does nothing, and input
    // stays ignored.
    void Setup();
    // Stops the hint (pen hidden), the brush sound and the stroke being drawn, clears the
    // mask, and ignores input until the next Setup.
    void Reset();

    bool IsSetUp() const { return m_setUp; }
    float TimeOfInactivity() const { return m_timeOfInactivity; }  // seconds
    // The stroke being drawn, or null.
    LineRenderer* CurrentStroke() const;
    bool HintRunning() const { return m_hint.IsActive(); }
    // Set by Setup: the white picture; only its size is used here.
    const std::shared_ptr<Texture>& SplatTex() const { return m_splatTex; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    static constexpr Vector3 kPenRest{0.0f, 170.0f, -5.0f};

    void BeginStroke(Vector3 at);
    void EndStroke(Vector3 at);
    LineRenderer* MakeStroke();
    void DropStroke();
    void DropReleasedStrokes();
    Routine DestroyLater(Ref<GameObject> stroke);
    void StartHint();
    void StopHint();
    void RestPen();
    void ClearMask();
    void FitCamera();

    float m_timeOfInactivity = 0.0f;
    std::shared_ptr<Texture> m_splatTex;
    Ref<LineRenderer> m_currentLineRenderer;
    Tween m_hint;  // the pen's slides
    std::vector<Ref<GameObject>> m_releasedStrokes;  // destroyed kStrokeLifetime after release
    bool m_setUp = false;
};

}  // namespace quodra
