/*
 * Checks how the static Analytics hub hands calls, consent and readiness to its engines. The tests
 * register JournalEngine objects that write into one shared journal and compare its exact lines,
 * so the order across engines counts as well as the content. The hub's state outlives a test, so
 * the fixture resets it before and after each one. Consent appears in the journal as its number: 0
 * for Unknown, 1 for Disagree, 2 for Agree.
 */
#include "analytics/Analytics.h"

#include "analytics/JournalEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::JournalEngine;

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { Analytics::ResetForTests(); }
    void TearDown() override { Analytics::ResetForTests(); }

    // The engine keeps a reference to m_journal, so it must not be called once the fixture is
    // gone. With readyInSetup false the test has to call Ready itself.
    std::shared_ptr<JournalEngine> Engine(const std::string& name, bool readyInSetup = true) {
        return std::make_shared<JournalEngine>(name, m_journal, readyInSetup);
    }
    std::vector<std::string> m_journal;
};

TEST_F(AnalyticsTest, CallsBeforeSetupReachNoEngineAndAreNotDeliveredLater) {
    Analytics::LogEvent("early");
    Analytics::OnResume();
    Analytics::SetAnalyticsConsent(Consent::Agree);
    // The Agree given before setup is not remembered: the engine gets the Unknown passed here, so
    // the journal shows Consent 0 and not 2.
    Analytics::Setup(Consent::Unknown, {Engine("a")});
    EXPECT_EQ(m_journal, (std::vector<std::string>{"a: Setup 0", "a: Consent 0", "a: Setup returns"}));
}

TEST_F(AnalyticsTest, ReadinessInsideSetupAppliesTheSetupConsentBeforeSetupReturnsThenTellsTheCaller) {
    Analytics::Setup(Consent::Disagree, {Engine("a")}, [&](const std::string& id) {
        m_journal.push_back("caller hears " + id);
    });
    // The engine reports ready inside its own Setup, so both the consent and the caller's callback
    // come before "Setup returns", the consent first.
    EXPECT_EQ(m_journal,
              (std::vector<std::string>{"a: Setup 1", "a: Consent 1", "caller hears a_id", "a: Setup returns"}));
}

TEST_F(AnalyticsTest, AnEngineStillStartingHearsCallsAndGetsItsConsentWhenReady) {
    auto late = Engine("late", false);
    Analytics::Setup(Consent::Agree, {late});  // no caller callback: readiness must not fail for it
    Analytics::LogTutorialBegin();
    Analytics::SetAnalyticsConsent(Consent::Disagree);
    late->Ready();
    // Consent 1 is the direct call, passed on while the engine was still starting; Consent 2 is
    // the Agree given to Setup, applied when Ready is called.
    EXPECT_EQ(m_journal, (std::vector<std::string>{"late: Setup 2", "late: Setup returns", "late: TutorialBegin",
                                                   "late: Consent 1", "late: Consent 2"}));
}

TEST_F(AnalyticsTest, EveryCallReachesEachEngineInRegistrationOrderUnchanged) {
    Analytics::Setup(Consent::Unknown, {Engine("a"), Engine("b")});
    Analytics::Setup(Consent::Agree, {Engine("c")});  // appended after the first two
    struct Case {
        std::function<void()> call;
        std::string heard;
    };
    // Each text is the journal line without the engine's name. An empty level stays empty
    // ("w//s"), and a score that is left out arrives as no score, written "-".
    const std::vector<Case> cases = {
        {[] { Analytics::OnResume(); }, "OnResume"},
        {[] { Analytics::SetAnalyticsConsent(Consent::Disagree); }, "Consent 1"},
        {[] { Analytics::SetUserProperty("age", "4"); }, "UserProperty age=4"},
        {[] { Analytics::LogEvent("tap"); }, "Event tap"},
        {[] { Analytics::LogEvent("tap", "count", std::int64_t{3}); }, "Event tap count"},
        {[] { Analytics::LogEvent("tap", {{"x", 1.0}, {"y", std::string("z")}}); }, "Event tap map2"},
        {[] { Analytics::LogLevelStart(7); }, "LevelStart 7"},
        {[] { Analytics::LogLevelEnd(7, false); }, "LevelEnd 7 fail"},
        {[] { Analytics::LogLevelStart("w", "l", "s"); }, "LevelStart w/l/s"},
        {[] { Analytics::LogLevelEnd(true, "w", "", "s", 12); }, "LevelEnd w//s ok 12"},
        {[] { Analytics::LogLevelEnd(false, "w", "l", "s"); }, "LevelEnd w/l/s fail -"},
        {[] { Analytics::LogLevelUp(2); }, "LevelUp 2"},
        {[] { Analytics::LogEarnVirtualCurrency("star", 5, "prize", "p1"); }, "Earn star 5 prize p1"},
        {[] { Analytics::LogSpendVirtualCurrency("star", 2, "hat", "h1"); }, "Spend star 2 hat h1"},
        {[] { Analytics::LogTutorialBegin(); }, "TutorialBegin"},
        {[] { Analytics::LogTutorialComplete(); }, "TutorialComplete"},
    };
    for (const Case& c : cases) {
        // Removes the setup lines, or those of the case before, so that the comparison sees one
        // call only.
        m_journal.clear();
        c.call();
        EXPECT_EQ(m_journal, (std::vector<std::string>{"a: " + c.heard, "b: " + c.heard, "c: " + c.heard}))
            << c.heard;
    }
}

TEST_F(AnalyticsTest, AnEnginePassedTwiceHearsEverythingTwice) {
    auto a = Engine("a");
    Analytics::Setup(Consent::Unknown, {a, a});
    m_journal.clear();
    Analytics::LogLevelUp(1);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"a: LevelUp 1", "a: LevelUp 1"}));
}

TEST_F(AnalyticsTest, AFailingEngineStopsTheFanOutAndTheFailureReachesTheCaller) {
    Analytics::Setup(Consent::Unknown, {Engine("a"), Engine("b")});
    m_journal.clear();
    EXPECT_THROW(Analytics::LogEvent("explode"), std::runtime_error);
    // The journal engine throws before it writes, and a is asked first, so neither a nor b leaves
    // a line.
    EXPECT_TRUE(m_journal.empty());  // b never heard it
    // The failure removes no engine: the next event reaches both again.
    Analytics::LogEvent("after");
    EXPECT_EQ(m_journal, (std::vector<std::string>{"a: Event after", "b: Event after"}));
}

}  // namespace
}  // namespace quodra
