#include "gameplay/ScratchArea.h"

#include "gameplay/CheckTransparency.h"
#include "platform/core/FrameTag.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/tween/Timeline.h"
#include "services/SoundManager.h"

namespace quodra {
namespace {

std::shared_ptr<Material> SurfaceMaterial(const Ref<GameObject>& surface) {
    if (!surface) return nullptr;
    auto* mesh = surface->GetComponent<MeshRenderer>();
    return mesh ? mesh->GetMaterial() : nullptr;
}

bool SameSize(const std::shared_ptr<RenderTexture>& mask, const Texture& picture) {
    return mask && mask->Width() == picture.Width() && mask->Height() == picture.Height();
}

}  // namespace

void ScratchArea::Setup() {
    const std::shared_ptr<Material> material = SurfaceMaterial(m_imageDrawing);
    const std::shared_ptr<Texture> main = material ? material->GetTexture(Material::kMainTex) : nullptr;
    if (!main) return;
    // A stroke of an earlier level must not paint into this one's mask.
    DropStroke();
    DropReleasedStrokes();
    StopHint();
    m_timeOfInactivity = 0.0f;
    m_splatTex = main;
    // Mask and picture are compared pixel by pixel, so a picture of another size needs a
    // new mask (and copy) rather than the one of the last level.
    if (!SameSize(m_renderTexture, *main)) m_renderTexture = RenderTexture::Create(main->Width(), main->Height());
    if (m_renderCamera) {
        FitCamera();
        m_renderCamera->SetTargetTexture(m_renderTexture);
    }
    material->SetTexture(Material::kSplatTex, m_renderTexture);
    if (!SameSize(m_texture, *main)) m_texture = RenderTexture::Create(main->Width(), main->Height());
    if (m_checkTransparency) m_checkTransparency->Setup(main);
    ClearMask();
    m_setUp = true;
}

void ScratchArea::FitCamera() {
    const auto* mesh = m_imageDrawing->GetComponent<MeshRenderer>();
    const Transform& surface = m_imageDrawing->GetTransform();
    const Vector3 scale = surface.LossyScale();
    const Vector2 quad = mesh->QuadSize();
    const Vector2 size{quad.x * scale.x, quad.y * scale.y};
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    // The camera's view is the surface's quad, so a mask pixel is a picture pixel.
    const Vector2 pivot = mesh->Pivot();
    const Vector3 at = surface.Position();
    Transform& camera = m_renderCamera->GetTransform();
    camera.SetPosition({at.x + (0.5f - pivot.x) * size.x, at.y + (0.5f - pivot.y) * size.y, camera.Position().z});
    m_renderCamera->SetOrthographicSize(0.5f * size.y);
}

void ScratchArea::Reset() {
    m_setUp = false;
    StopHint();
    if (SoundManager* sound = SoundManager::Instance()) sound->StopSound(kColoringSound);
    DropStroke();
    DropReleasedStrokes();
    ClearMask();
}

LineRenderer* ScratchArea::CurrentStroke() const { return m_currentLineRenderer.Get(); }

void ScratchArea::Update() {
    if (!m_setUp) return;
    m_timeOfInactivity += static_cast<float>(Time::DeltaTime());
    if (m_timeOfInactivity > kTimeOfInactivityAccepted) {
        m_timeOfInactivity = 0.0f;
        StartHint();
    }
    const Vector2 screen = Input::PointerPosition();
    const Camera* camera = Camera::Main(GetGameObject().GetRuntime());
    const Vector3 world =
        camera ? camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f}) : Vector3{screen.x, screen.y, 0.0f};
    const Vector3 point{world.x, world.y, -1.0f};
    // A press and its release never share a frame, so at most one of these holds.
    if (Input::PointerPressed()) {
        BeginStroke(point);
    } else if (Input::PointerReleased()) {
        EndStroke(point);
    } else if (Input::PointerHeld()) {
        m_timeOfInactivity = 0.0f;
        if (LineRenderer* stroke = CurrentStroke()) {
            stroke->AddPosition(point);
            FrameTag::Note("painting a stroke");
        }
    }
}

void ScratchArea::OnDisable() {
    // Routines stop with the component: nothing would destroy these strokes any more, and
    // they would paint again into the next level's mask when the area comes back.
    DropStroke();
    DropReleasedStrokes();
    StopHint();
}

void ScratchArea::BeginStroke(Vector3 at) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(kColoringSound);
    DropStroke();  // a press without a release seen (focus lost) leaves nothing behind
    if (LineRenderer* stroke = MakeStroke()) {
        stroke->SetPositions({at});
        m_currentLineRenderer = stroke;
    }
    m_timeOfInactivity = 0.0f;
}

void ScratchArea::EndStroke(Vector3 at) {
    if (SoundManager* sound = SoundManager::Instance()) sound->StopSound(kColoringSound);
    m_timeOfInactivity = 0.0f;
    LineRenderer* stroke = CurrentStroke();
    if (!stroke) return;
    stroke->AddPosition(at);
    stroke->Simplify(1.0f);
    m_currentLineRenderer.Reset();
    Ref<GameObject> object = &stroke->GetGameObject();
    m_releasedStrokes.push_back(object);
    StartRoutine(DestroyLater(object));
    if (!m_renderTexture || !m_texture || !m_checkTransparency) return;
    // The render camera draws in the render phase, after this update: the points added
    // this frame (the release point at least) go into the mask now, before it is read.
    if (RenderSystem* render = GetGameObject().GetRuntime().Find<RenderSystem>()) render->RasteriseRenderTextures();
    m_texture->CopyFrom(*m_renderTexture, {0, 0, m_renderTexture->Width(), m_renderTexture->Height()}, 0, 0);
    if (m_checkTransparency->UpdatePicture(*m_texture)) m_endMissionEvent.Raise();
}

LineRenderer* ScratchArea::MakeStroke() {
    if (m_lineTemplate) {
        GameObject* root = m_lineTemplate.Instantiate(&GetTransform());
        LineRenderer* line = root ? root->GetComponent<LineRenderer>() : nullptr;
        if (line) return line;
        Log::Warning("[Scratch] The stroke template '" + m_lineTemplate.Name() + "' has no line renderer");
        if (root) GetGameObject().GetRuntime().DestroyImmediate(*root);
    }
    GameObject* object = GameObject::Create("Stroke", &GetTransform());
    object->SetLayer(m_brush.layer);
    auto* line = object->AddComponent<LineRenderer>();
    line->SetWidth(m_brush.width);
    line->SetColor(m_brush.color);
    return line;
}

void ScratchArea::DropStroke() {
    if (LineRenderer* stroke = CurrentStroke()) GetGameObject().GetRuntime().Destroy(stroke->GetGameObject());
    m_currentLineRenderer.Reset();
}

void ScratchArea::DropReleasedStrokes() {
    for (const Ref<GameObject>& stroke : m_releasedStrokes)
        if (stroke) GetGameObject().GetRuntime().Destroy(*stroke);
    m_releasedStrokes.clear();
}

Routine ScratchArea::DestroyLater(Ref<GameObject> stroke) {
    co_await WaitSeconds(kStrokeLifetime);
    if (stroke) GetGameObject().GetRuntime().Destroy(*stroke);
    std::erase_if(m_releasedStrokes, [](const Ref<GameObject>& s) { return !s || s->IsBeingDestroyed(); });
}

void ScratchArea::StartHint() {
    StopHint();
    if (!m_imagePen) return;
    Transform& pen = m_imagePen->GetTransform();
    m_imagePen->GetGameObject().SetActive(true);
    // One timeline rather than tweens started one after another: the slides follow each
    // other to the frame, whatever the frame rate.
    Timeline hint = Tween::Timeline(pen);
    hint.AppendInterval(0.2f)
        .Append(Tween::MoveLocal(pen, {300, 0, -5}, 0.4f))
        .Append(Tween::MoveLocal(pen, {100, -70, -5}, 0.4f))
        .Append(Tween::MoveLocal(pen, {300, -150, -5}, 0.3f));
    Ref<ScratchArea> self = this;
    hint.OnComplete([self] {
        if (!self) return;
        self->RestPen();
        self->m_timeOfInactivity = 0.0f;
    });
    m_hint = hint;
}

void ScratchArea::StopHint() {
    m_hint.Kill();
    RestPen();
}

void ScratchArea::RestPen() {
    if (!m_imagePen) return;
    m_imagePen->GetGameObject().SetActive(false);
    m_imagePen->GetTransform().SetLocalPosition(kPenRest);
}

void ScratchArea::ClearMask() {
    if (m_renderTexture) m_renderTexture->Clear(0);
}

}  // namespace quodra
