/*
 * Runs the jigsaw stage of a level, from the darkened guide picture to a finale that can be
 * replayed. Setup keeps the level, shows the guide, requests the animations and hands the level to
 * the board. The board's report reaches IsFinished, whose routine pauses, plays the finale and
 * raises the end event; after that, Update turns taps into replays through the same PlayFinale.
 * Loads answer through callbacks that fill the two animation slots, so the choice of finale
 * depends on what has arrived by the time it plays. Reset ends the routines before it destroys the
 * figures and releases their animations.
 */
#include "gameplay/MissionThree.h"

#include "content/LevelContent.h"
#include "content/WorldContent.h"
#include "gameplay/PuzzleCreator.h"
#include "platform/anim/AnimationTemplate.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/anim/SkeletonLoader.h"
#include "platform/anim/SkeletonTemplate.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/FrameTag.h"
#include "platform/core/Time.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"
#include "services/HapticManager.h"
#include "services/ParticleManager.h"
#include "services/RandomSource.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace quodra {
namespace {

constexpr const char* kColoringSound = "fx_coloring";
constexpr const char* kEndSound = "fx_endFullLevel";

}  // namespace

void MissionThree::Setup(const GameInfo& game) {
    // Comes before the level check, so the sound stops even when the level is refused.
    if (SoundManager* sounds = SoundManager::Instance()) sounds->StopSound(kColoringSound);
    if (!game.LevelContentAsset() || !game.LevelContentAsset()->Asset()) {
        Log::Error("[M3] No valid GameInfo to setup.");
        return;
    }
    // A copy is kept because PlayFinale looks up the level's end animation long after this call
    // has returned.
    m_loadedGameInfo = game;
    if (m_imageBack) {
        m_imageBack->SetSprite(game.LevelContent().ColorImage());
        m_imageBack->SetColor(kGuideColor);
        m_imageBack->GetGameObject().SetActive(true);
    }
    LoadAnimations(game);
    if (m_puzzleCreator) m_puzzleCreator->Setup(game.LevelContentAsset()->Asset());
}

void MissionThree::IsFinished() {
    // A second report during the pause restarts the wait, so the finale and the end event do not
    // come twice.
    StopRoutine(m_endRoutine);
    m_endRoutine = StartRoutine(EndRoutine());
}

Routine MissionThree::EndRoutine() {
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticSuccess();
    co_await WaitSeconds(kEndPause);
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound(kEndSound);
    PlayFinale();
    // Set before the event is raised: a listener that calls Reset clears the flag, and setting it
    // afterwards would switch tap replays back on for a mission already reset.
    m_isOver = true;
    m_endMissionEvent.Raise();
}

void MissionThree::PlayFinale() {
    // The level may be gone, since Reset empties it and this method is public; the finale is then
    // the picture's shake.
    const bool skeletal = m_loadedGameInfo && m_loadedGameInfo->LevelContent().EndAnimation().has_value();
    // A finale whose animation could not be loaded still ends the level: the picture shakes.
    if (skeletal && m_endAnimation) PlaySkeletonEndAnimation();
    else PlayBackgroundEndAnimation();
}

void MissionThree::Update() {
    if (Time::GameTime() < m_sparksUntil) FrameTag::Note("finale with sparks");
    if (!m_isOver || !Input::PointerPressed()) return;
    const EventSystem* events = EventSystem::Current();
    // Without an event system no button can claim the tap, so it counts as a replay.
    if (events && events->IsTouchingUI()) return;
    PlayFinale();
}

void MissionThree::OnDisable() {
    // Its routines stop with it; the flags they would have cleared are cleared here.
    StopShake();
}

void MissionThree::Sparks() {
    ParticleManager* particles = ParticleManager::Instance();
    if (!particles || !m_imageBack) return;
    ParticleSystem* sparks = particles->CreateParticle(kSparks, &m_imageBack->GetTransform(), {0, 0, 1}, true);
    if (!sparks) return;
    sparks->GetTransform().SetLocalScale({4, 4, 4});
    sparks->GetTransform().SetLocalPosition({0, 0, 1});
    sparks->Play();
    // Each new burst moves the end of the window: one started at game time 10.0 keeps it open
    // until 11.7, and another at 11.0 extends it to 12.7.
    m_sparksUntil = Time::GameTime() + kSparksSeconds;
}

void MissionThree::PlayBackgroundEndAnimation() {
    if (m_imageBack) m_imageBack->SetColor(Color::White());
    if (m_puzzleCreator) m_puzzleCreator->Reset();
    Sparks();
    // Colour and sparks come before this check, so a tap during the shake still gives a fresh
    // burst. A second shake on top of the first would start from a scale already off its rest
    // value.
    if (m_isPlaying || !m_imageBack) return;
    m_isPlaying = true;
    m_shake = Tween::ShakeScale(m_imageBack->GetTransform(), 1.0f,
                                {.strength = ShakeSettings::Flat(0.3f), .vibrato = 3, .randomness = 20.0f});
    Ref<MissionThree> self = this;
    m_shake.OnComplete([self] {
        if (self) self->m_isPlaying = false;
    });
}

void MissionThree::PlaySkeletonEndAnimation() {
    if (m_puzzleCreator) m_puzzleCreator->Reset();
    if (m_imageBack) m_imageBack->SetSprite(nullptr);
    if (m_pictureOutline) m_pictureOutline->SetSprite(nullptr);
    Sparks();
    // The first finale creates the figure, which starts playing by itself. Replays reuse it and
    // restart it only once it has stopped, so quick taps do not cut the animation short.
    if (!m_animationForeground) {
        m_animationForeground = MakeInstance(m_endAnimation, false);
    } else if (auto* animation = m_animationForeground->GetComponent<SkeletonAnimation>();
               animation && !animation->IsPlaying()) {
        // With no animation name recorded there is nothing to repeat, so the default one is
        // played.
        if (animation->LastAnimation().empty()) animation->PlayDefault(1);
        else animation->Play(animation->LastAnimation(), 1);
    }

    if (!m_environmentAnimation) return;
    // The finale that creates the environment returns here, leaving it in Idle; it can react from
    // the next replay on.
    if (!m_animationBackground) {
        m_animationBackground = MakeInstance(m_environmentAnimation, true);
        if (m_animationBackground) m_animationBackground->GetTransform().SetLocalPosition({0, 0, 1});
        return;
    }
    const auto* animation = m_animationBackground->GetComponent<SkeletonAnimation>();
    // Both conditions keep reactions from overlapping: the environment must be back in Idle and
    // the previous reaction's routine must have ended.
    if (animation && animation->LastAnimation() == kIdle && !GetGameObject().GetRuntime().Routines().IsRunning(m_reaction))
        m_reaction = StartRoutine(OnClickBackgroundAnimation());
}

Routine MissionThree::OnClickBackgroundAnimation() {
    // The routine holds its own reference, which is tested again after the wait because the object
    // can be destroyed in between.
    Ref<GameObject> background = m_animationBackground;
    auto* animation = background ? background->GetComponent<SkeletonAnimation>() : nullptr;
    if (!animation) co_return;
    // The reactions are the animations at positions 1 and 2 of the list, Idle among them.
    const std::vector<std::string> names = animation->AnimationNames();
    // Three names are needed because the pick below indexes position 1 or 2, and Idle must exist
    // because the routine returns to it.
    if (names.size() < 3 || std::find(names.begin(), names.end(), kIdle) == names.end()) {
        Log::Warning("[M3] The environment animation has no Idle and two reactions; it does not react");
        co_return;
    }
    animation->Play(names[static_cast<std::size_t>(RandomSource::Range(1, 3))], 1);
    co_await WaitSeconds(animation->Duration(kIdle));
    if (!background) co_return;  // reset meanwhile
    if (auto* still = background->GetComponent<SkeletonAnimation>()) still->Play(kIdle, 0);
}

GameObject* MissionThree::MakeInstance(const std::shared_ptr<const AnimationTemplate>& skeleton, bool environment) {
    if (!skeleton) return nullptr;
    SkeletonStart start{.play = true};
    // The environment must start in Idle by name, because PlaySkeletonEndAnimation lets it react
    // only when its last animation is Idle.
    if (environment) start = {.play = true, .animation = kIdle, .playCount = 0};
    const Template made = SkeletonTemplate::ForWorld(
        skeleton, start, environment ? kBackgroundSortingOrder : kForegroundSortingOrder);
    GameObject* instance = made.Instantiate(nullptr);
    if (!instance) return nullptr;
    Transform& transform = instance->GetTransform();
    transform.SetPosition(GetTransform().Position());
    transform.SetRotation(0.0f);
    transform.SetParent(&GetTransform(), true);
    return instance;
}

void MissionThree::LoadAnimations(const GameInfo& game) {
    const LevelContent& level = game.LevelContent();
    if (level.EndAnimation()) LoadAnimation(level.EndAnimation()->AssetGUID(), &MissionThree::m_endAnimation);
    // The environment is requested only for a level with its own end animation, as the shake
    // finale does not show it.
    if (level.EndAnimation() && game.WorldContentAsset() && game.WorldContentAsset()->Asset())
        if (const auto& environment = game.WorldContent().EnvironmentAnimation())
            LoadAnimation(environment->AssetGUID(), &MissionThree::m_environmentAnimation);
}

// The slot is a pointer to member, so one function serves both animations and the callback knows
// which field to fill.
void MissionThree::LoadAnimation(const std::string& guid,
                                 std::shared_ptr<const AnimationTemplate> MissionThree::*slot) {
    AssetSystem* assets = AssetSystem::Current();
    if (!assets) return;
    // Recorded before the load starts, because the callback drops an answer whose GUID is not in
    // the list, even one that arrives during the call. Each entry is also one hold that
    // ReleaseAnimations gives back.
    m_heldAnimations.push_back(guid);
    // The callback captures a bare this, so it first asks this weak pointer whether the component
    // still exists; m_alive goes when the component does.
    std::weak_ptr<bool> alive = m_alive;
    SkeletonLoader::LoadAsync(*assets, guid, [this, alive, slot, guid](const AssetResult<const AnimationTemplate>& result) {
        if (alive.expired()) return;
        // An answer for a level already left is not kept (its hold went with the reset).
        if (std::find(m_heldAnimations.begin(), m_heldAnimations.end(), guid) == m_heldAnimations.end()) return;
        // A failed load leaves its slot as it was. With no end animation PlayFinale falls back to
        // the shake; with no environment the figure plays alone.
        if (result.Succeeded()) this->*slot = result.asset;
        else Log::Warning("[M3] The finale's animation " + guid + " is left out: " + result.error);
    });
}

// Animations given here are not added to the held list, so Reset drops the pointers without
// releasing anything to the asset system for them.
void MissionThree::UseAnimations(std::shared_ptr<const AnimationTemplate> endAnimation,
                                 std::shared_ptr<const AnimationTemplate> environmentAnimation) {
    m_endAnimation = std::move(endAnimation);
    m_environmentAnimation = std::move(environmentAnimation);
}

// Lets go of the shared pointers first, then returns one hold per recorded GUID. Clearing the list
// keeps a second call from releasing them again and makes late load answers fail their check.
void MissionThree::ReleaseAnimations() {
    m_endAnimation.reset();
    m_environmentAnimation.reset();
    if (AssetSystem* assets = AssetSystem::Current())
        for (const std::string& guid : m_heldAnimations) assets->Release(guid);
    m_heldAnimations.clear();
}

// A shake killed midway can leave the picture at an odd scale and its completion callback unrun,
// so both the scale and the flag are put back by hand.
void MissionThree::StopShake() {
    m_shake.Kill();
    if (m_imageBack) m_imageBack->GetTransform().SetLocalScale(Vector3::One());
    m_isPlaying = false;
}

void MissionThree::Reset() {
    // Routines stop first, so neither the delayed finale nor a reaction can act on what is taken
    // down below.
    StopRoutine(m_endRoutine);
    StopRoutine(m_reaction);
    StopShake();
    m_isOver = false;
    m_sparksUntil = -1.0;
    if (m_puzzleCreator) m_puzzleCreator->Reset();
    auto& runtime = GetGameObject().GetRuntime();
    if (m_animationForeground) runtime.Destroy(*m_animationForeground);
    if (m_animationBackground) runtime.Destroy(*m_animationBackground);
    // Emptied references make the next finale create new instances instead of replaying old ones.
    m_animationForeground.Reset();
    m_animationBackground.Reset();
    if (m_imageBack) m_imageBack->SetSprite(nullptr);
    ReleaseAnimations();
    m_loadedGameInfo.reset();
}

}  // namespace quodra
