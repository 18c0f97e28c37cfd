/*
 * Checks a hint that fades in and out by driving the alpha of a CanvasGroup on its own object.
 * Show activates the object and fades in, Hide fades out and then deactivates it, and a Show
 * during a Hide must win. The tests step a fixed number of frames and read the alpha at the middle
 * and the end of a fade.
 */
#include "services/InstructionSign.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

// Frames of 1/64 s: 16 of them are the 0.25 s fade, 8 its middle.
constexpr double kFrame = 1.0 / 64.0;

// Member order matters: the runtime comes before the objects, and the sign before the group,
// because adding the sign is what puts the CanvasGroup there for GetComponent to find.
struct SignRig {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("Hint");
    InstructionSign* sign = object->AddComponent<InstructionSign>();
    CanvasGroup* group = object->GetComponent<CanvasGroup>();
    void Step(int frames) { runtime.Step(frames, kFrame); }
};

TEST(InstructionSignTest, StartsTransparentThroughOneCanvasGroup) {
    SignRig rig;
    ASSERT_NE(rig.group, nullptr);
    EXPECT_EQ(rig.group->Alpha(), 0.0f);
    EXPECT_EQ(rig.object->GetComponents<CanvasGroup>().size(), 1u);
}

TEST(InstructionSignTest, UsesTheCanvasGroupAlreadyOnTheObject) {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("Hint");
    CanvasGroup* own = object->AddComponent<CanvasGroup>();
    object->AddComponent<InstructionSign>();
    EXPECT_EQ(object->GetComponents<CanvasGroup>().size(), 1u);
    EXPECT_EQ(own->Alpha(), 0.0f);
}

TEST(InstructionSignTest, ShowFadesInWithAnOutCubicCurve) {
    SignRig rig;
    // Switched off first, so that Show has to activate the object itself.
    rig.object->SetActive(false);
    rig.sign->Show();
    EXPECT_TRUE(rig.object->ActiveSelf());
    rig.Step(8);
    EXPECT_NEAR(rig.group->Alpha(), 1.0f - 0.5f * 0.5f * 0.5f, 1e-5f);  // OutCubic at half time
    rig.Step(8);
    EXPECT_EQ(rig.group->Alpha(), 1.0f);
}

TEST(InstructionSignTest, HideFadesOutWithAnInCubicCurveThenDeactivates) {
    SignRig rig;
    rig.sign->Show();
    rig.Step(16);
    rig.sign->Hide();
    rig.Step(8);
    EXPECT_NEAR(rig.group->Alpha(), 1.0f - 0.5f * 0.5f * 0.5f, 1e-5f);  // InCubic at half time
    EXPECT_TRUE(rig.object->ActiveSelf());
    rig.Step(8);
    EXPECT_EQ(rig.group->Alpha(), 0.0f);
    EXPECT_FALSE(rig.object->ActiveSelf());
}

TEST(InstructionSignTest, ShowDuringHideCancelsTheDeactivation) {
    SignRig rig;
    rig.sign->Show();
    rig.Step(16);
    rig.sign->Hide();
    rig.Step(8);
    rig.sign->Show();
    // 40 frames are 0.625 s, longer than the rest of the hide and a whole fade in together, so a
    // deactivation still pending would have happened by now.
    rig.Step(40);
    EXPECT_TRUE(rig.object->ActiveSelf());
    EXPECT_EQ(rig.group->Alpha(), 1.0f);
}

TEST(InstructionSignTest, TheFadeTimeIsConfigurable) {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("Hint");
    auto* sign = object->AddComponent<InstructionSign>(0.5f);
    auto* group = object->GetComponent<CanvasGroup>();
    sign->Show();
    // 16 frames are 0.25 s, half of the 0.5 s given, so the curve stands at 1 - 0.5^3 = 0.875.
    // With the default time the fade would already be complete.
    runtime.Step(16, kFrame);
    EXPECT_NEAR(group->Alpha(), 0.875f, 1e-5f);
    runtime.Step(16, kFrame);
    EXPECT_EQ(group->Alpha(), 1.0f);
}

}  // namespace
}  // namespace quodra
