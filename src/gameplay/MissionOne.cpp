/*
 * Runs a dot-to-dot level in which a chip steps along waypoints and each press leaves a dot,
 * reveals a line image and moves the chip on. Setup stores the level and reveals the outline, and
 * the end of that reveal places the first chip. ButtonPressed starts a short tween that ends in
 * PressStep, which advances m_buttonPressedAmount, the index behind both waypoints and line
 * images. TestForEnd raises OnEndMission and starts the delayed clean-up. Reset stops the routines
 * and tweens and lets go of the level.
 */
#include "gameplay/MissionOne.h"

#include "frame/Pool.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "services/HapticManager.h"
#include "services/ParticleManager.h"
#include "services/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quodra {
namespace {

constexpr float kRevealStartScale = 0.9f;
constexpr float kRevealOvershoot = 4.0f;
constexpr float kAppearStartScale = 0.3f;
constexpr float kAppearTime = 0.5f;
constexpr float kBouncePause = 2.0f;
constexpr float kBounceScale = 1.3f;
constexpr float kBounceTime = 0.3f;
constexpr float kPressScale = 1.3f;

// The engine's approximate equality of two floats.
bool Approximately(float a, float b) {
    const float larger = std::max(std::abs(a), std::abs(b));
    return std::abs(a - b) < std::max(1e-6f * larger, 8.0f * std::numeric_limits<float>::denorm_min());
}

}  // namespace

// A null level returns before anything is changed, so a level already running stays as it was.
void MissionOne::Setup(std::shared_ptr<const LevelContent> level, Color color, float transparency) {
    if (!level) {
        Log::Warning("[MissionOne] Setup without a level content; nothing to play");
        return;
    }
    // A press or clean-up of an earlier run must not land on this one.
    StopAllRoutines();
    KillChipAnimations();
    m_canPress = true;
    m_levelContent = std::move(level);
    m_color = color;
    m_ended = false;
    if (m_imageFront) m_imageFront->SetActive(true);
    if (m_imageBackSprite) m_imageBackSprite->SetColor({color.r, color.g, color.b, transparency});
    m_buttonPressedAmount = 0;
    // The chip stays hidden until PlaceChip shows it, and ButtonPressed ignores taps while it is
    // hidden.
    SetChipShown(false);
    m_positionOfButton = m_levelContent->LevelTemplate().GetChildren();
    if (m_buttonSprite) m_buttonSprite->SetSprite(m_levelContent->ChipImage());
    if (m_imageBackSprite) m_imageBackSprite->SetSprite(m_levelContent->DottedImage());
    RevealOutline();
}

void MissionOne::RevealOutline() {
    // Without an outline there is no tween to wait for, so the chip is placed at once.
    if (!m_imageBackSprite) {
        PlaceChip();
        TestForEnd();
        return;
    }
    SpriteRenderer* outline = m_imageBackSprite.Get();
    Transform& transform = outline->GetTransform();
    // Both targets are cleared because the fade belongs to the renderer and the scaling to its
    // transform.
    Tween::KillAll(outline);
    Tween::KillAll(transform);
    const Ref<SpriteRenderer> target = outline;
    // Only alpha moves, from the transparency given to Setup up to 1; the colour is read back at
    // each step so the tint is kept.
    Tween::To(
        outline, [target] { return target->GetColor().a; },
        [target](float a) {
            Color c = target->GetColor();
            c.a = a;
            target->SetColor(c);
        },
        1.0f, kRevealTime);
    // The callback holds a Ref and tests it, since the mission may be gone when the tween ends.
    Tween::Scale(transform, 1.0f, kRevealTime)
        .From(kRevealStartScale)
        .SetEase(Ease::OutBack, kRevealOvershoot)
        .OnComplete([self = Ref<MissionOne>(this)] {
            if (!self) return;
            self->PlaceChip();
            self->TestForEnd();
        });
}

void MissionOne::PlaceChip() {
    // Once the waypoints run out nothing is placed; hiding the chip is left to TestForEnd.
    if (m_buttonPressedAmount >= static_cast<std::int32_t>(m_positionOfButton.size())) return;
    SetChipShown(true);
    if (m_button) m_button->GetTransform().SetLocalPosition(m_positionOfButton[m_buttonPressedAmount]);
    // The bounce loops without end, so the old timelines must be killed or they would keep writing
    // the same scale as the new ones.
    m_dotAnimApparition.Kill();
    m_dotAnimBounce.Kill();
    Transform* picture = ChipPicture();
    if (!picture) return;
    m_dotAnimApparition = Tween::Timeline(*picture);
    m_dotAnimApparition.Append(Tween::Scale(*picture, 1.0f, kAppearTime).From(kAppearStartScale));
    m_dotAnimBounce = Tween::Timeline(*picture);
    // One cycle lasts 2.6 s: 2 s of pause, 0.3 s up to 1.3 and 0.3 s back. The pause outlasts the
    // 0.5 s appearance, so the first bounce starts after it.
    m_dotAnimBounce.AppendInterval(kBouncePause)
        .Append(Tween::Scale(*picture, kBounceScale, kBounceTime))
        .Append(Tween::Scale(*picture, 1.0f, kBounceTime))
        .SetLoops(-1, LoopType::Restart);
}

void MissionOne::TestForEnd() {
    if (!m_levelContent || m_ended) return;
    // The first press draws no line, so the end takes one press more than there are line images:
    // with 4 images the count must reach 5.
    if (m_buttonPressedAmount <= static_cast<std::int32_t>(m_levelContent->LineImages().size())) return;
    // Set before the event is raised, so a listener that calls back into the mission cannot end it
    // twice.
    m_ended = true;
    SetChipShown(false);
    OnEndMission.Raise();
    // Tested after the event, because a listener may have deactivated the mission.
    if (IsActiveAndEnabled()) StartRoutine(CleanUp());
}

void MissionOne::ButtonPressed() {
    if (!m_canPress || !m_levelContent || m_ended) return;
    // The chip only stands on a waypoint; a level short of waypoints waits here for good.
    if (m_buttonPressedAmount >= static_cast<std::int32_t>(m_positionOfButton.size())) return;
    if (!m_button || !m_button->ActiveInHierarchy()) return;
    // Further taps are refused until PressStep sets this back, so one waypoint cannot be counted
    // twice.
    m_canPress = false;
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticMediumImpact();
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound("fx_chip");
    Transform* picture = ChipPicture();
    if (!picture) {
        PressStep();
        return;
    }
    // The tween is kept so that KillChipAnimations can cancel a press that has not landed yet.
    m_pressTween = Tween::Scale(*picture, kPressScale, kPressTime).OnComplete([self = Ref<MissionOne>(this)] {
        if (self) self->PressStep();
    });
}

// The count still names the pressed waypoint until it is raised near the end, just before
// PlaceChip needs the next one. On the third press it is 2: the dot goes to waypoint 2, line image
// 1 appears, and the chip moves to waypoint 3 if there is one.
void MissionOne::PressStep() {
    PutDot();
    m_canPress = true;
    if (m_buttonPressedAmount > 0) ShowNextLineImage();
    // ButtonPressed has already checked that this index is in range.
    const Vector3 waypoint = m_positionOfButton[m_buttonPressedAmount];
    if (ParticleManager* particles = ParticleManager::Instance(); particles && m_imageFront)
        if (ParticleSystem* poof =
                particles->CreateParticle("MagicPoof", &m_imageFront->GetTransform(), waypoint, true)) {
            poof->Play();
            // Bursts that have already been destroyed are dropped here, so the list does not pile
            // up dead entries during a level.
            std::erase_if(m_poofs, [](const Ref<GameObject>& gone) { return !gone; });
            m_poofs.emplace_back(&poof->GetGameObject());
        }
    ++m_buttonPressedAmount;
    PlaceChip();
    TestForEnd();
}

// Failing to get a dot does not stop the press: PressStep goes on with the line and the next
// waypoint.
void MissionOne::PutDot() {
    Pool* pool = Pool::Instance();
    Poolable* dot = pool ? pool->GetObject(kDotPoolId) : nullptr;
    if (!dot) {
        Log::Warning("[MissionOne] No dot from the pool for waypoint " + std::to_string(m_buttonPressedAmount) +
                     (pool ? "" : " (no pool in the scene)") + "; the dot is skipped");
        return;
    }
    Transform& transform = dot->GetTransform();
    if (m_imageFront) transform.SetParent(&m_imageFront->GetTransform(), true);
    transform.SetLocalPosition({});
    dot->GetGameObject().SetActive(true);
    if (auto* renderer = dot->GetGameObject().GetComponentInChildren<SpriteRenderer>(true)) renderer->SetColor(m_color);
    // Set after the parenting, so that the waypoint is taken in m_imageFront's space.
    transform.SetLocalPosition(m_positionOfButton[m_buttonPressedAmount]);
    m_dots.emplace_back(dot);
}

void MissionOne::ShowNextLineImage() {
    // The second press has a count of 1 and shows image 0. PressStep skips this call at 0, so the
    // subtraction cannot wrap.
    const std::size_t line = static_cast<std::size_t>(m_buttonPressedAmount - 1);
    const auto& lines = m_levelContent->LineImages();
    if (line >= lines.size()) return;
    Transform* front = m_imageFront ? &m_imageFront->GetTransform() : nullptr;
    // RemoveImageParts finds these objects by the tag in their name, so the name must contain it.
    GameObject* image =
        GameObject::Create(std::string(kImagePartTag) + "imageNumber: " + std::to_string(m_imageNumber), front);
    image->GetTransform().SetLocalPosition({});
    auto* renderer = image->AddComponent<SpriteRenderer>();
    renderer->SetColor({m_color.r, m_color.g, m_color.b, 0.0f});
    renderer->SetSprite(lines[line]);
    renderer->SetSortingOrder(m_lineSortingOrder);
    ++m_imageNumber;
    if (IsActiveAndEnabled()) StartRoutine(FadeIn(renderer));
}

Routine MissionOne::FadeIn(Ref<SpriteRenderer> renderer) {
    // The Ref ends the loop if the image is destroyed in the middle of its fade.
    while (renderer) {
        Color c = renderer->GetColor();
        if (Approximately(c.a, 1.0f)) co_return;
        const float step = static_cast<float>(Time::DeltaTime()) / kFadeInTime;
        // Clamping at 1 keeps a long frame from overshooting; an alpha above 1 is brought down in
        // the same way.
        c.a = c.a < 1.0f ? std::min(1.0f, c.a + step) : std::max(1.0f, c.a - step);
        renderer->SetColor(c);
        co_await NextFrame();
    }
}

Routine MissionOne::CleanUp() {
    co_await WaitSeconds(kCleanUpDelay);
    ReturnDots();
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticSuccess();
    // Has to come before m_imageFront is hidden, because the search returns at once on an inactive
    // layer. Reset keeps the same order.
    RemoveImageParts();
    // White drops the level's tint and transparency, so the sprite shows in its own colours.
    if (m_imageBackSprite) m_imageBackSprite->SetColor(Color::White());
    if (m_imageFront) m_imageFront->SetActive(false);
}

void MissionOne::ReturnDots() {
    // The dots this mission took, whatever their template is named, then any other pooled
    // object left under the mission (the pool keeps one entry per copy).
    std::vector<Poolable*> back;
    for (const Ref<Poolable>& dot : m_dots)
        if (dot) back.push_back(dot.Get());
    m_dots.clear();
    // The search in back keeps a dot that is both in m_dots and under the mission from being
    // pooled twice.
    for (Poolable* pooled : GetGameObject().GetComponentsInChildren<Poolable>())
        if (std::find(back.begin(), back.end(), pooled) == back.end()) back.push_back(pooled);
    Pool* pool = Pool::Instance();
    for (Poolable* dot : back) {
        if (pool) {
            pool->PoolObject(dot);
        } else {
            // With no pool to take them, the dots are only hidden.
            dot->GetGameObject().SetActive(false);
        }
    }
}

void MissionOne::RemoveImageParts() {
    if (!m_imageFront || !m_imageFront->ActiveInHierarchy()) return;
    std::vector<GameObject*> doomed;
    std::vector<Transform*> open{&m_imageFront->GetTransform()};
    while (!open.empty()) {
        Transform* t = open.back();
        open.pop_back();
        GameObject& object = t->GetGameObject();
        // An inactive or dying object is skipped together with everything below it.
        if (!object.ActiveInHierarchy() || object.IsBeingDestroyed()) continue;
        if (object.Name().find(kImagePartTag) != std::string::npos) doomed.push_back(&object);
        for (Transform* child : t->Children()) open.push_back(child);
    }
    // Destruction waits until the walk is over, so no child list changes while it is being read.
    for (GameObject* object : doomed) Destroy(object);
}

void MissionOne::Reset() {
    StopAllRoutines();
    KillChipAnimations();
    if (m_imageBackSprite) {
        Tween::KillAll(m_imageBackSprite.Get());
        Tween::KillAll(m_imageBackSprite->GetTransform());
        // The reveal may be stopped partway, so the scale is put back by hand.
        m_imageBackSprite->GetTransform().SetLocalScale(Vector3::One());
    }
    ReturnDots();
    RemovePoofs();
    if (m_imageBackSprite) m_imageBackSprite->SetSprite(nullptr);
    RemoveImageParts();
    if (m_buttonSprite) m_buttonSprite->SetSprite(nullptr);
    SetChipShown(false);
    m_canPress = true;
    m_ended = false;
    // With no level, ButtonPressed and TestForEnd return at once until the next Setup.
    m_levelContent.reset();
    if (m_imageFront) m_imageFront->SetActive(false);
}

void MissionOne::RemovePoofs() {
    // A burst under the hidden layer would never end, and would play on at the next level.
    for (const Ref<GameObject>& poof : m_poofs)
        if (poof) GetGameObject().GetRuntime().Destroy(*poof);
    m_poofs.clear();
}

void MissionOne::KillChipAnimations() {
    m_dotAnimApparition.Kill();
    m_dotAnimBounce.Kill();
    m_pressTween.Kill();
    // A killed tween can leave the picture at any size, such as 1.15 halfway through a press, so
    // the scale returns to 1 here.
    if (Transform* picture = ChipPicture()) {
        Tween::KillAll(*picture);
        picture->SetLocalScale(Vector3::One());
    }
}

void MissionOne::SetChipShown(bool shown) {
    if (m_button) m_button->SetActive(shown);
}

// Null when there is no chip sprite; PlaceChip, ButtonPressed and KillChipAnimations each test for
// that.
Transform* MissionOne::ChipPicture() const { return m_buttonSprite ? &m_buttonSprite->GetTransform() : nullptr; }

}  // namespace quodra
