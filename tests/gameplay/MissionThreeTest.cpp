#include "gameplay/MissionThree.h"

#include "platform/anim/AnimTestSupport.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quodra {
namespace {

using nlohmann::json;

// An animation of the arm lasting `seconds`.
json Wave(const std::string& name, double seconds) {
    return {{"name", name},
            {"bones", {{"arm", {{"rotate", {{{"time", 0}, {"angle", 0}}, {{"time", seconds}, {"angle", 0}}}}}}}}};
}

struct Stage {
    Stage() {
        GameObject* object = GameObject::Create("MissionThree");
        three = object->AddComponent<MissionThree>();
        three->m_imageBack = GameObject::Create("imageBack", &object->GetTransform())->AddComponent<SpriteRenderer>();
        figure = testing::MakeSkeleton(testing::ArmSkeleton({Wave("Celebrate", 1.0)}), {}, "figure");
    }
    void Frames(int count) { runtime.Step(count, 1.0 / 60.0); }
    SkeletonAnimation* Environment() const {
        return three->Background() ? three->Background()->GetComponent<SkeletonAnimation>() : nullptr;
    }

    testing::TestRuntime runtime;
    MissionThree* three = nullptr;
    std::shared_ptr<const AnimationTemplate> figure;
};

// The environment reacts to a tap with its animations at positions 1 and 2 once it is back
// on "Idle"; one without "Idle" or without two reactions stays as it is.
TEST(MissionThreeTest, TheEnvironmentReactsOnlyWhenItHasIdleAndTwoReactions) {
    struct Case {
        const char* what;
        std::vector<json> animations;
        bool reacts;
        bool warned;
    };
    const Case cases[] = {
        {"Idle and two reactions", {Wave("Idle", 1.0), Wave("Hop", 0.5), Wave("Spin", 0.5)}, true, false},
        {"Idle and one reaction", {Wave("Idle", 1.0), Wave("Hop", 0.5)}, false, true},
        {"Idle alone", {Wave("Idle", 1.0)}, false, true},
        // Told by the skeleton itself when the environment starts on "Idle".
        {"three but no Idle", {Wave("Rest", 1.0), Wave("Hop", 0.5), Wave("Spin", 0.5)}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        LogCapture log;
        stage.three->UseAnimations(stage.figure, testing::MakeSkeleton(testing::ArmSkeleton(c.animations)));
        // The first finale only brings the environment in.
        stage.three->PlaySkeletonEndAnimation();
        ASSERT_NE(stage.three->Foreground(), nullptr);
        SkeletonAnimation* environment = stage.Environment();
        ASSERT_NE(environment, nullptr);
        stage.Frames(2);
        const std::string before = environment->LastAnimation();
        stage.three->PlaySkeletonEndAnimation();
        stage.Frames(2);
        if (c.reacts) {
            EXPECT_TRUE(environment->LastAnimation() == "Hop" || environment->LastAnimation() == "Spin")
                << environment->LastAnimation();
            stage.Frames(62);  // Idle's length: then Idle again, without end
            EXPECT_EQ(environment->LastAnimation(), MissionThree::kIdle);
            EXPECT_TRUE(environment->IsPlaying());
        } else {
            EXPECT_EQ(environment->LastAnimation(), before);
        }
        EXPECT_EQ(!log.Messages(LogLevel::Warning).empty(), c.warned);
    }
}

// A world without an environment animation: the figure plays alone, and again on a later
// finale once it has finished.
TEST(MissionThreeTest, WithoutAnEnvironmentTheFigurePlaysAlone) {
    Stage stage;
    stage.three->UseAnimations(stage.figure, nullptr);
    stage.three->PlaySkeletonEndAnimation();
    ASSERT_NE(stage.three->Foreground(), nullptr);
    EXPECT_EQ(stage.three->Background(), nullptr);
    auto* figure = stage.three->Foreground()->GetComponent<SkeletonAnimation>();
    stage.Frames(70);  // its one second is over
    ASSERT_FALSE(figure->IsPlaying());
    stage.three->PlaySkeletonEndAnimation();
    EXPECT_TRUE(figure->IsPlaying());
    EXPECT_EQ(figure->LastAnimation(), "Celebrate");
    EXPECT_EQ(stage.three->Background(), nullptr);
}

// A reset while the environment reacts takes it away; the reaction's wait then ends on
// nothing, and a later finale starts from a fresh environment.
TEST(MissionThreeTest, AResetDuringAReactionLeavesNothingBehind) {
    Stage stage;
    stage.three->UseAnimations(stage.figure, testing::MakeSkeleton(testing::ArmSkeleton(
                                                  {Wave("Idle", 1.0), Wave("Hop", 0.5), Wave("Spin", 0.5)})));
    stage.three->PlaySkeletonEndAnimation();
    stage.Frames(2);
    stage.three->PlaySkeletonEndAnimation();  // the reaction starts, then waits for Idle's length
    stage.Frames(2);
    stage.three->Reset();
    EXPECT_EQ(stage.three->Foreground(), nullptr);
    EXPECT_EQ(stage.three->Background(), nullptr);
    stage.Frames(90);
    EXPECT_TRUE(stage.runtime->FindObjectsOfType<SkeletonAnimation>().empty());
}

}  // namespace
}  // namespace quodra
