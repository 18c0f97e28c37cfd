// Tweens: transforms, colours and any value with a getter and a setter moved over time,
// shakes, and timelines of them. The static builders start a tween at once and return
// a handle, to set it up in the same statement, to keep (e.g. in an m_tween field) to
// kill or query it later, or to add to a Timeline:
//
//   Tween::MoveLocal(transform, {0, 0, 0}, 0.5f).SetEase(Ease::OutBack, 4.0f).OnComplete([] { ... });
//   Tween::To(group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, 1.0f, 0.5f)
//       .From(0.0f);
//   Tween::ShakePosition(transform, 0.5f, {.strength = ShakeSettings::Flat(10.0f), .vibrato = 20})
//       .SetEase(Ease::InOutBack);
//   Tween::KillAll(this);
//
// - A tween first advances in the frame after the one it was made in, on game time
//   (scaled by the time scale) unless SetClock(TweenClock::Real).
// - It reads its start value when its delay ends; From() sets the start at once instead.
// - Without SetEase it eases with kDefaultEase (OutQuad).
// - A tween whose target is destroyed dies with it: no further setter call, no callback.
//   A transform's tweens have the Transform as their target, alive while its object is.
// - Delay and loops must be set before the tween runs or joins a timeline.
// - A handle that refers to nothing (made empty, finished, killed, or from a runtime
//   that has gone) is harmless: settings do nothing and queries answer false or 0.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Vector.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenOptions.h"
#include "platform/tween/TweenTarget.h"

#include <functional>
#include <memory>

namespace quodra {

class Timeline;
class Transform;
class TweenNode;

class Tween {
public:
    Tween() = default;
    explicit Tween(const std::shared_ptr<TweenNode>& node) : m_node(node) {}

    // --- transforms: local position, world position, local scale (seconds) ---
    static Tween MoveLocal(Transform& transform, Vector3 to, float seconds);
    static Tween MoveLocalX(Transform& transform, float to, float seconds);
    static Tween MoveLocalY(Transform& transform, float to, float seconds);
    static Tween MoveLocalZ(Transform& transform, float to, float seconds);
    static Tween Move(Transform& transform, Vector3 worldTo, float seconds);
    static Tween Scale(Transform& transform, float uniformTo, float seconds);
    static Tween Scale(Transform& transform, Vector3 to, float seconds);
    // Rotation about z in degrees, counter-clockwise, not limited to one turn.
    static Tween RotateLocal(Transform& transform, float degreesTo, float seconds);
    static Tween Rotate(Transform& transform, float worldDegreesTo, float seconds);

    // --- any value; the getter and setter are called only while target is alive ---
    static Tween To(TweenTarget target, std::function<float()> get, std::function<void(float)> set, float to,
                    float seconds);
    static Tween To(TweenTarget target, std::function<Vector2()> get, std::function<void(Vector2)> set,
                    Vector2 to, float seconds);
    static Tween To(TweenTarget target, std::function<Vector3()> get, std::function<void(Vector3)> set,
                    Vector3 to, float seconds);
    static Tween To(TweenTarget target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                    float seconds);

    // --- shakes of the local position or scale; they end exactly where they started ---
    static Tween ShakePosition(Transform& transform, float seconds, const ShakeSettings& settings = {});
    static Tween ShakeScale(Transform& transform, float seconds, const ShakeSettings& settings = {});

    // An empty timeline to build; with a target, it dies with it and KillAll stops it.
    static class Timeline Timeline(TweenTarget target = nullptr);

    // --- by target (inside timelines too); the counts are of running tweens ---
    static int KillAll(TweenTarget target, bool complete = false);
    static int Count(TweenTarget target);

    // --- settings ---
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // overshootOrAmplitude: the overshoot of Back eases, OutElastic's amplitude; period:
    // OutElastic's (0-1 of the duration; 0 is the default 0.3).
    Tween& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
    // loops: 1 or more, or -1 for endless.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetClock(TweenClock clock);
    // The end value given is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // The start value is set at once: the one given, or with none the end value given
    // at creation, the tween then running to the value the target has now. One number
    // for a vector tween sets every component (as for a uniform scale).
    Tween& From();
    Tween& From(float from);
    Tween& From(Vector2 from);
    Tween& From(Vector3 from);
    Tween& From(Color from);
    // Called once when the tween completes (by itself or by Kill(true)), each loop of a
    // timeline it is in.
    Tween& OnComplete(std::function<void()> callback);
    // Called after every frame that moved the tween.
    Tween& OnUpdate(std::function<void()> callback);

    // --- control and queries ---
    // Stops it for good; complete jumps to the end value (of the current loop, if
    // endless) and calls OnComplete once.
    void Kill(bool complete = false);
    // For tweens that run by themselves; one inside a timeline runs with it.
    void Pause();
    void Play();
    // Neither finished nor killed (nor inside a timeline that is).
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    // One loop, seconds: a timeline's length.
    float Duration() const;

    std::shared_ptr<TweenNode> Node() const { return m_node.lock(); }

private:
    Tween& ApplyFrom(const TweenValue* from);

    std::weak_ptr<TweenNode> m_node;
};

}  // namespace quodra
