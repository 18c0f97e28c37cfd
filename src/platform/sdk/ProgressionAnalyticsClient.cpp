/*
 * Checks game events, turns each into a small JSON object and hands it to the delivery. The three
 * Add methods fill one common event struct and pass it to Take, the single place where the
 * initialisation and submission checks, the count, the listener and the JSON form are applied.
 * Initialize must come first, as events added earlier are dropped, not kept for later. Update then
 * drives the sending.
 */
#include "platform/sdk/ProgressionAnalyticsClient.h"

#include "platform/app/AppPaths.h"
#include "platform/sdk/SdkBuildSettings.h"

namespace quodra {
namespace {

const char* StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Complete: return "complete";
        case ProgressionStatus::Fail: return "fail";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "?";
}

}  // namespace

ProgressionAnalyticsClient::ProgressionAnalyticsClient(ProgressionAnalyticsSettings settings)
    : m_delivery(std::move(settings.delivery)) {}

ProgressionAnalyticsClient& ProgressionAnalyticsClient::Shared() {
    // A function-local static is built once, on the first call, even if several threads arrive
    // together.
    static ProgressionAnalyticsClient client(ProgressionAnalyticsSettings{
        .delivery = {.tag = "[ProgressionAnalytics]",
                     .endpoint = QUODRA_ANALYTICS_ENDPOINT,
                     .token = QUODRA_ANALYTICS_GAME_KEY,
                     // Only touched with an endpoint: with none, the data folder is never asked for.
                     .queueFile = std::string(QUODRA_ANALYTICS_ENDPOINT).empty()
                                      ? std::filesystem::path()
                                      : AppPaths::DataDir() / "events" / "analytics.queue",
                     .debugLines = QUODRA_SDK_DEBUG_LINES != 0}});
    return client;
}

void ProgressionAnalyticsClient::Initialize(const std::function<std::string()>& userId) {
    // Only the first call counts; a later one cannot change the user id.
    if (m_initialized) return;
    // An empty function is skipped, as calling it would throw. Without an id, events go out with
    // no user_id field.
    if (m_delivery.IsConfigured() && userId) m_userId = userId();
    m_initialized = true;
}

void ProgressionAnalyticsClient::AddDesignEvent(const std::string& eventId, std::optional<float> value) {
    // Refused before Take, so it is neither counted nor shown to the listener.
    if (eventId.empty()) return;
    Take({.kind = ProgressionAnalyticsEvent::Kind::Design, .eventId = eventId, .value = value});
}

void ProgressionAnalyticsClient::AddProgressionEvent(ProgressionStatus status,
                                                     const std::vector<std::string>& progression,
                                                     std::optional<std::int32_t> score) {
    // All names are checked before anything is taken, so one empty name refuses the whole event.
    if (progression.empty() || progression.size() > 3) return;
    for (const std::string& name : progression)
        if (name.empty()) return;
    Take({.kind = ProgressionAnalyticsEvent::Kind::Progression,
          .status = status,
          .progression = progression,
          .score = score});
}

// The amount is passed on as given; the direction comes from flow, not from the sign.
void ProgressionAnalyticsClient::AddResourceEvent(ResourceFlow flow, const std::string& currency,
                                                  std::int32_t amount, const std::string& itemType,
                                                  const std::string& itemId) {
    Take({.kind = ProgressionAnalyticsEvent::Kind::Resource,
          .flow = flow,
          .currency = currency,
          .amount = amount,
          .itemType = itemType,
          .itemId = itemId});
}

void ProgressionAnalyticsClient::Take(const ProgressionAnalyticsEvent& event) {
    if (!m_initialized || !m_submission) return;
    // Counted before the listener runs, so a listener that reads Taken sees this event included.
    // The listener also runs when no sending is configured.
    ++m_taken;
    if (m_listener) m_listener(event);
    nlohmann::json json;
    switch (event.kind) {
        case ProgressionAnalyticsEvent::Kind::Design:
            json = {{"category", "design"}, {"event_id", event.eventId}};
            // Tests whether a value was given, not what it is: a given 0 is still written.
            if (event.value) json["value"] = *event.value;
            break;
        case ProgressionAnalyticsEvent::Kind::Progression: {
            std::string id = StatusName(event.status);
            // Status and names are joined with colons: Fail with "world1" and "level3" becomes
            // "fail:world1:level3".
            for (const std::string& name : event.progression) id += ":" + name;
            json = {{"category", "progression"}, {"event_id", id}};
            if (event.score) json["score"] = *event.score;
            break;
        }
        case ProgressionAnalyticsEvent::Kind::Resource:
            json = {{"category", "resource"},
                    {"flow", event.flow == ResourceFlow::Source ? "source" : "sink"},
                    {"currency", event.currency},
                    {"amount", event.amount},
                    {"item_type", event.itemType},
                    {"item_id", event.itemId}};
            break;
    }
    // Added after the switch so that all three kinds carry it.
    if (!m_userId.empty()) json["user_id"] = m_userId;
    m_delivery.Deliver(json);
}

}  // namespace quodra
