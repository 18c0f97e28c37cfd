#include "platform/physics/Rigidbody2D.h"

#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::Journal;
using testing::PhysicsScene;

// A trigger and a plain box, overlapping, neither with a body yet.
struct StaticPair : PhysicsScene {
    BoxCollider2D* trigger = nullptr;
    BoxCollider2D* box = nullptr;
    StaticPair() {
        trigger = Box("Trigger", {0, 0}, {100, 100});
        trigger->SetTrigger(true);
        box = Box("Box", {30, 0}, {100, 100});
        Log(trigger);
        Log(box);
    }
};

TEST(Rigidbody2DTest, ABodyAddedLaterStartsThePairAndItsRemovalEndsIt) {
    StaticPair s;
    s.Step();
    EXPECT_EQ(s.Take(), Journal{});

    Rigidbody2D* body = s.box->GetGameObject().AddComponent<Rigidbody2D>();
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Trigger.enter Box", "Box.enter Trigger"}));

    body->SetEnabled(false);
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Trigger.exit Box", "Box.exit Trigger"}));

    body->SetEnabled(true);
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Trigger.enter Box", "Box.enter Trigger"}));

    // A body added before its collider counts from the collider's first step.
    GameObject* late = GameObject::Create("Late");
    late->AddComponent<Rigidbody2D>();
    late->AddComponent<BoxCollider2D>()->SetSize({10, 10});
    s.Log(late->GetComponent<BoxCollider2D>());
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Trigger.stay Box", "Box.stay Trigger", "Trigger.enter Late", "Late.enter Trigger"}));
}

TEST(Rigidbody2DTest, AKinematicBodyFollowsItsTransformBetweenSteps) {
    PhysicsScene s;
    BoxCollider2D* spot = s.Spot("Spot", {500, 0}, {100, 100});
    BoxCollider2D* piece = s.Box("Piece", {0, 0}, {100, 100});
    s.Step();
    EXPECT_FALSE(s.world.IsTouching(*spot, *piece));
    spot->GetTransform().SetPosition({60, 60});
    s.Step();
    EXPECT_TRUE(s.world.IsTouching(*spot, *piece));
    // Turned, its edge facing the piece's corner (50, 50) is the line x + y = 2c - 70.7
    // for a centre (c, c): it misses the corner from (90, 90), reaches it from (85, 85).
    spot->GetTransform().SetRotation(45.0f);
    spot->GetTransform().SetPosition({90, 90});
    s.Step();
    EXPECT_FALSE(s.world.IsTouching(*spot, *piece));
    spot->GetTransform().SetPosition({85, 85});
    s.Step();
    EXPECT_TRUE(s.world.IsTouching(*spot, *piece));
}

}  // namespace
}  // namespace quodra
