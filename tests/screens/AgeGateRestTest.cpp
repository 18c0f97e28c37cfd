// The gate's rest as the preference store keeps it: its stored text, a clock set back,
// and a stored text that is not the gate's.
#include "screens/AgeGateRest.h"

#include "platform/app/SystemClock.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "storage/PrefsScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace quodra {
namespace {

using namespace std::chrono_literals;

// A fixed instant, midnight UTC, lets the tests expect exact seconds.
const SystemClock::TimePoint kThen = std::chrono::sys_days{std::chrono::year{2030} / 1 / 1};

// The destructor clears the test time even when a failed ASSERT leaves the test early, so it
// cannot leak into later tests.
struct FixedClock {
    FixedClock() { SystemClock::SetNowForTests(kThen); }
    ~FixedClock() { SystemClock::SetNowForTests(std::nullopt); }
};

TEST(AgeGateRestTest, TheThirdRefusalIsStoredWithTheEndOfItsRestAndASetBackClockWaitsNoLonger) {
    testing::PrefsScope prefs(testing::PrefsScope::Kind::File);
    FixedClock clock;
    for (int i = 0; i < 3; ++i) AgeGateRest::RecordVerdict(false);
    const std::int64_t then = SystemClock::UnixSecondsNow();
    // The clock stands still through all three refusals, so the rest ends exactly 60 seconds after
    // that one instant.
    EXPECT_EQ(prefs.OnDisk("age_gate.rest"),
              PreferenceStore::Value("{\"refused\":3,\"restUntil\":" + std::to_string(then + 60) + "}"));
    EXPECT_EQ(AgeGateRest::SecondsLeft(), 60);
    SystemClock::SetNowForTests(kThen - std::chrono::days(1));
    // Subtracting the clock from the stored end would give 86400 + 60 seconds here; the answer is
    // held to the length of the rest.
    EXPECT_EQ(AgeGateRest::SecondsLeft(), 60) << "a day back on the clock is not a day more of rest";
    SystemClock::SetNowForTests(kThen + 45s);
    // 60 - 45 = 15, so the reading under the earlier clock has not moved the stored end.
    EXPECT_EQ(AgeGateRest::SecondsLeft(), 15);
}

TEST(AgeGateRestTest, AStoredTextThatIsNotTheGatesStartsTheCountOver) {
    FixedClock clock;
    // In turn: not JSON, an array instead of an object, a count stored as a string, and a missing
    // end of the rest.
    for (const char* stored : {"{not json", "[3, 0]", R"({"refused": "3", "restUntil": 0})", R"({"refused": 3})"}) {
        SCOPED_TRACE(stored);
        testing::PrefsScope prefs;
        PlayerPrefs::SetString("age_gate.rest", stored);
        LogCapture log;
        EXPECT_EQ(AgeGateRest::RefusedInARow(), 0);
        EXPECT_EQ(AgeGateRest::SecondsLeft(), 0);
        // Once: what the gate reads every frame is stored started over.
        ASSERT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
        EXPECT_TRUE(log.Messages(LogLevel::Warning)[0].starts_with("[AgeGate] The stored rest cannot be read"));
        EXPECT_EQ(PlayerPrefs::GetString("age_gate.rest"), R"({"refused":0,"restUntil":0})");
        // The count goes on from the zero just stored, not from the 3 in some of the texts.
        AgeGateRest::RecordVerdict(false);
        EXPECT_EQ(AgeGateRest::RefusedInARow(), 1);
    }
}

}  // namespace
}  // namespace quodra
