#include "services/UIBouncingScale.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quodra {
namespace {

// Frames of 1/64 s, so that every instant below is exact: 32 frames are the 0.5 s idle
// wait, 16 frames each half of the 0.5 s bounce.
constexpr double kFrame = 1.0 / 64.0;

struct Sample {
    int frame;    // frames since the component was added
    float scale;  // expected uniform scale
};

struct BounceCase {
    const char* name;
    std::function<void(Button&)> before;           // before the component is added
    std::function<void(Button&, int)> eachFrame;    // before frame n runs
    std::vector<Sample> samples;
};

void PrintTo(const BounceCase& c, std::ostream* os) { *os << c.name; }

class BounceTest : public ::testing::TestWithParam<BounceCase> {};

TEST_P(BounceTest, ScaleOverTime) {
    const BounceCase& c = GetParam();
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("PlayButton");
    Button* button = object->AddComponent<Button>();
    if (c.before) c.before(*button);
    object->AddComponent<UIBouncingScale>();
    int frame = 0;
    for (const Sample& s : c.samples) {
        while (frame < s.frame) {
            if (c.eachFrame) c.eachFrame(*button, frame);
            runtime.Step(1, kFrame);
            ++frame;
        }
        const Vector3 scale = object->GetTransform().LocalScale();
        EXPECT_NEAR(scale.x, s.scale, 1e-5f) << "frame " << s.frame;
        EXPECT_NEAR(scale.y, s.scale, 1e-5f) << "frame " << s.frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    UIBouncingScaleTest, BounceTest,
    ::testing::Values(
        // Rest 0.5 s, grow to 1.1 in 0.25 s, back in 0.25 s, rest again.
        BounceCase{"Interactable",
                   {},
                   {},
                   {{0, 1.0f}, {16, 1.0f}, {32, 1.0f}, {40, 1.05f}, {48, 1.1f}, {56, 1.05f}, {64, 1.0f},
                    {80, 1.0f}, {96, 1.0f}, {104, 1.05f}, {112, 1.1f}, {128, 1.0f}}},
        // Found not interactable at the start: the first bounce is skipped even though
        // the button is back by the end of the rest; the next one runs.
        BounceCase{"InteractableAgainDuringTheRest",
                   [](Button& b) { b.SetInteractable(false); },
                   [](Button& b, int frame) {
                       if (frame == 16) b.SetInteractable(true);
                   },
                   {{40, 1.0f}, {48, 1.0f}, {64, 1.0f}, {72, 1.05f}, {80, 1.1f}, {88, 1.05f}, {96, 1.0f}}},
        // Becoming non-interactable mid-bounce does not cut that bounce short.
        BounceCase{"NotInteractableFromMidBounce",
                   {},
                   [](Button& b, int frame) {
                       if (frame == 40) b.SetInteractable(false);
                   },
                   {{48, 1.1f}, {64, 1.0f}, {104, 1.0f}, {112, 1.0f}, {128, 1.0f}, {200, 1.0f}}},
        BounceCase{"NeverInteractable",
                   [](Button& b) { b.SetInteractable(false); },
                   {},
                   {{40, 1.0f}, {48, 1.0f}, {104, 1.0f}, {112, 1.0f}, {300, 1.0f}}}),
    [](const ::testing::TestParamInfo<BounceCase>& info) { return std::string(info.param.name); });

TEST(UIBouncingScaleTest, BouncesAroundTheScaleItWasCreatedWith) {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("Icon");  // no button: it always bounces
    object->GetTransform().SetLocalScale({2.0f, 3.0f, 1.0f});
    auto* bouncer = object->AddComponent<UIBouncingScale>(1.5f, 1.0f, 0.25f);
    EXPECT_EQ(bouncer->StartScale(), (Vector3{2.0f, 3.0f, 1.0f}));
    runtime.Step(16 + 32, kFrame);  // rest 0.25 s, then the whole 0.5 s rise
    const Vector3 top = object->GetTransform().LocalScale();
    EXPECT_NEAR(top.x, 3.0f, 1e-5f);
    EXPECT_NEAR(top.y, 4.5f, 1e-5f);
    EXPECT_NEAR(top.z, 1.5f, 1e-5f);
    runtime.Step(32, kFrame);
    EXPECT_EQ(object->GetTransform().LocalScale(), (Vector3{2.0f, 3.0f, 1.0f}));
}

TEST(UIBouncingScaleTest, StopsWhileInactiveAndStartsAfreshWhenActiveAgain) {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("PlayButton");
    object->AddComponent<UIBouncingScale>();
    runtime.Step(40, kFrame);  // halfway up
    ASSERT_NEAR(object->GetTransform().LocalScale().x, 1.05f, 1e-5f);

    object->SetActive(false);
    runtime.Step(40, kFrame);
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 1.05f, 1e-5f);  // neither routine nor tween ran

    object->SetActive(true);
    EXPECT_EQ(object->GetTransform().LocalScale(), Vector3::One());  // a fresh rest begins
    runtime.Step(32, kFrame);
    EXPECT_EQ(object->GetTransform().LocalScale(), Vector3::One());
    runtime.Step(8, kFrame);
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 1.05f, 1e-5f);
}

}  // namespace
}  // namespace quodra
