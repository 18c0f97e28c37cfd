/*
 * Checks how ProgressionAnalyticsEngine turns hub calls into events of its client. The tests call
 * the engine directly, or through the static Analytics hub where the hub's part matters, and the
 * client's listener collects the resulting events in m_taken. These are compared with events built
 * by Design, Progression and Resource, whose unnamed fields keep their defaults. The fixture does
 * not reset the hub, so the tests that use it do so themselves at their start and end.
 */
#include "analytics/ProgressionAnalyticsEngine.h"

#include "analytics/Analytics.h"
#include "platform/sdk/ProgressionAnalyticsClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace quodra {
namespace {

using Event = ProgressionAnalyticsEvent;
using Kind = ProgressionAnalyticsEvent::Kind;

// No value is different from a value of 0: a plain "tap" has none, while "tap" with a missing
// parameter value carries 0.
Event Design(std::string id, std::optional<float> value = std::nullopt) {
    return {.kind = Kind::Design, .eventId = std::move(id), .value = value};
}

// The names run from the outermost level of progress inwards, one to three of them here; the
// default score is no score.
Event Progression(ProgressionStatus status, std::vector<std::string> names, std::optional<std::int32_t> score = {}) {
    return {.kind = Kind::Progression, .status = status, .progression = std::move(names), .score = score};
}

// The direction is in the flow, not in the sign: spending 2 stars is a Sink with amount 2.
Event Resource(ResourceFlow flow, std::string currency, std::int32_t amount, std::string type, std::string id) {
    return {.kind = Kind::Resource,
            .flow = flow,
            .currency = std::move(currency),
            .amount = amount,
            .itemType = std::move(type),
            .itemId = std::move(id)};
}

// A client with the shipped (empty) settings, set up through the engine; the listener
// collects what the client takes.
class ProgressionAnalyticsEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The listener is in place before Setup, so an event sent during setup would be collected
        // too.
        m_client.SetListener([this](const Event& e) { m_taken.push_back(e); });
        m_engine.Setup(Consent::Unknown, {});
    }

    // Declared before the engine that is built on it, so it is constructed first and destroyed
    // last.
    ProgressionAnalyticsClient m_client{ProgressionAnalyticsSettings{}};
    ProgressionAnalyticsEngine m_engine{m_client};
    std::vector<Event> m_taken;
};

TEST_F(ProgressionAnalyticsEngineTest, SetupStartsTheClientAndReportsTheEngineIdAtOnce) {
    ProgressionAnalyticsClient client{ProgressionAnalyticsSettings{}};
    ProgressionAnalyticsEngine engine(client);
    std::vector<std::string> ids;
    // The ids are compared right after this call, so the callback has to run inside Setup and not
    // later.
    engine.Setup(Consent::Disagree, [&](const std::string& id) { ids.push_back(id); });
    EXPECT_TRUE(client.IsInitialized());
    EXPECT_EQ(ids, std::vector<std::string>{"progression_analytics"});
    EXPECT_TRUE(client.IsEventSubmissionEnabled());  // the consent is the hub's to apply
}

TEST_F(ProgressionAnalyticsEngineTest, EachHubOperationSendsItsMappedEvent) {
    using S = ProgressionStatus;
    // The calls take the interface, so each LogEvent overload is chosen and reached as it is for a
    // caller that knows only IAnalyticsEngine.
    struct Case {
        const char* what;
        std::function<void(IAnalyticsEngine&)> call;
        std::vector<Event> sent;
    };
    // An empty list means the call sends nothing. A single parameter gives its value to the event
    // as a float and loses its name: 3 becomes 3.0, the text "-1.5" becomes -1.5, a missing value
    // 0. Text that is not a number to its last character, such as "12abc", is dropped, and so is
    // 1e39, which is beyond the largest float of about 3.4e38. A map is dropped whole. Level
    // numbers become text, so level -3 is named "-3".
    const std::vector<Case> cases = {
        {"OnResume", [](IAnalyticsEngine& e) { e.OnResume(); }, {}},
        {"SetUserProperty", [](IAnalyticsEngine& e) { e.SetUserProperty("age", "4"); }, {}},
        {"LogEvent", [](IAnalyticsEngine& e) { e.LogEvent("tap"); }, {Design("tap")}},
        {"LogEvent int", [](IAnalyticsEngine& e) { e.LogEvent("tap", "n", std::int64_t{3}); }, {Design("tap", 3.0f)}},
        {"LogEvent double", [](IAnalyticsEngine& e) { e.LogEvent("tap", "n", 2.5); }, {Design("tap", 2.5f)}},
        {"LogEvent text number", [](IAnalyticsEngine& e) { e.LogEvent("tap", "n", std::string("-1.5")); },
         {Design("tap", -1.5f)}},
        {"LogEvent missing value", [](IAnalyticsEngine& e) { e.LogEvent("tap", "n", std::monostate{}); },
         {Design("tap", 0.0f)}},
        {"LogEvent text abc", [](IAnalyticsEngine& e) { e.LogEvent("tap", "n", std::string("abc")); }, {}},
        {"LogEvent text 12abc", [](IAnalyticsEngine& e) { e.LogEvent("tap", "n", std::string("12abc")); }, {}},
        {"LogEvent text overflow", [](IAnalyticsEngine& e) { e.LogEvent("tap", "n", std::string("1e39")); }, {}},
        {"LogEvent double overflow", [](IAnalyticsEngine& e) { e.LogEvent("tap", "n", 1e39); }, {}},
        {"LogEvent map", [](IAnalyticsEngine& e) { e.LogEvent("tap", {{"n", 1.0}}); }, {}},
        {"LogLevelStart int", [](IAnalyticsEngine& e) { e.LogLevelStart(12); }, {Progression(S::Start, {"12"})}},
        {"LogLevelEnd int ok", [](IAnalyticsEngine& e) { e.LogLevelEnd(-3, true); },
         {Progression(S::Complete, {"-3"})}},
        {"LogLevelEnd int fail", [](IAnalyticsEngine& e) { e.LogLevelEnd(4, false); }, {Progression(S::Fail, {"4"})}},
        {"LogLevelUp", [](IAnalyticsEngine& e) { e.LogLevelUp(5); }, {Design("level_up", 5.0f)}},
        {"LogEarnVirtualCurrency", [](IAnalyticsEngine& e) { e.LogEarnVirtualCurrency("star", 5, "prize", "p1"); },
         {Resource(ResourceFlow::Source, "star", 5, "prize", "p1")}},
        {"LogSpendVirtualCurrency", [](IAnalyticsEngine& e) { e.LogSpendVirtualCurrency("star", 2, "hat", "h1"); },
         {Resource(ResourceFlow::Sink, "star", 2, "hat", "h1")}},
        {"LogTutorialBegin", [](IAnalyticsEngine& e) { e.LogTutorialBegin(); }, {Design("tutorial_begin")}},
        {"LogTutorialComplete", [](IAnalyticsEngine& e) { e.LogTutorialComplete(); }, {Design("tutorial_complete")}},
    };
    for (const Case& c : cases) {
        m_taken.clear();
        c.call(m_engine);
        EXPECT_EQ(m_taken, c.sent) << c.what;
    }
}

TEST_F(ProgressionAnalyticsEngineTest, ProgressionNamesSkipTheEmptyOnesAndMoveUp) {
    using S = ProgressionStatus;
    struct Case {
        std::string world, level, sublevel;
        std::vector<std::string> names;  // empty: nothing is sent
    };
    // Later names move up into a gap: world w1 with sublevel 3 and no level gives w1, 3, so the
    // sublevel takes the second place.
    const std::vector<Case> cases = {
        {"w1", "l2", "3", {"w1", "l2", "3"}}, {"w1", "", "3", {"w1", "3"}}, {"", "l2", "", {"l2"}},
        {"", "", "3", {"3"}},                 {"w1", "l2", "", {"w1", "l2"}}, {"", "", "", {}},
    };
    for (const Case& c : cases) {
        std::vector<Event> started, ended, scored;
        // With all three names empty the expected lists stay empty, so neither a start nor an end
        // may be sent.
        if (!c.names.empty()) {
            started = {Progression(S::Start, c.names)};
            ended = {Progression(S::Fail, c.names)};
            scored = {Progression(S::Complete, c.names, 42)};
        }
        m_taken.clear();
        m_engine.LogLevelStart(c.world, c.level, c.sublevel);
        EXPECT_EQ(m_taken, started) << c.world << "/" << c.level << "/" << c.sublevel;
        m_taken.clear();
        // A failed end without a score and a completed end with 42 show that status and score are
        // passed on independently of the names.
        m_engine.LogLevelEnd(false, c.world, c.level, c.sublevel, std::nullopt);
        EXPECT_EQ(m_taken, ended) << c.world << "/" << c.level << "/" << c.sublevel;
        m_taken.clear();
        m_engine.LogLevelEnd(true, c.world, c.level, c.sublevel, 42);
        EXPECT_EQ(m_taken, scored) << c.world << "/" << c.level << "/" << c.sublevel;
    }
}

TEST_F(ProgressionAnalyticsEngineTest, AValueOfAnUnconvertibleKindReachesTheCallerThroughTheHub) {
    Analytics::ResetForTests();
    // A second engine on the fixture's client, so whatever it sends still lands in m_taken.
    auto engine = std::make_shared<ProgressionAnalyticsEngine>(m_client);
    Analytics::Setup(Consent::Unknown, {engine});
    // Unlike the text "abc", which is dropped silently, a value of this kind throws, and the hub
    // lets the exception through.
    EXPECT_THROW(Analytics::LogEvent("tap", "n", OpaqueAnalyticsValue{"picture"}), std::invalid_argument);
    EXPECT_TRUE(m_taken.empty());
    // Done while m_client still exists, because the hub was given an engine that uses it.
    Analytics::ResetForTests();
}

TEST_F(ProgressionAnalyticsEngineTest, ConsentSwitchesSubmissionAndDisagreementDropsEvents) {
    struct Case {
        Consent consent;
        bool submission;
    };
    // After the first case, each one reverses the state left by the one before, so a consent call
    // that changed nothing would fail. Unknown counts as permission here, like Agree.
    for (const Case& c : std::vector<Case>{{Consent::Disagree, false}, {Consent::Unknown, true},
                                           {Consent::Disagree, false}, {Consent::Agree, true}}) {
        m_engine.SetAnalyticsConsent(c.consent);
        EXPECT_EQ(m_client.IsEventSubmissionEnabled(), c.submission) << static_cast<int>(c.consent);
        m_taken.clear();
        m_engine.LogTutorialBegin();
        // Checks the effect as well as the flag: one event is taken while submission is on, none
        // while it is off.
        EXPECT_EQ(m_taken.size(), c.submission ? 1u : 0u) << static_cast<int>(c.consent);
    }
}

TEST_F(ProgressionAnalyticsEngineTest, TheHubAppliesUnknownConsentOnCompletionSoSubmissionIsOn) {
    Analytics::ResetForTests();
    // Switched off by hand first, so the check below passes only if setting up through the hub
    // turns submission on again.
    m_client.SetEnabledEventSubmission(false);
    Analytics::Setup(Consent::Unknown, {std::make_shared<ProgressionAnalyticsEngine>(m_client)});
    EXPECT_TRUE(m_client.IsEventSubmissionEnabled());
    Analytics::ResetForTests();
}

}  // namespace
}  // namespace quodra
