/*
 * Brings the game up from its startup scene to the main one and checks what the main scene's
 * controller sets: screen sleep, touch, background, spinner and the opening screen. Each test
 * builds a MainScene, which runs frames until the controller exists and keeps the outcome in a
 * flag that the test asserts before anything else. From there the tests step the runtime and read
 * the controller and the current view through lookups that may give null.
 */
#include "startup/MainSceneController.h"

#include "platform/app/ScreenSleep.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/Texture.h"
#include "platform/ui/RawImage.h"
#include "scenes/MainScene.h"
#include "screens/Spinner.h"
#include "content/DataProvider.h"
#include "frame/UIManager.h"
#include "frame/UIView.h"
#include "platform/core/Log.h"
#include "startup/Broadcaster.h"
#include "startup/StartLevelRequest.h"
#include "startup/StartupTestSupport.h"
#include "storage/PrefsScope.h"
#include "support/StartupScene.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::RunUntil;

// Null until the main scene has brought its controller in, which is what the MainScene constructor
// polls for.
MainSceneController* MainController() { return FindObjectOfType<MainSceneController>(); }

// One whole run of the game up to the main scene. A failure is kept in loaded rather than asserted
// here, because gtest's fatal assertions cannot be used in a constructor.
struct MainScene {
    // level: "world/level" to play at the start, as --level asks; empty: the home screen.
    explicit MainScene(const std::string& level = {})
        : request(runtime, level) {
        // The members are already built at this point, but the date is set before this constructor
        // runs a frame.
        clock.Set(testing::LocalTime(2026, 12, 23, 9));
        // A startup scene that did not load skips the wait. The splash holds the main scene back
        // for four seconds, about 240 frames at 60 a second, so 600 leaves room for the loading
        // around it.
        loaded = startup.Loaded() && RunUntil(runtime, [] { return MainController() != nullptr; }, 600);
        // A component can wake in one frame and start in the next, so one more frame follows the
        // one in which the controller was found.
        runtime.Step();
    }
    struct Request {
        Request(testing::TestRuntime& runtime, const std::string& level) {
            // With an empty text no request is installed at all, which is how the home screen case
            // is made.
            if (!level.empty()) runtime->Install<StartLevelRequest>(StartLevelRequest::FromText(level));
        }
    };
    // The order of these members matters: the request needs the runtime, and it must be installed
    // before the startup scene is built. Destruction runs the other way, so the runtime goes last.
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    testing::ClockScope clock;
    Request request;
    testing::StartupScene startup{runtime};
    bool loaded = false;
};

// Null without a manager, so callers test the result before asking for its id.
const UIView* CurrentView() { return UIManager::Instance() ? UIManager::Instance()->CurrentView() : nullptr; }

TEST(MainSceneControllerTest, KeepsTheScreenAwakeWithOneFingerAndTheSeasonsBackground) {
    MainScene scene;
    ASSERT_TRUE(scene.loaded) << scene.startup.WhyNot();
    EXPECT_EQ(ScreenSleep::SleepTimeout(), ScreenSleep::NeverSleep);
    EXPECT_FALSE(Input::MultiTouchEnabled());
    // The season's picture comes in; it is drawn while nothing covers the screen (the home
    // screen's world picture does, once a world is centred).
    ASSERT_TRUE(RunUntil(scene.runtime, [] { return MainController()->m_background->GetTexture() != nullptr; }, 30));
    const std::shared_ptr<Texture>& background = MainController()->m_background->GetTexture();
    // One enabled picture on an active object is enough. A reference whose picture has gone counts
    // as not covering.
    const auto covered = [] {
        for (const Ref<RawImage>& picture : MainController()->m_coveringPictures)
            if (picture && picture->Enabled() && picture->GetGameObject().ActiveInHierarchy()) return true;
        return false;
    };
    // The condition never holds, so this is simply a wait of two frames, and its result is of no
    // interest.
    RunUntil(scene.runtime, [] { return false; }, 2);
    // Whether a world picture covers the screen by now is left open; the background has to be the
    // opposite of it either way.
    EXPECT_EQ(MainController()->m_background->Enabled(), !covered());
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
    // The spinner was hidden already, so its staying hidden is backed up here by the handler list:
    // disabling the controller must leave no subscriber behind.
    EXPECT_FALSE(Broadcaster::OnToggleLoaderRequested.HasSubscribers());
    controller.SetEnabled(true);
    Broadcaster::RequestToggleLoader(true);
    EXPECT_TRUE(spinner.ActiveSelf());
}

}  // namespace
}  // namespace quodra

namespace quodra {
namespace {

// The same start as in the other tests, but with a request installed, so the first view to settle
// is the game and not the menu.
TEST(MainSceneControllerTest, ALevelAskedForAtTheStartOpensOnTheGameScreen) {
    MainScene scene("farm/cow");
    ASSERT_TRUE(scene.loaded) << scene.startup.WhyNot();
    ASSERT_TRUE(RunUntil(scene.runtime, [] { return CurrentView() && CurrentView()->Id() == "game"; }, 300));
    // The home background steps aside for the stage's own backdrop.
    RunUntil(scene.runtime, [] { return false; }, 2);
    EXPECT_FALSE(MainController()->m_background->Enabled());
}

TEST(MainSceneControllerTest, AnUnknownLevelIsNamedInOneErrorAndTheHomeScreenOpens) {
    // The two names fail at different points: the first has a world that exists but no such level,
    // the second has no such world.
    for (const char* level : {"farm/unicorn", "moon/cow"}) {
        SCOPED_TRACE(level);
        LogCapture log;
        MainScene scene(level);
        ASSERT_TRUE(scene.loaded) << scene.startup.WhyNot();
        // An unknown world is looked for among the downloadable ones once their list has
        // come or failed to (offline here, after the download's retries).
        testing::RunUntilWithin(scene.runtime, [&] { return !log.Messages(LogLevel::Error).empty(); }, 30);
        // The wait above ends at the first error. Ten more frames give a second one the chance to
        // appear before the count is checked, and let the home screen open.
        RunUntil(scene.runtime, [] { return false; }, 10);
        ASSERT_NE(CurrentView(), nullptr);
        EXPECT_EQ(CurrentView()->Id(), "menu");
        const std::vector<std::string> errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(std::string("The level ") + level + " cannot be played"), std::string::npos)
            << errors[0];
        // Nothing of the world is held for a level that is not there.
        EXPECT_EQ(DataProvider::Instance()->HeldAssets(), 0u);
    }
}

}  // namespace
}  // namespace quodra
