/*
 * Fans each analytics call out to the registered engines. A public call wraps its arguments in a
 * lambda and hands it to ForEachEngine, which walks the process-wide list from Engines() and runs
 * the lambda on one engine after the other before it returns. Setup is where that list grows, and
 * ResetForTests is where it is emptied. With an empty list a call does nothing.
 */
#include "analytics/Analytics.h"

namespace quodra {

// The list is a function-local static, built on first use, so a call made during another file's
// static initialisation still finds it constructed.
std::vector<std::shared_ptr<IAnalyticsEngine>>& Analytics::Engines() {
    static std::vector<std::shared_ptr<IAnalyticsEngine>> engines;
    return engines;
}

// Runs call to the end before returning, which is why the lambdas below may capture their
// arguments by reference.
template <typename Call>
void Analytics::ForEachEngine(Call call) {
    // By index: an engine may call Setup from inside a call and so grow the list.
    auto& engines = Engines();
    for (std::size_t i = 0; i < engines.size(); ++i) {
        // The copy keeps the engine alive and reachable if the call grows or clears the list. The
        // size is read again on each pass, so an engine appended during a call gets that call too:
        // if the second of two engines registers a third, the size goes from 2 to 3 and the loop
        // runs once more with i = 2.
        std::shared_ptr<IAnalyticsEngine> engine = engines[i];
        call(*engine);
    }
}

void Analytics::Setup(Consent consent, std::vector<std::shared_ptr<IAnalyticsEngine>> engines,
                      IAnalyticsEngine::InitializationComplete onEngineInitializationComplete) {
    for (std::shared_ptr<IAnalyticsEngine>& engine : engines) {
        // Null entries are skipped. An engine given twice is listed twice and gets each later call
        // twice.
        if (!engine) continue;
        // Listed before it is set up, so it hears every later call even while still starting.
        Engines().push_back(engine);
        // An engine may store this callback; a shared pointer inside it would then make the engine
        // own itself and never be freed. If the engine is gone when the callback runs, the consent
        // step is skipped but the caller's callback still hears the id.
        std::weak_ptr<IAnalyticsEngine> weak = engine;
        engine->Setup(consent, [weak, consent, onEngineInitializationComplete](const std::string& engineId) {
            if (std::shared_ptr<IAnalyticsEngine> ready = weak.lock()) ready->SetAnalyticsConsent(consent);
            if (onEngineInitializationComplete) onEngineInitializationComplete(engineId);
        });
    }
}

void Analytics::OnResume() {
    ForEachEngine([](IAnalyticsEngine& e) { e.OnResume(); });
}

void Analytics::SetAnalyticsConsent(Consent consent) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.SetAnalyticsConsent(consent); });
}

void Analytics::SetUserProperty(const std::string& name, const std::string& property) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.SetUserProperty(name, property); });
}

void Analytics::LogEvent(const std::string& eventName) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.LogEvent(eventName); });
}

void Analytics::LogEvent(const std::string& eventName, const std::string& parameterName,
                         const AnalyticsValue& value) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.LogEvent(eventName, parameterName, value); });
}

void Analytics::LogEvent(const std::string& eventName, const std::map<std::string, AnalyticsValue>& parameters) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.LogEvent(eventName, parameters); });
}

void Analytics::LogLevelStart(std::int32_t level) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.LogLevelStart(level); });
}

void Analytics::LogLevelEnd(std::int32_t level, bool success) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.LogLevelEnd(level, success); });
}

void Analytics::LogLevelStart(const std::string& world, const std::string& level, const std::string& sublevel) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.LogLevelStart(world, level, sublevel); });
}

void Analytics::LogLevelEnd(bool success, const std::string& world, const std::string& level,
                            const std::string& sublevel, std::optional<std::int32_t> score) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.LogLevelEnd(success, world, level, sublevel, score); });
}

void Analytics::LogLevelUp(std::int32_t level) {
    ForEachEngine([&](IAnalyticsEngine& e) { e.LogLevelUp(level); });
}

void Analytics::LogEarnVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                       const std::string& itemType, const std::string& itemId) {
    ForEachEngine(
        [&](IAnalyticsEngine& e) { e.LogEarnVirtualCurrency(virtualCurrencyName, amount, itemType, itemId); });
}

void Analytics::LogSpendVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                        const std::string& itemType, const std::string& itemId) {
    ForEachEngine(
        [&](IAnalyticsEngine& e) { e.LogSpendVirtualCurrency(virtualCurrencyName, amount, itemType, itemId); });
}

void Analytics::LogTutorialBegin() {
    ForEachEngine([](IAnalyticsEngine& e) { e.LogTutorialBegin(); });
}

void Analytics::LogTutorialComplete() {
    ForEachEngine([](IAnalyticsEngine& e) { e.LogTutorialComplete(); });
}

// Drops the hub's references only; an engine also held elsewhere lives on.
void Analytics::ResetForTests() { Engines().clear(); }

}  // namespace quodra
