/*
 * Each reporting call becomes at most one event on the client bound in the constructor, and
 * nothing is queued or remembered here. Parameter values pass through ToFloat and level names
 * through ProgressionNames first; either can leave nothing to send, and then the client is not
 * called. SetAnalyticsConsent alone switches the client's submission; Setup only hands over the
 * source of the player id and reports ready. User properties, resuming and events with a parameter
 * map have no effect.
 */
#include "analytics/ProgressionAnalyticsEngine.h"

#include "analytics/EventName.h"
#include "platform/sdk/ProgressionAnalyticsClient.h"
#include "storage/Player.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace quodra {
namespace {

// Keeps the order but leaves no gaps: ("", "3", "b") gives {"3", "b"}. Three empty names give an
// empty list, which callers must test for before sending.
std::vector<std::string> ProgressionNames(const std::string& world, const std::string& level,
                                          const std::string& sublevel) {
    std::vector<std::string> names;
    // The list holds pointers, so only the names that are kept get copied.
    for (const std::string* name : {&world, &level, &sublevel})
        if (!name->empty()) names.push_back(*name);
    return names;
}

// The test is made on the double, before narrowing, because converting a value beyond float's
// range is undefined behaviour. 1e39 is refused, as are NaN and the infinities; a tiny value
// passes and may round to 0.
bool FitsFloat(double number) {
    return std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max();
}

// The value as a float, or none when it must be dropped; throws for a kind that has no number.
std::optional<float> ToFloat(const AnalyticsValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return 0.0f;
    // Every 64-bit integer lies within float's range, so no check is needed, but precision is lost
    // above 2^24: 16777217 becomes 16777216.
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<float>(*whole);
    if (const auto* number = std::get_if<double>(&value)) {
        if (!FitsFloat(*number)) return std::nullopt;
        return static_cast<float>(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        // The whole text must be the number, with blanks allowed around it.
        const char* begin = text->c_str();
        char* end = nullptr;
        // strtod sets errno on a range error but never clears it, so an old ERANGE would drop a
        // good number.
        errno = 0;
        double parsed = std::strtod(begin, &end);
        // end == begin means no digits were found, as in empty text. "1e400" sets ERANGE, while
        // "inf" and "nan" parse without an error and are stopped by FitsFloat.
        if (end == begin || errno == ERANGE || !FitsFloat(parsed)) return std::nullopt;
        while (*end == ' ' || *end == '\t') ++end;
        // "12 " is sent as 12; "12px" stops at the p and is dropped.
        if (*end != '\0') return std::nullopt;
        return static_cast<float>(parsed);
    }
    // The other kinds have returned by now, so std::get counts on OpaqueAnalyticsValue being the
    // one left; a new alternative in the variant needs its own branch above.
    throw std::invalid_argument("An analytics value of kind " + std::get<OpaqueAnalyticsValue>(value).kind +
                                " cannot be sent as a number");
}

}  // namespace

ProgressionAnalyticsEngine::ProgressionAnalyticsEngine() : m_client(ProgressionAnalyticsClient::Shared()) {}

ProgressionAnalyticsEngine::ProgressionAnalyticsEngine(ProgressionAnalyticsClient& client) : m_client(client) {}

void ProgressionAnalyticsEngine::Setup(Consent, InitializationComplete onInitializationComplete) {
    // The player's random id is the only identifier the events carry; it is read (and made,
    // on a first launch) only when the client is set to send.
    m_client.Initialize([] { return Player::UserID(); });
    // Runs before Setup returns, so the caller must be ready for the callback during the call.
    if (onInitializationComplete) onInitializationComplete(kEngineId);
}

void ProgressionAnalyticsEngine::OnResume() {}

void ProgressionAnalyticsEngine::SetAnalyticsConsent(Consent consent) {
    m_client.SetEnabledEventSubmission(consent != Consent::Disagree);
}

void ProgressionAnalyticsEngine::SetUserProperty(const std::string&, const std::string&) {}

void ProgressionAnalyticsEngine::LogEvent(const std::string& eventName) { m_client.AddDesignEvent(eventName); }

// The parameter name is not sent; the event carries its own name and the number.
void ProgressionAnalyticsEngine::LogEvent(const std::string& eventName, const std::string&,
                                          const AnalyticsValue& value) {
    // The condition tests whether there is a number, not its value, so a 0 is still sent.
    if (std::optional<float> number = ToFloat(value)) m_client.AddDesignEvent(eventName, *number);
}

// Dropped whole: not even the bare event name goes out.
void ProgressionAnalyticsEngine::LogEvent(const std::string&, const std::map<std::string, AnalyticsValue>&) {}

void ProgressionAnalyticsEngine::LogLevelStart(std::int32_t level) {
    // Level 7 goes out as the single name "7", the same text LogLevelEnd uses for that level.
    m_client.AddProgressionEvent(ProgressionStatus::Start, {std::to_string(level)});
}

void ProgressionAnalyticsEngine::LogLevelEnd(std::int32_t level, bool success) {
    m_client.AddProgressionEvent(success ? ProgressionStatus::Complete : ProgressionStatus::Fail,
                                 {std::to_string(level)});
}

void ProgressionAnalyticsEngine::LogLevelStart(const std::string& world, const std::string& level,
                                               const std::string& sublevel) {
    std::vector<std::string> names = ProgressionNames(world, level, sublevel);
    if (!names.empty()) m_client.AddProgressionEvent(ProgressionStatus::Start, names);
}

void ProgressionAnalyticsEngine::LogLevelEnd(bool success, const std::string& world, const std::string& level,
                                             const std::string& sublevel, std::optional<std::int32_t> score) {
    std::vector<std::string> names = ProgressionNames(world, level, sublevel);
    if (names.empty()) return;
    // An absent score stays absent rather than turning into 0.
    m_client.AddProgressionEvent(success ? ProgressionStatus::Complete : ProgressionStatus::Fail, names, score);
}

void ProgressionAnalyticsEngine::LogLevelUp(std::int32_t level) {
    m_client.AddDesignEvent(EventName::LevelUp, static_cast<float>(level));
}

void ProgressionAnalyticsEngine::LogEarnVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                                        const std::string& itemType, const std::string& itemId) {
    // The amount is passed on as given, sign included; the flow, Source here and Sink for
    // spending, tells the direction.
    m_client.AddResourceEvent(ResourceFlow::Source, virtualCurrencyName, amount, itemType, itemId);
}

void ProgressionAnalyticsEngine::LogSpendVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                                         const std::string& itemType, const std::string& itemId) {
    m_client.AddResourceEvent(ResourceFlow::Sink, virtualCurrencyName, amount, itemType, itemId);
}

void ProgressionAnalyticsEngine::LogTutorialBegin() { m_client.AddDesignEvent(EventName::TutorialBegin); }

void ProgressionAnalyticsEngine::LogTutorialComplete() { m_client.AddDesignEvent(EventName::TutorialComplete); }

}  // namespace quodra
