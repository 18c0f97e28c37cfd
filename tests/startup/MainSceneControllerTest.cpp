#include "startup/MainSceneController.h"

#include "platform/app/ScreenSleep.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/Texture.h"
#include "platform/ui/RawImage.h"
#include "scenes/MainScene.h"
#include "screens/Spinner.h"
#include "startup/Broadcaster.h"
#include "startup/StartupTestSupport.h"
#include "storage/PrefsScope.h"
#include "support/StartupScene.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::RunUntil;

MainSceneController* MainController() { return FindObjectOfType<MainSceneController>(); }

struct MainScene {
    MainScene() {
        clock.Set(testing::LocalTime(2026, 12, 23, 9));
        loaded = startup.Loaded() && RunUntil(runtime, [] { return MainController() != nullptr; }, 600);
        runtime.Step();
    }
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    testing::ClockScope clock;
    testing::StartupScene startup{runtime};
    bool loaded = false;
};

TEST(MainSceneControllerTest, KeepsTheScreenAwakeWithOneFingerAndTheSeasonsBackground) {
    MainScene scene;
    ASSERT_TRUE(scene.loaded) << scene.startup.WhyNot();
    EXPECT_EQ(ScreenSleep::SleepTimeout(), ScreenSleep::NeverSleep);
    EXPECT_FALSE(Input::MultiTouchEnabled());
    ASSERT_TRUE(RunUntil(scene.runtime, [] { return MainController()->m_background->Enabled(); }, 30));
    const std::shared_ptr<Texture>& background = MainController()->m_background->GetTexture();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Width(), 2048);
    EXPECT_EQ(MainController()->m_background->Fit(), ImageFit::Cover);
}

TEST(MainSceneControllerTest, TheSpinnerAnswersTheBroadcasterOnlyWhileTheControllerIsActive) {
    MainScene scene;
    ASSERT_TRUE(scene.loaded) << scene.startup.WhyNot();
    MainSceneController& controller = *MainController();
    GameObject& spinner = controller.m_loader->GetGameObject();
    EXPECT_FALSE(spinner.ActiveSelf());
    Broadcaster::RequestToggleLoader(true);
    EXPECT_TRUE(spinner.ActiveSelf());
    Broadcaster::RequestToggleLoader(false);
    EXPECT_FALSE(spinner.ActiveSelf());

    controller.SetEnabled(false);
    Broadcaster::RequestToggleLoader(true);
    EXPECT_FALSE(spinner.ActiveSelf());
    EXPECT_FALSE(Broadcaster::OnToggleLoaderRequested.HasSubscribers());
    controller.SetEnabled(true);
    Broadcaster::RequestToggleLoader(true);
    EXPECT_TRUE(spinner.ActiveSelf());
}

}  // namespace
}  // namespace quodra
