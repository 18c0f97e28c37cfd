/*
 * Plays one clip at a time out of a list of named ones. Play looks the state up, starts the
 * ClipPlayer and poses the object; Update then passes frame time to Step, which advances the
 * player and hands the event names it returns to the handler table. Sample poses straight from a
 * clip and leaves the player and the current state alone. m_generation counts successful Play
 * calls, so Step can tell when a handler has started another run.
 */
#include "platform/ui/Animator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/NumberText.h"

#include <cmath>

namespace quodra {
namespace {

// A state never ends by itself: a clip that does not loop holds its last pose.
ClipWrap StateWrap(const AnimationClip& clip) {
    return clip.Wrap() == ClipWrap::Loop ? ClipWrap::Loop : ClipWrap::ClampForever;
}

}  // namespace

void Animator::AddState(std::string name, std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    for (auto& [existing, stored] : m_states)
        if (existing == name) {
            // The player is not touched here, so the new clip is picked up by the next Play or
            // Sample of this state.
            stored = std::move(clip);
            return;
        }
    m_states.emplace_back(std::move(name), std::move(clip));
}

bool Animator::HasState(const std::string& name) const { return Find(name) != nullptr; }

const AnimationClip* Animator::Find(const std::string& name) const { return FindShared(name).get(); }

std::shared_ptr<const AnimationClip> Animator::FindShared(const std::string& name) const {
    for (const auto& [existing, clip] : m_states)
        if (existing == name) return clip;
    return nullptr;
}

bool Animator::Play(const std::string& state, float normalizedTime) {
    const std::shared_ptr<const AnimationClip> clip = FindShared(state);
    if (!clip) {
        Log::Warning("Animator of '" + Name() + "': no state named '" + state + "'");
        return false;
    }
    // Raised even when the same state is played again, so Step notices a restart that comparing
    // state names would miss.
    ++m_generation;
    m_current = state;
    // NaN or infinity starts at 0; otherwise the fraction becomes seconds, so 0.5 of a 2 second
    // clip starts at 1.0.
    const float t = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    m_player.Start(clip, StateWrap(*clip), t * clip->Length());
    m_player.Pose(GetGameObject());
    return true;
}

bool Animator::Sample(const std::string& state, float normalizedTime) {
    const AnimationClip* clip = Find(state);
    if (!clip) {
        Log::Warning("Animator of '" + Name() + "': no state named '" + state + "'");
        return false;
    }
    double t = (std::isfinite(normalizedTime) ? normalizedTime : 0.0f) * clip->Length();
    // Wraps the time into one loop. For a 2 second clip, 1.25 gives 2.5 and wraps to 0.5; -0.25
    // gives -0.5, which fmod leaves negative, so adding the length makes it 1.5. Exactly 1 shows
    // the start pose.
    if (clip->Wrap() == ClipWrap::Loop && clip->Length() > 0.0) {
        t = std::fmod(t, clip->Length());
        if (t < 0.0) t += clip->Length();
    }
    clip->Sample(GetGameObject(), t);
    return true;
}

float Animator::NormalizedTime() const {
    const AnimationClip* clip = m_player.Clip();
    if (!clip || clip->Length() <= 0.0) return 0.0f;
    return static_cast<float>(m_player.Time() / clip->Length());
}

void Animator::SetSpeed(float speed) {
    if (!(speed >= 0.0f) || !std::isfinite(speed)) {
        Log::Warning("Animator of '" + Name() + "': speed " + NumberText(speed) + " is not 0 or more; ignored");
        return;
    }
    m_speed = speed;
}

void Animator::RegisterAnimationEvent(std::string name, Component& receiver, std::function<void()> handler) {
    m_events.Register(std::move(name), receiver, std::move(handler));
}

void Animator::UnregisterAnimationEvents(const Component& receiver) { m_events.Unregister(receiver); }

void Animator::Update() { Step(m_unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

void Animator::Step(double dt) {
    if (!m_player.IsPlaying()) return;
    // Held at speed 0 (a pose picked by position, as the carousel's cards are) nothing
    // changes; a looping clip (an idle bob) is ambient; one that plays out wants every frame.
    if (m_speed == 0.0f) {
    } else if (m_player.Looping()) {
        GetGameObject().GetRuntime().KeepAwakeWithin(1.0 / Runtime::kAmbientRate);
    } else if (m_player.Moving()) {
        GetGameObject().GetRuntime().KeepAwake();
    }
    const std::uint64_t generation = m_generation;
    const std::string state = m_current;
    for (const std::string& event : m_player.Advance(dt * m_speed, GetGameObject())) {
        // An earlier handler may have destroyed this animator or called Play; the events left
        // belong to the old run and are dropped.
        if (!IsAlive() || m_generation != generation) return;
        // The insert succeeds once per event name, so a looping clip does not log the same missing
        // handler on each pass.
        if (!m_events.Invoke(event) && m_unhandledWarned.insert(event).second)
            Log::Warning("Animation event '" + event + "' of state '" + state + "' on '" + Name() + "' has no handler");
    }
}

}  // namespace quodra
