// The 2D physics of one Runtime, over Box2D: every enabled BoxCollider2D as a Box2D body
// with one box fixture, kept on its object's transform, the trigger overlaps between
// them, and point queries. A module of its Runtime, installed by the first collider
// enabled there (or beforehand with runtime.Install<PhysicsWorld2D>(settings)).
//
// Each frame, in FramePhase::Physics, the frame's game time (Clock().deltaTime: scaled,
// and nothing while paused) goes into an accumulator, and one fixed step runs for every
// whole step it holds: several in a long frame, none in a short one. A frame steps at
// most maxCatchUp seconds' worth; the time beyond is dropped, so a stall does not spiral.
// One step:
//   1. every collider's body takes its object's world position, rotation about z and
//      scale (SyncTransforms): kinematic where the object has an enabled Rigidbody2D,
//      static otherwise; both kinds follow their transforms;
//   2. the Box2D world steps (nothing is simulated; it keeps its broad-phase tidy);
//   3. the overlapping pairs are found afresh: two colliders whose boxes overlap (edges
//      touching count), at least one a trigger, at least one on an object with a body;
//   4. callbacks to the active and enabled ITrigger2DHandler components of both objects
//      (the lower creation order's object first): OnTriggerExit2D for the pairs that
//      ended, then for the other pairs in creation order OnTriggerEnter2D (new) or
//      OnTriggerStay2D (continuing).
// Callbacks may destroy, disable, enable or add anything. A collider that leaves the
// world (disabled, destroyed, its object deactivated) ends its pairs at once, before its
// OnDisable returns: OnTriggerExit2D goes to the still active and enabled components of
// both objects, to each side that has had its enter. Pairs of a collider gone by their
// turn in a step are skipped; a collider added during callbacks joins the next step.
//
// Units are world units (pixels of the reference screen) and game seconds; Box2D works
// in metres of kUnitsPerMetre units, which keeps boxes of hundreds of units in its range.
#pragma once

#include "platform/core/Runtime.h"
#include "platform/core/Vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class b2Body;
class b2Fixture;
class b2World;

namespace quodra {

class BoxCollider2D;
class GameObject;

struct Physics2DSettings {
    double fixedStep = 0.02;   // game seconds of one step (50 steps a second); above 0
    double maxCatchUp = 0.25;  // game seconds one frame may step at most; at least one step
};

class PhysicsWorld2D {
public:
    static constexpr float kUnitsPerMetre = 100.0f;

    // Settings that fail Validate are replaced by the defaults, with a warning line.
    explicit PhysicsWorld2D(Runtime& runtime, Physics2DSettings settings = {});
    ~PhysicsWorld2D();
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    // The current runtime's, or null when none is installed.
    static PhysicsWorld2D* Current();
    // The runtime's, installed on first use.
    static PhysicsWorld2D& For(Runtime& runtime) { return runtime.FindOrInstall<PhysicsWorld2D>(); }
    // Empty when the settings can be used, else what is wrong with them.
    static std::string Validate(const Physics2DSettings& settings);

    const Physics2DSettings& Settings() const { return m_settings; }

    // The physics phase: adds gameSeconds (negatives count as 0) to the accumulator and
    // runs the whole steps it holds. Returns how many ran.
    int Advance(double gameSeconds);
    // One fixed step now, whatever the accumulator holds. Refused (with a warning) from
    // inside a trigger callback.
    void Step();
    // Puts every body where its transform is now. Steps and queries do it first.
    void SyncTransforms();

    // Enabled colliders that are not triggers and whose box holds the world point (edges
    // count), in creation order. Valid until objects change.
    std::vector<BoxCollider2D*> OverlapPoint(Vector2 worldPoint);
    // Whether the two colliders are an overlapping pair as of the last step.
    bool IsTouching(const BoxCollider2D& a, const BoxCollider2D& b) const;

    double Accumulator() const { return m_accumulator; }  // game seconds carried to the next frame
    std::uint64_t StepCount() const { return m_steps; }   // steps run so far
    std::size_t ColliderCount() const { return m_bodies.size(); }

private:
    friend class BoxCollider2D;
    friend class Rigidbody2D;

    struct Body;
    struct Pair {
        BoxCollider2D* a;  // the lower creation order
        BoxCollider2D* b;
        std::uint64_t orderA;
        std::uint64_t orderB;
        bool enteredA = false;  // told of the enter, so owed an exit
        bool enteredB = false;
    };
    enum class Callback { Enter, Stay, Exit };
    struct Event {
        Callback callback;
        BoxCollider2D* a;
        BoxCollider2D* b;
        std::uint64_t orderA;
        std::uint64_t orderB;
        std::size_t pair = 0;  // its index in m_pairs, while m_pairsRevision stands
    };

    // Between a collider's OnEnable and its OnDisable.
    void Add(BoxCollider2D& collider);
    void Remove(BoxCollider2D& collider);
    // A Rigidbody2D on the object was enabled or disabled.
    void RefreshBodyType(GameObject& object);

    Body* FindBody(const BoxCollider2D& collider) const;
    void Place(Body& body);
    void RebuildFixture(Body& body);
    std::vector<Pair> FindPairs() const;
    std::size_t PairIndex(std::uint64_t orderA, std::uint64_t orderB) const;  // size() when none
    Pair* FindPair(std::uint64_t orderA, std::uint64_t orderB);
    // revision: m_pairsRevision when the events' pair indices were taken.
    void Dispatch(const std::vector<Event>& events, std::uint64_t revision);
    void Deliver(Callback callback, BoxCollider2D& receiver, BoxCollider2D& other);

    Runtime& m_runtime;
    Physics2DSettings m_settings;
    std::unique_ptr<b2World> m_world;
    std::vector<std::unique_ptr<Body>> m_bodies;  // creation order
    std::vector<Pair> m_pairs;                     // by (orderA, orderB)
    std::uint64_t m_pairsRevision = 0;             // counts removals from m_pairs
    std::vector<Component*> m_receivers;           // scratch of Deliver, used as a stack
    double m_accumulator = 0.0;
    std::uint64_t m_steps = 0;
    bool m_stepping = false;
};

}  // namespace quodra
