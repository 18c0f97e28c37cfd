/*
 * Plays one of several named clips on an object through a ClipPlayer. Play ends the current run,
 * looks the clip up, starts the player and poses the object; Update then passes the frame's time
 * to Step, which advances the player and hands the events it passed to the handler table. A
 * generation counter, raised by each Stop and so by each Play, tells Step that a handler has
 * changed the run under it.
 */
#include "platform/ui/Animation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace quodra {

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) return;
    if (name.empty()) name = clip->Name();
    for (auto& [existing, stored] : m_clips)
        if (existing == name) {
            // Replaced in place, so the order of the list, and with it the clip that Play()
            // without a name picks, stays the same.
            stored = std::move(clip);
            return;
        }
    m_clips.emplace_back(std::move(name), std::move(clip));
}

bool Animation::HasClip(const std::string& name) const { return GetClip(name) != nullptr; }

// The list keeps its share of the clip; a caller that holds the pointer must expect it to lapse
// once the clip is replaced.
const AnimationClip* Animation::GetClip(const std::string& name) const {
    for (const auto& [existing, clip] : m_clips)
        if (existing == name) return clip.get();
    return nullptr;
}

bool Animation::Play(const std::string& name) {
    Stop();
    for (const auto& [existing, clip] : m_clips) {
        if (existing != name) continue;
        m_playing = name;
        m_player.Start(clip, clip->Wrap(), 0.0);
        m_player.Pose(GetGameObject());
        return true;
    }
    Log::Warning("Animation of '" + Name() + "': no clip named '" + name + "'");
    return false;
}

bool Animation::Play() {
    if (m_clips.empty()) {
        Log::Warning("Animation of '" + Name() + "': no clip to play");
        return false;
    }
    return Play(m_clips.front().first);
}

void Animation::Stop() {
    // Raised even when nothing is playing, so that a Step still handing out events always notices
    // the call.
    ++m_generation;
    m_player.Stop();
}

void Animation::RegisterAnimationEvent(std::string name, Component& receiver, std::function<void()> handler) {
    m_events.Register(std::move(name), receiver, std::move(handler));
}

void Animation::UnregisterAnimationEvents(const Component& receiver) { m_events.Unregister(receiver); }

void Animation::Update() { Step(m_unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

void Animation::Step(double dt) {
    if (!m_player.IsPlaying()) return;
    if (m_player.Moving()) GetGameObject().GetRuntime().KeepAwake();
    const std::uint64_t generation = m_generation;
    const std::string clip = m_playing;
    for (const std::string& event : m_player.Advance(dt, GetGameObject())) {
        // A handler may play another clip or destroy this component; the rest of the
        // passed events belong to a run that is over then.
        if (!IsAlive() || m_generation != generation) return;
        // The set is not cleared between runs, so a name already warned about under one clip stays
        // quiet under another.
        if (!m_events.Invoke(event) && m_unhandledWarned.insert(event).second)
            Log::Warning("Animation event '" + event + "' of clip '" + clip + "' on '" + Name() + "' has no handler");
    }
}

}  // namespace quodra
