/*
 * Builds tween nodes and gives out handles to them. A builder checks its input, finds the tween
 * system of the target's runtime, makes a node, adds it to that system and returns a handle
 * holding a weak reference; when a check fails it logs why and returns an empty handle. Transform
 * builders wrap the object in a getter and a setter and then take the same path as tweens of any
 * value. Settings and queries lock the handle first and do nothing, or answer false or 0, when the
 * node is gone.
 */
#include "platform/tween/Tween.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/tween/ShakeTween.h"
#include "platform/tween/Timeline.h"
#include "platform/tween/TimelineTween.h"
#include "platform/tween/TweenSystem.h"
#include "platform/tween/ValueTween.h"

#include <cmath>
#include <string>
#include <utility>
#include <variant>

namespace quodra {
namespace {

// The system of the target's runtime (or the current one for no target), or null with
// a line saying why no tween can be made.
TweenSystem* SystemFor(const TweenTarget& target, const char* what) {
    // A destroyed target is turned away first, so that it can't fall through to the current
    // runtime as a tween with no target does.
    if (!target.IsNone() && !target.IsAlive()) {
        Log::Warning(std::string("Tween::") + what + " made no tween: its target has been destroyed");
        return nullptr;
    }
    Runtime* runtime = target.GetRuntime();
    if (!runtime) runtime = Runtime::CurrentOrNull();
    if (!runtime) {
        Log::Error(std::string("Tween::") + what + " made no tween: no Runtime exists");
        return nullptr;
    }
    return &TweenSystem::For(*runtime);
}

// One overload for each type a tween can hold; MakeValue and ApplyFrom rely on overload resolution
// to pick the right one. A single bad component, such as a colour's alpha, makes the whole value
// bad.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector2 v) { return Finite(v.x) && Finite(v.y); }
bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Color& c) { return Finite(c.r) && Finite(c.g) && Finite(c.b) && Finite(c.a); }

// Checks the functions, then the end value, then the system, and reports the first problem only.
// The duration isn't checked here because TweenNode's constructor turns a bad one into 0.
template <class T>
Tween MakeValue(const TweenTarget& target, std::function<T()> get, std::function<void(T)> set, T to,
                float seconds, const char* what) {
    if (!get || !set) {
        Log::Error(std::string("Tween::") + what + " made no tween: it needs both a getter and a setter");
        return {};
    }
    if (!Finite(to)) {
        Log::Warning(std::string("Tween::") + what + " made no tween: its end value is not a finite number");
        return {};
    }
    TweenSystem* system = SystemFor(target, what);
    if (!system) return {};
    auto node = std::make_shared<ValueTween<T>>(target, std::move(get), std::move(set), to, seconds);
    // The handle returned below holds only a weak reference, so a node that wasn't added here
    // would be freed on return.
    system->Add(node);
    return Tween(node);
}

// A tween of a transform's value, reached through its object so that nothing is
// touched once the object is gone.
template <class T, class Read, class Write>
Tween TransformTween(Transform& transform, Read read, Write write, T to, float seconds, const char* what) {
    // The lambdas keep this reference and not the Transform itself, and look the object up again
    // at each call. Capturing the Transform by reference would leave them dangling once the object
    // is destroyed.
    const Ref<GameObject> owner(&transform.GetGameObject());
    auto get = [owner, read]() -> T {
        const GameObject* object = owner.Get();
        // The getter has to return something even when the object is gone; the setter then writes
        // nothing, so the zero value doesn't reach a transform.
        return object ? read(object->GetTransform()) : T{};
    };
    auto set = [owner, write](T value) {
        if (GameObject* object = owner.Get()) write(object->GetTransform(), value);
    };
    // The transform is the target, so KillAll and Count find this tween by the transform and not
    // by the object that owns it.
    return MakeValue<T>(TweenTarget(transform), get, set, to, seconds, what);
}

// The same path as MakeValue without its checks, as there is no getter, setter or end value to
// look at.
Tween MakeShake(Transform& transform, ShakeProperty property, float seconds, const ShakeSettings& settings,
                const char* what) {
    TweenSystem* system = SystemFor(TweenTarget(transform), what);
    if (!system) return {};
    auto node = std::make_shared<ShakeTween>(transform, property, seconds, settings);
    system->Add(node);
    return Tween(node);
}

}  // namespace

// ---------------------------------------------------------------- transforms

Tween Tween::MoveLocal(Transform& transform, Vector3 to, float seconds) {
    // The type to tween is deduced from the end value, so the two lambdas must read and write that
    // same type.
    return TransformTween(
        transform, [](const Transform& t) { return t.LocalPosition(); },
        [](Transform& t, Vector3 v) { t.SetLocalPosition(v); }, to, seconds, "MoveLocal");
}

namespace {

// One axis of the local position; the others stay as they are.
Tween MoveLocalAxis(Transform& transform, float Vector3::*axis, float to, float seconds, const char* name) {
    return TransformTween(
        transform, [axis](const Transform& t) { return t.LocalPosition().*axis; },
        [axis](Transform& t, float value) {
            // The position is read again at each write, so tweens on different axes can run
            // together. If x is set to 4 while another tween has brought the position to (3, 5,
            // 0), the result is (4, 5, 0) and y is not pulled back.
            Vector3 p = t.LocalPosition();
            p.*axis = value;
            t.SetLocalPosition(p);
        },
        to, seconds, name);
}

}  // namespace

// The axis tweens run on a single float, so x and y can have different durations and eases at the
// same time.
Tween Tween::MoveLocalX(Transform& transform, float to, float seconds) {
    return MoveLocalAxis(transform, &Vector3::x, to, seconds, "MoveLocalX");
}

Tween Tween::MoveLocalY(Transform& transform, float to, float seconds) {
    return MoveLocalAxis(transform, &Vector3::y, to, seconds, "MoveLocalY");
}

Tween Tween::MoveLocalZ(Transform& transform, float to, float seconds) {
    return MoveLocalAxis(transform, &Vector3::z, to, seconds, "MoveLocalZ");
}

Tween Tween::Move(Transform& transform, Vector3 worldTo, float seconds) {
    // The getter and setter must use the same space: a start read in local space and written in
    // world space would make the object jump under a moved parent.
    return TransformTween(
        transform, [](const Transform& t) { return t.Position(); },
        [](Transform& t, Vector3 v) { t.SetPosition(v); }, worldTo, seconds, "Move");
}

Tween Tween::Scale(Transform& transform, float uniformTo, float seconds) {
    // Goes through the vector version, so a scale of (1, 3, 1) with 2 given ends at (2, 2, 2).
    return Scale(transform, Vector3{uniformTo, uniformTo, uniformTo}, seconds);
}

Tween Tween::Scale(Transform& transform, Vector3 to, float seconds) {
    return TransformTween(
        transform, [](const Transform& t) { return t.LocalScale(); },
        [](Transform& t, Vector3 v) { t.SetLocalScale(v); }, to, seconds, "Scale");
}

Tween Tween::RotateLocal(Transform& transform, float degreesTo, float seconds) {
    // The angle is tweened as a plain number and nothing here looks for the shorter way round:
    // from 0 to 720 is two full turns, and from 350 to 10 goes back through 340 degrees.
    return TransformTween(
        transform, [](const Transform& t) { return t.LocalRotation(); },
        [](Transform& t, float degrees) { t.SetLocalRotation(degrees); }, degreesTo, seconds, "RotateLocal");
}

Tween Tween::Rotate(Transform& transform, float worldDegreesTo, float seconds) {
    return TransformTween(
        transform, [](const Transform& t) { return t.Rotation(); },
        [](Transform& t, float degrees) { t.SetRotation(degrees); }, worldDegreesTo, seconds, "Rotate");
}

// ---------------------------------------------------------------- any value

Tween Tween::To(TweenTarget target, std::function<float()> get, std::function<void(float)> set, float to,
                float seconds) {
    // The target supplies the runtime, the lifetime and the key for KillAll; the value itself is
    // reached only through the two functions.
    return MakeValue<float>(target, std::move(get), std::move(set), to, seconds, "To");
}

Tween Tween::To(TweenTarget target, std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
                float seconds) {
    return MakeValue<Vector2>(target, std::move(get), std::move(set), to, seconds, "To");
}

Tween Tween::To(TweenTarget target, std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                float seconds) {
    return MakeValue<Vector3>(target, std::move(get), std::move(set), to, seconds, "To");
}

Tween Tween::To(TweenTarget target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                float seconds) {
    return MakeValue<Color>(target, std::move(get), std::move(set), to, seconds, "To");
}

// ---------------------------------------------------------------- shakes

Tween Tween::ShakePosition(Transform& transform, float seconds, const ShakeSettings& settings) {
    return MakeShake(transform, ShakeProperty::LocalPosition, seconds, settings, "ShakePosition");
}

Tween Tween::ShakeScale(Transform& transform, float seconds, const ShakeSettings& settings) {
    return MakeShake(transform, ShakeProperty::LocalScale, seconds, settings, "ShakeScale");
}

// ---------------------------------------------------------------- timelines and targets

Timeline Tween::Timeline(TweenTarget target) {
    TweenSystem* system = SystemFor(target, "Timeline");
    if (!system) return {};
    auto node = std::make_shared<TimelineTween>(target);
    // The timeline is added while still empty; pieces are placed in it through the returned
    // handle.
    system->Add(node);
    // The name is qualified because inside Tween plain Timeline means this static function, not
    // the class.
    return quodra::Timeline(node);
}

int Tween::KillAll(TweenTarget target, bool complete) {
    // A destroyed target's tweens die by themselves.
    Runtime* runtime = target.GetRuntime();
    // Without a runtime or a system there is nothing to kill and the answer is 0. There is no
    // fallback to the current runtime as in SystemFor, so passing no target doesn't stop the
    // tweens that were made without one.
    TweenSystem* system = runtime ? runtime->Find<TweenSystem>() : nullptr;
    return system ? system->KillAll(target.Key(), complete) : 0;
}

int Tween::Count(TweenTarget target) {
    Runtime* runtime = target.GetRuntime();
    TweenSystem* system = runtime ? runtime->Find<TweenSystem>() : nullptr;
    return system ? system->Count(target.Key()) : 0;
}

// ---------------------------------------------------------------- settings

Tween& Tween::SetDelay(float seconds) {
    // Node() gives a shared pointer that holds the node for the length of the call, or null for a
    // handle that refers to nothing. The handle itself is returned either way, so a chain of
    // settings goes on.
    if (auto node = Node()) node->SetDelay(seconds);
    return *this;
}

Tween& Tween::SetEase(Ease ease) { return SetEase(ease, DefaultEaseParameter(ease), 0.0f); }

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    if (auto node = Node()) node->SetEase(ease, overshootOrAmplitude, period);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto node = Node()) node->SetLoops(loops, type);
    return *this;
}

Tween& Tween::SetClock(TweenClock clock) {
    if (auto node = Node()) node->SetClock(clock);
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (auto node = Node()) node->SetRelative(relative);
    return *this;
}

Tween& Tween::ApplyFrom(const TweenValue* from) {
    // A null pointer means From() without a value and skips this test.
    if (from && !std::visit([](const auto& v) { return Finite(v); }, *from)) {
        Log::Warning("From was given a value that is not a finite number; it is ignored");
        return *this;
    }
    // From takes effect at once and not at the next frame, so a tween that has finished or was
    // killed must not get this far.
    if (auto node = Node(); node && node->IsActive())
        node->ApplyFrom(from ? std::optional<TweenValue>(*from) : std::nullopt);
    return *this;
}

Tween& Tween::From() { return ApplyFrom(nullptr); }

Tween& Tween::From(float from) {
    // The local is enough, since ApplyFrom copies the value before it returns.
    const TweenValue value = from;
    return ApplyFrom(&value);
}

Tween& Tween::From(Vector2 from) {
    const TweenValue value = from;
    return ApplyFrom(&value);
}

Tween& Tween::From(Vector3 from) {
    const TweenValue value = from;
    return ApplyFrom(&value);
}

Tween& Tween::From(Color from) {
    const TweenValue value = from;
    return ApplyFrom(&value);
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto node = Node()) node->SetOnComplete(std::move(callback));
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto node = Node()) node->SetOnUpdate(std::move(callback));
    return *this;
}

// ---------------------------------------------------------------- control

void Tween::Kill(bool complete) {
    // Completing runs the callbacks, which may drop other references to the node; the locked
    // pointer keeps it alive until Kill returns.
    if (auto node = Node()) node->Kill(complete);
}

void Tween::Pause() {
    const auto node = Node();
    if (!node) return;
    // A timeline moves its children without looking at their paused flag, so the flag would change
    // nothing but the answer of IsPlaying.
    if (node->Parent()) {
        Log::Warning("Pause ignored: a tween inside a timeline runs with it; pause the timeline instead");
        return;
    }
    node->SetPaused(true);
}

void Tween::Play() {
    // There is no parent test here, so a tween that was paused before it joined a timeline can
    // still have its flag cleared.
    if (auto node = Node()) node->SetPaused(false);
}

bool Tween::IsActive() const {
    const auto node = Node();
    if (!node) return false;
    // Killing a timeline doesn't mark its children, so the parents are asked as well, up to the
    // outermost timeline.
    for (const TweenNode* n = node.get(); n; n = n->Parent())
        if (!n->IsActive()) return false;
    return true;
}

bool Tween::IsPlaying() const {
    const auto node = Node();
    if (!node) return false;
    // A paused timeline anywhere above stops the tween too.
    for (const TweenNode* n = node.get(); n; n = n->Parent())
        if (!n->IsActive() || n->Paused()) return false;
    return true;
}

float Tween::Duration() const {
    const auto node = Node();
    // Delay and loops are left out: three loops of 0.5 s after a delay of 0.2 s still give 0.5.
    return node ? static_cast<float>(node->Duration()) : 0.0f;
}

}  // namespace quodra
