/*
 * Drives the lifecycle component through the app's pause and resume events and checks what comes
 * out: stored preferences and calls to the analytics engines. The component listens only while it
 * is enabled and alive, and it moves its object out of the loaded scene so that it keeps listening
 * across scene loads.
 */
#include "startup/AppLifecycle.h"

#include "analytics/Analytics.h"
#include "analytics/JournalEngine.h"
#include "platform/app/AppEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "startup/StartupTestSupport.h"
#include "startup/StringExtensions.h"
#include "storage/PrefsScope.h"
#include "storage/SaveManager.h"
#include "support/StartupScene.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::LocalTime;

TEST(AppLifecycleTest, ItsObjectSurvivesSceneLoadsFromCreation) {
    testing::TestRuntime runtime;
    runtime->RegisterScene("A", [] { GameObject::Create("Lifecycle")->AddComponent<AppLifecycle>(); });
    runtime->RegisterScene("B", [] {});
    runtime->LoadScene("A");
    AppLifecycle* lifecycle = FindObjectOfType<AppLifecycle>();
    ASSERT_NE(lifecycle, nullptr);
    // No frame has run since the load, so the move to the persistent scene happened as the
    // component was added.
    EXPECT_EQ(&lifecycle->GetGameObject().GetScene(), &runtime->PersistentScene());
    runtime->LoadScene("B");
    runtime.Step();
    EXPECT_EQ(FindObjectOfType<AppLifecycle>(), lifecycle);
}

TEST(AppLifecycleTest, PauseStoresTheMomentAndResumeCountsTheLaunch) {
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    testing::ClockScope clock;
    const SystemClock::TimePoint now = LocalTime(2026, 12, 23, 12);
    clock.Set(now);
    GameObject::Create("Lifecycle")->AddComponent<AppLifecycle>();

    AppEvents::NotifyPaused();
    EXPECT_EQ(PlayerPrefs::GetInt("app.pause.last.timestamp"),
              static_cast<int>(std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count()));
    // A pause stores only its own moment; counting days is left to the resume.
    EXPECT_FALSE(PlayerPrefs::HasKey("app.launch.days"));

    clock.Set(LocalTime(2026, 12, 24, 12));
    AppEvents::NotifyResumed();
    // One, although a day has passed since the pause: no launch had been recorded before this
    // resume, so the count begins here.
    EXPECT_EQ(PlayerPrefs::GetInt("app.launch.days"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("app.launch.last.date"),
              StringExtensions::FromDate(std::chrono::floor<DateTicks>(LocalTime(2026, 12, 24, 12))));
}

TEST(AppLifecycleTest, AResumeReachesTheAnalyticsEnginesOnce) {
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    testing::ClockScope clock;
    clock.Set(LocalTime(2026, 12, 23, 12));
    Analytics::ResetForTests();
    std::vector<std::string> journal;
    Analytics::Setup(Consent::Unknown, {std::make_shared<testing::JournalEngine>("Engine", journal)}, {});
    GameObject::Create("Lifecycle")->AddComponent<AppLifecycle>();
    // Drops whatever the setup wrote, so that only the pause and the resume are judged.
    journal.clear();

    AppEvents::NotifyPaused();
    AppEvents::NotifyResumed();
    // The exact match also shows that the pause adds no entry of its own.
    EXPECT_EQ(journal, std::vector<std::string>{"Engine: OnResume"});
    // Analytics is reached through static calls, so this setup would otherwise carry over into
    // later tests.
    Analytics::ResetForTests();
}

TEST(AppLifecycleTest, ADisabledOrDestroyedLifecycleHearsNothing) {
    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    GameObject* object = GameObject::Create("Lifecycle");
    AppLifecycle* lifecycle = object->AddComponent<AppLifecycle>();
    lifecycle->SetEnabled(false);
    AppEvents::NotifyPaused();
    AppEvents::NotifyResumed();
    EXPECT_TRUE(PlayerPrefs::Store().Keys().empty());

    // Enabled again first, so that the silence below comes from the destruction and not from the
    // earlier disabling.
    lifecycle->SetEnabled(true);
    DestroyImmediate(object);
    runtime.Step();
    AppEvents::NotifyPaused();
    AppEvents::NotifyResumed();
    EXPECT_TRUE(PlayerPrefs::Store().Keys().empty());
}

}  // namespace
}  // namespace quodra
