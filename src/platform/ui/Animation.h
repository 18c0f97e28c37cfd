// The legacy clip player of an object: clips by name, one playing at a time, advanced
// each frame (game time unless told to use real time) while the component is active.
// Playing a clip poses the object at once at the clip's start. The clip's events call
// the handlers that components registered under the event's name (see
// AnimationEventTable); an event nobody handles logs one warning per name.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/AnimationClip.h"
#include "platform/ui/AnimationEventTable.h"
#include "platform/ui/ClipPlayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quodra {

class Animation : public Component {
public:
    // Under its own name unless given one; a clip of the same name is replaced. A null
    // clip (one that failed to load, which has logged why) is not added.
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    bool HasClip(const std::string& name) const;
    const AnimationClip* GetClip(const std::string& name) const;

    // Stops every other clip and plays this one from its start. An unknown name logs a
    // warning and plays nothing (whatever played is stopped).
    bool Play(const std::string& name);
    // The first clip added.
    bool Play();
    void Stop();
    bool IsPlaying() const { return m_player.IsPlaying(); }
    bool IsPlaying(const std::string& name) const { return IsPlaying() && m_playing == name; }
    // Seconds into the playing (or last played) clip.
    double ClipTime() const { return m_player.Time(); }

    bool UsesUnscaledTime() const { return m_unscaledTime; }
    void SetUseUnscaledTime(bool unscaled) { m_unscaledTime = unscaled; }

    void RegisterAnimationEvent(std::string name, Component& receiver, std::function<void()> handler);
    void UnregisterAnimationEvents(const Component& receiver);

    // Moves the playing clip on by dt seconds and fires its events; Update does this
    // with the frame's time.
    void Step(double dt);

protected:
    void Update() override;

private:
    std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>> m_clips;
    ClipPlayer m_player;
    std::string m_playing;
    std::uint64_t m_generation = 0;  // goes up at every Play and Stop
    AnimationEventTable m_events;
    std::set<std::string> m_unhandledWarned;
    bool m_unscaledTime = false;
};

}  // namespace quodra
