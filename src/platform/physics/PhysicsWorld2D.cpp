/*
 * Keeps one Box2D body per enabled collider and finds the overlaps itself, using Box2D for its
 * broad phase and shape tests. Frame time becomes fixed steps; each step copies the transforms
 * into the bodies, lists the pairs afresh, compares them with the last step's list and sends out
 * the callbacks. Bodies are sorted by creation order and pairs by the orders of their two
 * colliders, which the binary searches and the comparison rely on. Callbacks may remove colliders
 * while events are still waiting, so a removal raises a revision number that makes the waiting
 * events look their pair up again.
 */
#include "platform/physics/PhysicsWorld2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/ITrigger2DHandler.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace quodra {
namespace {

// Accumulated time this close below a whole step still makes the step: sums of frame
// times such as 0.01 + 0.01 must not miss one by a rounding error.
constexpr double kStepTolerance = 1e-9;

// Lengths and positions go through here on their way to Box2D: 250 units become 2.5 metres. The
// cached fields of Body stay in world units and degrees.
b2Vec2 ToMetres(Vector2 v) {
    return {v.x / PhysicsWorld2D::kUnitsPerMetre, v.y / PhysicsWorld2D::kUnitsPerMetre};
}

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// An object may carry several Rigidbody2D components; one that is active and enabled is enough.
bool HasEnabledBody(const GameObject& object) {
    for (const Rigidbody2D* body : object.GetComponents<Rigidbody2D>())
        if (body->IsActiveAndEnabled()) return true;
    return false;
}

// Pairs sort by the creation order of their first collider, then of their second.
bool Before(std::uint64_t a1, std::uint64_t b1, std::uint64_t a2, std::uint64_t b2) {
    return a1 < a2 || (a1 == a2 && b1 < b2);
}

std::string Text(double value) {
    // A stream writes 0.02 where std::to_string would write 0.020000.
    std::ostringstream out;
    out << value;
    return out.str();
}

// Collects what a broad-phase query finds.
class FixtureQuery final : public b2QueryCallback {
public:
    explicit FixtureQuery(std::vector<b2Fixture*>& found) : m_found(found) {}
    bool ReportFixture(b2Fixture* fixture) override {
        m_found.push_back(fixture);
        // True asks Box2D to go on with the query; false would end it at the first fixture.
        return true;
    }

private:
    // Belongs to the caller and must outlive the query.
    std::vector<b2Fixture*>& m_found;
};

}  // namespace

// One registered collider and what its Box2D body was last placed from.
struct PhysicsWorld2D::Body {
    BoxCollider2D* collider = nullptr;  // registered from its OnEnable to its OnDisable
    std::uint64_t order = 0;
    b2Body* body = nullptr;
    b2Fixture* fixture = nullptr;  // null while the box has no area
    bool kinematic = false;
    bool trigger = false;
    // False until the first Place, which then sets the pose and builds the fixture whatever the
    // fields below hold.
    bool placed = false;
    bool warnedNoArea = false;
    // From here down, the values last copied from the collider and its transform. Place compares
    // against them, so a collider that has not changed costs no Box2D call.
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    Vector2 size;
    Vector2 offset;
};

PhysicsWorld2D::PhysicsWorld2D(Runtime& runtime, Physics2DSettings settings)
    : m_runtime(runtime), m_settings(settings), m_world(std::make_unique<b2World>(b2Vec2(0.0f, 0.0f))) {
    if (const std::string problem = Validate(m_settings); !problem.empty()) {
        Log::Warning("PhysicsWorld2D: " + problem + "; using the default settings");
        m_settings = {};
    }
    // The clock is read inside the lambda, so each run gets the current frame's time and not the
    // time at installation.
    runtime.AddSystem(FramePhase::Physics, [this] { Advance(m_runtime.Clock().deltaTime); }, this);
    // Colliders enabled before the world was installed (or while another one was).
    for (BoxCollider2D* collider : runtime.FindObjectsOfType<BoxCollider2D>()) Add(*collider);
}

// Defined here because the unique_ptr members need the full types of Body and b2World to delete
// them. The b2World frees its own bodies and fixtures, so Body has nothing to release.
PhysicsWorld2D::~PhysicsWorld2D() = default;

PhysicsWorld2D* PhysicsWorld2D::Current() {
    const Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? runtime->Find<PhysicsWorld2D>() : nullptr;
}

std::string PhysicsWorld2D::Validate(const Physics2DSettings& settings) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(settings.fixedStep > 0.0) || !std::isfinite(settings.fixedStep))
        return "fixed step " + Text(settings.fixedStep) + " s is not above 0";
    // Advance cuts the accumulator down to maxCatchUp, so a value below one step would keep it
    // from ever reaching a step.
    if (!(settings.maxCatchUp >= settings.fixedStep) || !std::isfinite(settings.maxCatchUp))
        return "catch-up " + Text(settings.maxCatchUp) + " s is shorter than one step";
    return {};
}

// ---------------------------------------------------------------- time

int PhysicsWorld2D::Advance(double gameSeconds) {
    // A negative, infinite or NaN time adds nothing, but whole steps already held still run.
    if (gameSeconds > 0.0 && std::isfinite(gameSeconds)) m_accumulator += gameSeconds;
    // Beyond the catch-up, time is dropped rather than stepped.
    m_accumulator = std::min(m_accumulator, m_settings.maxCatchUp);
    int steps = 0;
    while (m_accumulator >= m_settings.fixedStep - kStepTolerance) {
        // A step made within the tolerance would leave a tiny negative rest, so it is held at 0.
        // With the default settings a stall of 1 s is cut to 0.25 s, which gives 12 steps and
        // carries about 0.01 s over.
        m_accumulator = std::max(0.0, m_accumulator - m_settings.fixedStep);
        Step();
        ++steps;
    }
    return steps;
}

void PhysicsWorld2D::Step() {
    if (m_stepping) {
        Log::Warning("PhysicsWorld2D: Step called from inside a trigger callback; ignored");
        return;
    }
    m_stepping = true;
    // Must come before FindPairs, which reads the poses and broad-phase boxes of the bodies and
    // not the transforms.
    SyncTransforms();
    m_world->Step(static_cast<float>(m_settings.fixedStep), 1, 1);
    ++m_steps;

    // Compare the pairs now with those of the last step; both lists are sorted.
    std::vector<Pair> found = FindPairs();
    // Two lists, so that every exit of the step is sent before its first enter or stay.
    std::vector<Event> exits;
    std::vector<Event> others;
    auto addExit = [&exits](const Pair& p) { exits.push_back({Callback::Exit, p.a, p.b, p.orderA, p.orderB}); };
    std::size_t i = 0;
    // Walks both sorted lists at once. With (1,2) and (1,4) from the last step and (1,3) and (1,4)
    // now, (1,2) is passed over and exits, (1,3) has no match and enters, and (1,4) matches and
    // stays.
    for (Pair& now : found) {
        for (; i < m_pairs.size() && Before(m_pairs[i].orderA, m_pairs[i].orderB, now.orderA, now.orderB); ++i)
            addExit(m_pairs[i]);
        const bool continuing =
            i < m_pairs.size() && m_pairs[i].orderA == now.orderA && m_pairs[i].orderB == now.orderB;
        if (continuing) {
            // The found pairs are new objects, so what each side has already been told must be
            // carried over, or a later removal would send no exit.
            now.enteredA = m_pairs[i].enteredA;
            now.enteredB = m_pairs[i].enteredB;
            ++i;
        }
        // Each found pair adds exactly one event, so the list's size before the push is the pair's
        // index in found, and in m_pairs after the move below.
        others.push_back({continuing ? Callback::Stay : Callback::Enter, now.a, now.b, now.orderA, now.orderB,
                          others.size()});
    }
    for (; i < m_pairs.size(); ++i) addExit(m_pairs[i]);
    m_pairs = std::move(found);
    // Taken after the new list is in place: the indices stored in the events hold as long as this
    // number stands.
    const std::uint64_t revision = ++m_pairsRevision;

    // The Box2D step has returned by now, so its world is unlocked and callbacks may create and
    // destroy bodies. m_pairs already holds the new state, which is what IsTouching answers from
    // inside a callback.
    Dispatch(exits, revision);
    Dispatch(others, revision);
    m_stepping = false;
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld2D::Add(BoxCollider2D& collider) {
    // A second Add of the same collider does nothing, so the constructor's sweep and a collider's
    // own OnEnable can both register it.
    if (FindBody(collider)) return;
    // On the heap because Box2D keeps its address as user data, which must stay the same while
    // m_bodies shifts its elements.
    auto body = std::make_unique<Body>();
    body->collider = &collider;
    body->order = collider.CreationOrder();
    body->kinematic = HasEnabledBody(collider.GetGameObject());
    b2BodyDef def;
    // Neither kind is moved by forces or contacts. Box2D makes contacts only where a dynamic body
    // takes part, so none arise here and FindPairs does that work.
    def.type = body->kinematic ? b2_kinematicBody : b2_staticBody;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(body.get());
    body->body = m_world->CreateBody(&def);
    Place(*body);
    // Creation order, whatever the order of enabling.
    auto at = std::upper_bound(m_bodies.begin(), m_bodies.end(), body->order,
                               [](std::uint64_t order, const std::unique_ptr<Body>& b) { return order < b->order; });
    m_bodies.insert(at, std::move(body));
}

void PhysicsWorld2D::Remove(BoxCollider2D& collider) {
    const Body* body = FindBody(collider);
    if (!body) return;
    // Destroys the body's fixture with it, so later queries cannot return a pointer to the Body
    // erased next.
    m_world->DestroyBody(body->body);
    std::erase_if(m_bodies, [body](const std::unique_ptr<Body>& b) { return b.get() == body; });

    // Its pairs end now, while the collider is still there to be named.
    std::vector<Pair> ended;
    // The pairs are copied out and erased before any callback runs, since a handler may remove
    // further colliders and change m_pairs itself. It also keeps a nested removal from ending the
    // same pair twice.
    std::erase_if(m_pairs, [&collider, &ended](const Pair& p) {
        if (p.a != &collider && p.b != &collider) return false;
        ended.push_back(p);
        return true;
    });
    // Raised before the callbacks, so that a Dispatch in progress stops trusting its stored
    // indices.
    if (!ended.empty()) ++m_pairsRevision;
    for (const Pair& p : ended) {
        // If the collider leaves during the first side's enter callback, the second side has not
        // heard of the pair and gets no exit either.
        if (p.enteredA) Deliver(Callback::Exit, *p.a, *p.b);
        if (p.enteredB) Deliver(Callback::Exit, *p.b, *p.a);
    }
}

void PhysicsWorld2D::RefreshBodyType(GameObject& object) {
    const bool kinematic = HasEnabledBody(object);
    // Goes through the whole list because one object may have several colliders. SetType keeps the
    // fixture; the pairs change only at the next step.
    for (const std::unique_ptr<Body>& body : m_bodies) {
        if (&body->collider->GetGameObject() != &object || body->kinematic == kinematic) continue;
        body->kinematic = kinematic;
        body->body->SetType(kinematic ? b2_kinematicBody : b2_staticBody);
    }
}

PhysicsWorld2D::Body* PhysicsWorld2D::FindBody(const BoxCollider2D& collider) const {
    auto it = std::lower_bound(m_bodies.begin(), m_bodies.end(), collider.CreationOrder(),
                               [](const std::unique_ptr<Body>& b, std::uint64_t order) { return b->order < order; });
    // The search finds the first body whose order is not lower; comparing the pointer then tells a
    // match from the next collider in line.
    return it != m_bodies.end() && (*it)->collider == &collider ? it->get() : nullptr;
}

void PhysicsWorld2D::SyncTransforms() {
    for (const std::unique_ptr<Body>& body : m_bodies) Place(*body);
}

void PhysicsWorld2D::Place(Body& body) {
    const BoxCollider2D& collider = *body.collider;
    const Transform& t = collider.GetTransform();
    const Vector2 position = t.Position().XY();
    const float rotation = t.Rotation();
    const Vector2 scale = t.LossyScale().XY();
    const Vector2 size = collider.Size();
    const Vector2 offset = collider.Offset();
    const bool trigger = collider.IsTrigger();

    // Size, scale and offset are built into the fixture's shape, so a change of any of them needs
    // a new fixture. Position and rotation belong to the body and need only SetTransform.
    const bool reshaped = !body.placed || scale != body.scale || size != body.size || offset != body.offset;
    const bool moved = !body.placed || position != body.position || rotation != body.rotation;
    body.scale = scale;
    body.size = size;
    body.offset = offset;
    body.position = position;
    body.rotation = rotation;
    body.placed = true;
    // The pose first: a fixture made afterwards computes its broad-phase box once.
    if (moved) body.body->SetTransform(ToMetres(position), Radians(rotation));
    if (reshaped) {
        // Set before the rebuild, which reads it for the new fixture's sensor flag.
        body.trigger = trigger;
        RebuildFixture(body);
    } else if (trigger != body.trigger) {
        body.trigger = trigger;
        // Without a fixture only the field is updated; the next rebuild picks it up.
        if (body.fixture) body.fixture->SetSensor(trigger);
    }
}

void PhysicsWorld2D::RebuildFixture(Body& body) {
    if (body.fixture) body.body->DestroyFixture(body.fixture);
    body.fixture = nullptr;
    const Vector2 half{std::fabs(body.size.x * body.scale.x) * 0.5f, std::fabs(body.size.y * body.scale.y) * 0.5f};
    // The size is checked for its sign before scaling, as the absolute values in half would hide a
    // negative side. Products that overflow to infinity or are NaN are refused here, before they
    // reach Box2D.
    const bool usable = body.size.x > 0.0f && body.size.y > 0.0f && half.x > 0.0f && half.y > 0.0f &&
                        std::isfinite(half.x) && std::isfinite(half.y) && std::isfinite(body.offset.x) &&
                        std::isfinite(body.offset.y);
    if (!usable) {
        // One warning for each spell without area: further unusable shapes stay quiet until a
        // usable one clears the flag.
        if (!body.warnedNoArea)
            Log::Warning("BoxCollider2D on " + body.collider->Name() + " has no area (size " + Text(body.size.x) +
                         " x " + Text(body.size.y) + ", scale " + Text(body.scale.x) + " x " + Text(body.scale.y) +
                         "); it touches nothing");
        body.warnedNoArea = true;
        return;
    }
    body.warnedNoArea = false;
    const b2Vec2 halfMetres = ToMetres(half);
    b2PolygonShape shape;
    // The offset keeps the sign of the scale, so a mirrored object has its box on the other side:
    // offset 20 at scale -1 puts the centre at -20. The rotation is 0 here because the body
    // carries it.
    shape.SetAsBox(halfMetres.x, halfMetres.y, ToMetres({body.offset.x * body.scale.x, body.offset.y * body.scale.y}),
                   0.0f);
    // No skin: nothing is simulated, and overlaps are to be exact at the box's edges.
    shape.m_radius = 0.0f;
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = body.trigger;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&body);
    body.fixture = body.body->CreateFixture(&def);
}

// ---------------------------------------------------------------- overlaps

std::vector<PhysicsWorld2D::Pair> PhysicsWorld2D::FindPairs() const {
    std::vector<Pair> pairs;
    std::vector<b2Fixture*> found;
    for (const std::unique_ptr<Body>& trigger : m_bodies) {
        // Only triggers start a query, so two plain colliders are never paired. A box without area
        // has no fixture and cannot be found from either side.
        if (!trigger->trigger || !trigger->fixture) continue;
        found.clear();
        FixtureQuery query(found);
        // Box2D's tree holds slightly enlarged boxes, so the result may include fixtures that do
        // not overlap, and it includes the trigger itself.
        m_world->QueryAABB(&query, trigger->fixture->GetAABB(0));
        for (b2Fixture* fixture : found) {
            const Body* other = reinterpret_cast<const Body*>(fixture->GetUserData().pointer);
            // Two static colliders make no pair, even when both are triggers.
            if (other == trigger.get() || (!trigger->kinematic && !other->kinematic)) continue;
            // Unturned boxes are their own broad-phase boxes; only turned ones need the
            // shape test.
            const bool overlap = trigger->rotation == 0.0f && other->rotation == 0.0f
                                     ? b2TestOverlap(trigger->fixture->GetAABB(0), fixture->GetAABB(0))
                                     : b2TestOverlap(trigger->fixture->GetShape(), 0, fixture->GetShape(), 0,
                                                     trigger->body->GetTransform(), other->body->GetTransform());
            if (!overlap) continue;
            // The lower order goes first, so a pair has one form whichever of its two colliders
            // found it, and the duplicates meet after sorting.
            const bool first = trigger->order < other->order;
            const Body& a = first ? *trigger : *other;
            const Body& b = first ? *other : *trigger;
            pairs.push_back({a.collider, b.collider, a.order, b.order});
        }
    }
    // Two triggers find each other twice.
    std::sort(pairs.begin(), pairs.end(),
              [](const Pair& p, const Pair& q) { return Before(p.orderA, p.orderB, q.orderA, q.orderB); });
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const Pair& p, const Pair& q) { return p.orderA == q.orderA && p.orderB == q.orderB; }),
                pairs.end());
    return pairs;
}

std::size_t PhysicsWorld2D::PairIndex(std::uint64_t orderA, std::uint64_t orderB) const {
    auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), orderA, [orderB](const Pair& p, std::uint64_t a) {
        return Before(p.orderA, p.orderB, a, orderB);
    });
    // lower_bound gives the first pair not before the wanted one, which may be another pair or the
    // end.
    if (it == m_pairs.end() || it->orderA != orderA || it->orderB != orderB) return m_pairs.size();
    return static_cast<std::size_t>(it - m_pairs.begin());
}

PhysicsWorld2D::Pair* PhysicsWorld2D::FindPair(std::uint64_t orderA, std::uint64_t orderB) {
    const std::size_t i = PairIndex(orderA, orderB);
    return i < m_pairs.size() ? &m_pairs[i] : nullptr;
}

bool PhysicsWorld2D::IsTouching(const BoxCollider2D& a, const BoxCollider2D& b) const {
    // Pairs are stored with the lower order first, so the arguments may come either way round.
    const std::uint64_t first = std::min(a.CreationOrder(), b.CreationOrder());
    const std::uint64_t second = std::max(a.CreationOrder(), b.CreationOrder());
    return PairIndex(first, second) < m_pairs.size();
}

void PhysicsWorld2D::Dispatch(const std::vector<Event>& events, std::uint64_t revision) {
    // The colliders' memory lasts the frame even if a callback destroys them; whether
    // their pair still stands is checked again before each call.
    auto standing = [this, revision](const Event& e) -> Pair* {
        // Until a collider leaves, the pairs are where the step put them.
        if (m_pairsRevision == revision) return &m_pairs[e.pair];
        // After a removal the remaining pairs have moved up, so the index may name another pair;
        // this searches by the two orders and gives null if the pair is gone.
        return FindPair(e.orderA, e.orderB);
    };
    for (const Event& e : events) {
        if (e.callback == Callback::Exit) {
            // An ended pair is no longer in m_pairs, so Remove cannot send its exit as well, and
            // no lookup is needed here.
            Deliver(Callback::Exit, *e.a, *e.b);
            Deliver(Callback::Exit, *e.b, *e.a);
            continue;
        }
        if (Pair* pair = standing(e)) {
            // Marked before the call: if the handler removes a collider, Remove must already see
            // that this side is owed an exit. The pointer may be stale once the handler has run,
            // so the second side looks the pair up again.
            pair->enteredA = true;
            Deliver(e.callback, *e.a, *e.b);
        }
        if (Pair* pair = standing(e)) {
            pair->enteredB = true;
            Deliver(e.callback, *e.b, *e.a);
        }
    }
}

void PhysicsWorld2D::Deliver(Callback callback, BoxCollider2D& receiver, BoxCollider2D& other) {
    GameObject& object = receiver.GetGameObject();
    if (!object.IsAlive()) return;
    // A snapshot, as handlers may add or destroy components (a destroyed one's memory
    // lasts the frame, so it can still be asked whether it is alive). It goes on top of
    // the scratch stack: a handler's own changes may deliver more callbacks meanwhile.
    const std::size_t from = m_receivers.size();
    for (const auto& c : object.Components()) m_receivers.push_back(c.get());
    const std::size_t to = m_receivers.size();
    // Goes by index because a nested Deliver may push onto m_receivers and reallocate it. Nested
    // calls cut it back to where they started, so the entries from from to to stay in place.
    for (std::size_t i = from; i < to; ++i) {
        Component* c = m_receivers[i];
        // Asked again for each component just before its call, since an earlier handler may have
        // disabled or destroyed it.
        if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
        auto* handler = dynamic_cast<ITrigger2DHandler*>(c);
        if (!handler) continue;
        switch (callback) {
            case Callback::Enter: handler->OnTriggerEnter2D(other); break;
            case Callback::Stay: handler->OnTriggerStay2D(other); break;
            case Callback::Exit: handler->OnTriggerExit2D(other); break;
        }
    }
    // Gives back only this call's part of the stack; the entries of an outer Deliver below it
    // remain.
    m_receivers.resize(from);
}

// ---------------------------------------------------------------- queries

std::vector<BoxCollider2D*> PhysicsWorld2D::OverlapPoint(Vector2 worldPoint) {
    // Places the bodies first, so a collider moved since the last step is hit where it is now. The
    // pairs are left as they were.
    SyncTransforms();
    const b2Vec2 point = ToMetres(worldPoint);
    std::vector<b2Fixture*> found;
    FixtureQuery query(found);
    b2AABB box;
    // A box of no size at the point; the broad phase returns the fixtures whose enlarged boxes
    // hold it.
    box.lowerBound = point;
    box.upperBound = point;
    m_world->QueryAABB(&query, box);
    std::vector<const Body*> hits;
    for (b2Fixture* fixture : found) {
        const Body* body = reinterpret_cast<const Body*>(fixture->GetUserData().pointer);
        // The exact test against the box as turned, which drops points that lie only in the
        // enlarged box or beyond a turned box's sides.
        if (!body->trigger && fixture->TestPoint(point)) hits.push_back(body);
    }
    std::sort(hits.begin(), hits.end(), [](const Body* a, const Body* b) { return a->order < b->order; });
    std::vector<BoxCollider2D*> out;
    out.reserve(hits.size());
    for (const Body* body : hits) out.push_back(body->collider);
    return out;
}

}  // namespace quodra
