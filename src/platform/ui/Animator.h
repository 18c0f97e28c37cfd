// A state player: named states, each a clip, one current at a time. Play a state from a
// normalised time (0 its start, 1 its end) and it runs at Speed each frame, looping if
// its clip loops and otherwise holding its last pose; with speed 0 it holds the pose at
// that time (a carousel card posed by its scroll position). Every frame the current
// state poses the object again, as animators do. Events of the clips call the handlers
// registered by name, as for Animation.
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

class Animator : public Component {
public:
    // A null clip (one that failed to load) is not added.
    void AddState(std::string name, std::shared_ptr<const AnimationClip> clip);
    bool HasState(const std::string& name) const;

    // Makes the state current at a normalised time and poses the object at once. An
    // unknown state logs a warning and changes nothing.
    bool Play(const std::string& state, float normalizedTime = 0.0f);
    // Poses the object as the state is at a normalised time, without playing it.
    bool Sample(const std::string& state, float normalizedTime);

    const std::string& CurrentState() const { return m_current; }
    // Of the current state: time / length (1 at a held end; within 0-1 for loops).
    float NormalizedTime() const;

    // Multiplies the frame time; 0 or more (a negative speed is refused with a warning).
    float Speed() const { return m_speed; }
    void SetSpeed(float speed);
    bool UsesUnscaledTime() const { return m_unscaledTime; }
    void SetUseUnscaledTime(bool unscaled) { m_unscaledTime = unscaled; }

    void RegisterAnimationEvent(std::string name, Component& receiver, std::function<void()> handler);
    void UnregisterAnimationEvents(const Component& receiver);

    // Moves the current state on by dt seconds (times the speed), poses the object and
    // fires the events passed; Update does this with the frame's time.
    void Step(double dt);

protected:
    void Update() override;

private:
    const AnimationClip* Find(const std::string& name) const;
    std::shared_ptr<const AnimationClip> FindShared(const std::string& name) const;

    std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>> m_states;
    ClipPlayer m_player;
    std::string m_current;
    std::uint64_t m_generation = 0;
    AnimationEventTable m_events;
    std::set<std::string> m_unhandledWarned;
    float m_speed = 1.0f;
    bool m_unscaledTime = false;
};

}  // namespace quodra
