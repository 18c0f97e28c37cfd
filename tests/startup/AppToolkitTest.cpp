/*
 * Checks the app-wide helpers for launch days, install data, pause time, screen dimming and
 * touches on the UI. The tracking helpers read a clock that the test sets and keep their results
 * in preferences, so most tests set a time, call a helper and compare what was stored. The touch
 * tests need a running runtime instead, because input counts only after a frame has handled it.
 */
#include "startup/AppToolkit.h"

#include "platform/app/AppInfo.h"
#include "platform/app/ScreenSleep.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "startup/StartupTestSupport.h"
#include "startup/StringExtensions.h"
#include "storage/PrefsScope.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quodra {
namespace {

using testing::LocalTime;
using Value = PreferenceStore::Value;

// Builds the text form in which dates are stored, with the same conversion and precision, so that
// the tests can compare strings directly.
std::string DateText(SystemClock::TimePoint time) {
    return StringExtensions::FromDate(std::chrono::floor<DateTicks>(time));
}

class AppToolkitTest : public ::testing::Test {
protected:
    // The clock must be set before the tracking call, which takes the current moment from it.
    void LaunchAt(SystemClock::TimePoint now) {
        clock.Set(now);
        AppToolkit::TrackAppLaunch();
    }

    // Backed by a file, so that OnDisk can tell a value that was saved from one that was only set
    // in memory.
    testing::PrefsScope prefs{testing::PrefsScope::Kind::File};
    testing::ClockScope clock;
};

TEST_F(AppToolkitTest, TheFirstLaunchRecordsTheInstallAndDayOne) {
    const SystemClock::TimePoint now = LocalTime(2026, 12, 23, 9, 30);
    LogCapture log;
    LaunchAt(now);
    EXPECT_EQ(prefs.OnDisk("app.launch.days"), Value(1));
    EXPECT_EQ(prefs.OnDisk("app.launch.last.date"), Value(DateText(now)));
    EXPECT_EQ(prefs.OnDisk("app.install.version"), Value(std::string(AppInfo::Version())));
    EXPECT_EQ(prefs.OnDisk("app.install.date"), Value(DateText(now)));
    EXPECT_EQ(AppToolkit::GetLaunchDays(), 1);
    EXPECT_EQ(AppToolkit::GetInstallVersion(), std::string(AppInfo::Version()));
    // An exact list: the version is logged once per launch, not once for writing it and once for
    // reading it.
    EXPECT_EQ(log.Messages(LogLevel::Info),
              std::vector<std::string>{"[KP] Installed version: " + std::string(AppInfo::Version())});
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
}

TEST_F(AppToolkitTest, ASecondLaunchOnTheSameDayWritesNothing) {
    // 00:05 and 23:55 are almost 24 hours apart yet share a date, so the calendar day decides, not
    // the time elapsed.
    const SystemClock::TimePoint morning = LocalTime(2026, 12, 23, 0, 5);
    LaunchAt(morning);
    PlayerPrefs::SetInt("app.launch.days", 5);  // a count that a write would change
    PlayerPrefs::Save();
    LaunchAt(LocalTime(2026, 12, 23, 23, 55));
    EXPECT_EQ(prefs.OnDisk("app.launch.days"), Value(5));
    EXPECT_EQ(prefs.OnDisk("app.launch.last.date"), Value(DateText(morning)));
    EXPECT_EQ(prefs.OnDisk("app.install.date"), Value(DateText(morning)));
}

TEST_F(AppToolkitTest, ALaunchOnAnyOtherDayCountsOneMoreDay) {
    struct Case {
        const char* name;
        SystemClock::TimePoint next;
    };
    // The gap does not matter: 12 hours and a minute over midnight, a month, and a day backwards
    // each add exactly one. The count is of days with a launch, not of days since the install.
    const Case cases[] = {
        {"the next day", LocalTime(2026, 12, 24, 0, 1)},
        {"a month later", LocalTime(2027, 1, 23, 12)},
        {"the clock set back a day", LocalTime(2026, 12, 22, 12)},
    };
    for (const Case& c : cases) {
        // Hides the fixture's preferences for one case, so each case begins with no install and no
        // count. The checks below read through PlayerPrefs for that reason.
        testing::PrefsScope fresh;
        const SystemClock::TimePoint first = LocalTime(2026, 12, 23, 12);
        LaunchAt(first);
        LaunchAt(c.next);
        EXPECT_EQ(AppToolkit::GetLaunchDays(), 2) << c.name;
        EXPECT_EQ(PlayerPrefs::GetString("app.launch.last.date"), DateText(c.next)) << c.name;
        EXPECT_EQ(PlayerPrefs::GetString("app.install.date"), DateText(first)) << c.name;  // installed once
    }
}

TEST_F(AppToolkitTest, AnUnreadableLastDateStartsTheCountAgain) {
    // Dates are stored as the text of a 64-bit integer, so this one cannot be parsed. It is
    // treated as no date at all: the count of 9 is dropped and this launch becomes day 1.
    PlayerPrefs::SetString("app.launch.last.date", "yesterday");
    PlayerPrefs::SetInt("app.launch.days", 9);
    const SystemClock::TimePoint now = LocalTime(2026, 12, 23, 12);
    LogCapture log;
    LaunchAt(now);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[TM] Date conversion failed: 'yesterday' is not a decimal 64-bit integer"});
    EXPECT_EQ(prefs.OnDisk("app.launch.days"), Value(1));
    EXPECT_EQ(prefs.OnDisk("app.launch.last.date"), Value(DateText(now)));
}

TEST_F(AppToolkitTest, TheInstallIsRewrittenWholeWhenEitherHalfIsMissing) {
    const SystemClock::TimePoint now = LocalTime(2026, 12, 23, 12);
    clock.Set(now);
    PlayerPrefs::SetString("app.install.version", "0.0.1");
    PlayerPrefs::SetString("app.install.date", "");
    AppToolkit::TrackInstallation();
    // The version is replaced although it was present, so that version and date describe the same
    // moment.
    EXPECT_EQ(AppToolkit::GetInstallVersion(), std::string(AppInfo::Version()));
    EXPECT_EQ(PlayerPrefs::GetString("app.install.date"), DateText(now));

    PlayerPrefs::SetString("app.install.version", "0.0.1");  // both present: kept
    LogCapture log;
    // Two days on, a rewrite would leave a different date, so the unchanged one below proves that
    // nothing was written.
    clock.Set(now + std::chrono::hours(48));
    AppToolkit::TrackInstallation();
    EXPECT_EQ(AppToolkit::GetInstallVersion(), "0.0.1");
    EXPECT_EQ(PlayerPrefs::GetString("app.install.date"), DateText(now));
    // The log names the stored version, not that of the running app.
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"[KP] Installed version: 0.0.1"});
}

TEST_F(AppToolkitTest, APauseStoresUnixSecondsInThirtyTwoBits) {
    using namespace std::chrono;
    struct Case {
        sys_seconds now;
        int stored;
    };
    // The first value fits a signed 32-bit integer. The second is above 2'147'483'647, so it wraps
    // to 2'208'988'800 - 4'294'967'296 = -2'085'978'496.
    const Case cases[] = {
        {sys_days(2026y / 12 / 23) + hours(12), 1'798'027'200},
        // After January 2038 only the low 32 bits remain.
        {sys_days(2040y / 1 / 1), static_cast<int>(static_cast<std::uint32_t>(2'208'988'800))},
    };
    for (const Case& c : cases) {
        clock.Set(c.now);
        AppToolkit::TrackAppPause();
        EXPECT_EQ(prefs.OnDisk("app.pause.last.timestamp"), Value(c.stored));
        // A float has 24 significant bits, so near these values it moves in steps of 128 seconds:
        // 1'798'027'200 reads back as 1'798'027'264. The expected value goes through the same cast
        // to round alike.
        EXPECT_EQ(AppToolkit::GetLastAppPause(), static_cast<float>(c.stored));
    }
}

TEST_F(AppToolkitTest, ScreenDimmingFollowsTheSystemOrIsOff) {
    // The argument says whether dimming is allowed, so false keeps the screen on and true hands
    // the decision back to the system.
    AppToolkit::ToggleScreenDimming(false);
    EXPECT_EQ(ScreenSleep::SleepTimeout(), ScreenSleep::NeverSleep);
    AppToolkit::ToggleScreenDimming(true);
    EXPECT_EQ(ScreenSleep::SleepTimeout(), ScreenSleep::SystemSetting);
}

class TouchingUiTest : public ::testing::Test {
protected:
    TouchingUiTest() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* box = GameObject::Create("Box", &canvas->GetTransform());
        RectTransform& rect = RectTransform::Of(*box);
        // With both anchors at the corner (0, 0), the anchored position is measured from that
        // corner and the size delta is the full size, 200 by 200.
        rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.SetSizeDelta({200.0f, 200.0f});
        rect.SetAnchoredPosition({300.0f, 300.0f});
        box->AddComponent<Image>();
    }

    // The first point is the box's own anchored position. The second is 1200 units away from it
    // horizontally, far beyond a box 200 wide.
    static constexpr Vector2 kOnBox{300.0f, 300.0f};
    static constexpr Vector2 kOffBox{1500.0f, 900.0f};

    // Must be declared before the two references below, which are initialised from it. The
    // constructor's body runs after all three, so the objects it creates find a live runtime.
    testing::TestRuntime runtime;
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    UiSystem& ui = runtime->Install<UiSystem>(PointerInput::Read);
};

TEST_F(TouchingUiTest, ThePointerOrTheFirstFingerOverAnElementCounts) {
    input.MouseMove(kOnBox);
    // The new position reaches the UI only when a frame runs, so each change of input is followed
    // by a step.
    runtime.Step();
    EXPECT_TRUE(AppToolkit::IsTouchingUI());
    input.MouseMove(kOffBox);
    runtime.Step();
    EXPECT_FALSE(AppToolkit::IsTouchingUI());

    // The mouse was left off the box, so from here on only a finger can make the answer true.
    input.FingerDown({1, 1}, kOffBox);
    input.FingerDown({1, 2}, kOnBox);
    runtime.Step();
    EXPECT_FALSE(AppToolkit::IsTouchingUI());  // only the first finger is asked
    input.FingerMove({1, 1}, kOnBox);
    runtime.Step();
    EXPECT_TRUE(AppToolkit::IsTouchingUI());
}

// The lookup of the UI system must cope with finding none and answer false.
TEST(TouchingUiWithoutUiTest, NothingIsTouchedWithoutAUiSystem) {
    testing::TestRuntime runtime;
    EXPECT_FALSE(AppToolkit::IsTouchingUI());
}

}  // namespace
}  // namespace quodra
