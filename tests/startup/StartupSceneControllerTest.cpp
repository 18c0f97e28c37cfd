#include "startup/StartupSceneController.h"

#include "content/ContentIds.h"
#include "content/DataProvider.h"
#include "frame/GameManager.h"
#include "frame/StateManager.h"
#include "frame/UIManager.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoadOperation.h"
#include "platform/render/Texture.h"
#include "platform/ui/RawImage.h"
#include "scenes/GameScenes.h"
#include "scenes/MainScene.h"
#include "startup/StartupSeasonManager.h"
#include "startup/StartupTestSupport.h"
#include "storage/PrefsScope.h"
#include "storage/SaveManager.h"
#include "support/StartupScene.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

using testing::LocalTime;
using testing::RunUntil;

StartupSceneController* Splash() { return FindObjectOfType<StartupSceneController>(); }

bool MainSceneIsActive(testing::TestRuntime& runtime) {
    return runtime->ActiveScene() && runtime->ActiveScene()->Name() == scenes::kMain;
}

bool HasPicture(const Ref<GameObject>& place) {
    if (!place || !place->ActiveInHierarchy()) return false;
    const auto* image = place->GetComponent<RawImage>();
    return image && image->GetTexture() != nullptr;
}

TEST(StartupSceneControllerTest, TheSplashWearsTheDaysThemeWithOrWithoutScenery) {
    struct Case {
        int month, day;
        bool scenery;
    };
    // Winter and autumn have scenery; summer and the everyday look do not.
    for (const Case& c : {Case{12, 23, true}, Case{10, 1, true}, Case{7, 10, false}, Case{11, 25, false}}) {
        SCOPED_TRACE(std::to_string(c.day) + "/" + std::to_string(c.month));
        testing::TestRuntime runtime;
        testing::PrefsScope prefs;
        testing::ClockScope clock;
        clock.Set(LocalTime(2026, c.month, c.day, 9));
        LogCapture log;
        testing::StartupScene scene(runtime);
        ASSERT_TRUE(scene.Loaded()) << scene.WhyNot();
        ASSERT_TRUE(RunUntil(runtime, [] { return Splash() && Splash()->SplashShown(); }, 60));
        StartupSceneController& controller = *Splash();
        EXPECT_TRUE(HasPicture(controller.m_logo));
        EXPECT_EQ(HasPicture(controller.m_scenery), c.scenery);
        ASSERT_TRUE(controller.m_background && controller.m_background->Enabled());
        ASSERT_NE(controller.m_background->GetTexture(), nullptr);
        EXPECT_EQ(controller.m_background->GetTexture()->Width(), 2048);
        EXPECT_FALSE(controller.m_fallbackTitle->ActiveInHierarchy());
        // The mascot greets first, then stays on its idle loop.
        auto* mascot = controller.m_mascot->GetComponent<SkeletonAnimation>();
        ASSERT_TRUE(controller.m_mascot->ActiveInHierarchy());
        EXPECT_EQ(mascot->LastAnimation(), "Hello");
        EXPECT_TRUE(mascot->IsPlaying());
        mascot->Advance(2.0f * mascot->Duration("Hello") + 0.01f);
        EXPECT_EQ(mascot->LastAnimation(), "Idle");
        mascot->Advance(30.0f);
        EXPECT_TRUE(mascot->IsPlaying());
        EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
    }
}

// The provider finishes in a few frames; the main scene still waits four seconds of real
// time from the start of its load, whatever the game's time scale.
TEST(StartupSceneControllerTest, MainTakesOverFourRealSecondsAfterItsLoadStarts) {
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    testing::ClockScope clock;
    clock.Set(LocalTime(2026, 12, 23, 9));
    LogCapture log;
    testing::StartupScene scene(runtime);
    ASSERT_TRUE(scene.Loaded()) << scene.WhyNot();
    ASSERT_TRUE(RunUntil(runtime, [] { return Splash() && Splash()->SceneLoad(); }, 120));
    runtime->SetTimeScale(0.25);
    const double loadStarted = runtime->Clock().realTime;
    EXPECT_TRUE(Splash()->InitStackReady());
    EXPECT_FALSE(Splash()->SceneLoadReady());
    // The launch was counted after the save manager's version check.
    EXPECT_EQ(PlayerPrefs::GetInt("app.launch.days"), 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("app.install.version"));

    ASSERT_TRUE(RunUntil(runtime, [&] { return MainSceneIsActive(runtime); }, 600));
    const double waited = runtime->Clock().realTime - loadStarted;
    EXPECT_GE(waited, 4.0 - 1e-9);
    EXPECT_LT(waited, 4.0 + 3.0 / 60.0);
    // The startup scene went; what it marked to persist stayed.
    EXPECT_EQ(Splash(), nullptr);
    EXPECT_NE(SaveManager::Instance(), nullptr);
    EXPECT_NE(StartupSeasonManager::Instance(), nullptr);
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

// Pictures decoded before the first frame dress the splash in it; the services still wake
// only after it, and the stack and the provider wait for them.
TEST(StartupSceneControllerTest, ASplashDressedInItsFirstFrameStillStartsTheServicesInOrder) {
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    LogCapture log;
    testing::StartupScene scene(runtime, /*prefetched=*/true);
    ASSERT_TRUE(scene.Loaded()) << scene.WhyNot();
    RunUntil(runtime, [] { return false; }, 1);
    ASSERT_NE(Splash(), nullptr);
    EXPECT_TRUE(HasPicture(Splash()->m_logo));  // dressed in the first frame
    ASSERT_TRUE(RunUntil(runtime, [&] { return MainSceneIsActive(runtime); }, 600));
    EXPECT_TRUE(DataProvider::Instance()->Initialized());
    EXPECT_EQ(PlayerPrefs::GetInt("app.launch.days"), 1);
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

// A startup scene of the test's own around the real controller and the real "Main" scene:
// the services wake when the test says so; the content provider is awake from the start.
struct HeldServicesScene {
    explicit HeldServicesScene(testing::TestRuntime& runtime) {
        scenes::InstallContent(*runtime, QUODRA_TEST_ASSETS_DIR, cache.Path(), "http://127.0.0.1:9");
        scenes::RegisterAll(*runtime);
        runtime->RegisterScene("Held", [this] {
            services = Ref<GameObject>(GameObject::Create("Services"));
            services->AddComponent<SaveManager>()->m_persistAcrossScene = true;
            services->SetActive(false);
            auto* provider = GameObject::Create("Content")->AddComponent<DataProvider>();
            provider->m_embedWorldsRef = ContentRef<WorldCollection>(std::string(ContentIds::kEmbeddedWorlds));
            provider->m_remoteWorldsRef = ContentRef<WorldCollection>(std::string(ContentIds::kRemoteWorlds));
            auto* controller = GameObject::Create("Controller")->AddComponent<StartupSceneController>();
            controller->m_services = services;
            title = Ref<GameObject>(GameObject::Create("Title"));
            controller->m_fallbackTitle = title;
        });
        runtime->LoadScene("Held");
    }
    testing::TempDir cache;
    Ref<GameObject> services;
    Ref<GameObject> title;
};

TEST(StartupSceneControllerTest, AStackThatFinishesAfterTheWaitActivatesMainTheMomentItIsReady) {
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    LogCapture log;
    HeldServicesScene scene(runtime);
    // No theme: the splash keeps its everyday look (the game's name), with a warning, and
    // goes on.
    ASSERT_TRUE(RunUntil(runtime, [] { return Splash() && Splash()->SplashShown(); }, 60));
    EXPECT_TRUE(scene.title->ActiveInHierarchy());
    // The provider and the scene load go on while the stack waits for the services.
    ASSERT_TRUE(RunUntil(runtime, [] { return Splash()->SceneLoad() != nullptr; }, 120));
    RunUntil(runtime, [] { return false; }, 6 * 60);
    ASSERT_NE(Splash(), nullptr);
    EXPECT_TRUE(Splash()->SceneLoadReady());
    EXPECT_FALSE(Splash()->InitStackReady());
    EXPECT_FALSE(MainSceneIsActive(runtime));
    EXPECT_FALSE(log.Messages(LogLevel::Warning).empty());

    scene.services->SetActive(true);
    int frames = 0;
    ASSERT_TRUE(RunUntil(runtime, [&] { return ++frames, MainSceneIsActive(runtime); }, 10));
    // Two frames for the save manager to start and the stack to run to its end, one for
    // the switch.
    EXPECT_LE(frames, 4);
    EXPECT_EQ(PlayerPrefs::GetInt("app.launch.days"), 1);
}

TEST(StartupSceneControllerTest, AProviderThatReportsTwiceLoadsMainOnce) {
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    testing::StartupScene scene(runtime);
    ASSERT_TRUE(scene.Loaded()) << scene.WhyNot();
    ASSERT_TRUE(RunUntil(runtime, [] { return Splash() && Splash()->SceneLoad(); }, 120));
    const std::shared_ptr<SceneLoadOperation> first = Splash()->SceneLoad();
    Splash()->ContentProviderReady();
    Splash()->ContentProviderReady();
    EXPECT_EQ(Splash()->SceneLoad(), first);
    ASSERT_TRUE(RunUntil(runtime, [&] { return MainSceneIsActive(runtime); }, 600));
    int mains = 0;
    for (const Scene* loaded : runtime->LoadedScenes()) mains += loaded->Name() == scenes::kMain ? 1 : 0;
    EXPECT_EQ(mains, 1);
    EXPECT_EQ(runtime->FindObjectsOfType<UIManager>().size(), 1u);
}

TEST(StartupSceneControllerTest, TheMainSceneHoldsTheGameServicesAndEntersMenu) {
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    testing::StartupScene scene(runtime);
    ASSERT_TRUE(scene.Loaded()) << scene.WhyNot();
    ASSERT_TRUE(RunUntil(runtime, [&] { return MainSceneIsActive(runtime); }, 600));
    runtime.Step();
    ASSERT_NE(StateManager::Instance(), nullptr);
    ASSERT_NE(GameManager::Instance(), nullptr);
    ASSERT_NE(UIManager::Instance(), nullptr);
    EXPECT_EQ(StateManager::Instance()->CurrentState(), "menu");
}

}  // namespace
}  // namespace quodra
