// The analytics hub: one set of static calls in front of the registered engines. Every
// call goes, unchanged and at once, to each engine in registration order. The hub keeps
// nothing but the engine list: calls made before Setup reach no one and are not kept,
// and consent is passed on, never stored. Main thread only; a failure raised by an engine
// stops that call's fan-out and reaches the caller.
#pragma once

#include "analytics/IAnalyticsEngine.h"

#include <memory>
#include <vector>

namespace quodra {

class Analytics {
public:
    // Appends the engines (after any registered before) and sets each up in order. When an
    // engine reports ready, it first gets SetAnalyticsConsent(consent), then the callback
    // (when given) hears its id. Engines live until the process ends.
    static void Setup(Consent consent, std::vector<std::shared_ptr<IAnalyticsEngine>> engines,
                      IAnalyticsEngine::InitializationComplete onEngineInitializationComplete = {});

    static void OnResume();
    static void SetAnalyticsConsent(Consent consent);
    static void SetUserProperty(const std::string& name, const std::string& property);
    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const std::string& parameterName, const AnalyticsValue& value);
    static void LogEvent(const std::string& eventName, const std::map<std::string, AnalyticsValue>& parameters);
    static void LogLevelStart(std::int32_t level);
    static void LogLevelEnd(std::int32_t level, bool success);
    static void LogLevelStart(const std::string& world, const std::string& level, const std::string& sublevel);
    static void LogLevelEnd(bool success, const std::string& world, const std::string& level,
                            const std::string& sublevel, std::optional<std::int32_t> score = std::nullopt);
    static void LogLevelUp(std::int32_t level);
    static void LogEarnVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                       const std::string& itemType, const std::string& itemId);
    static void LogSpendVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                        const std::string& itemType, const std::string& itemId);
    static void LogTutorialBegin();
    static void LogTutorialComplete();

    // For tests only: forgets every engine, as a fresh process would start.
    static void ResetForTests();

private:
    template <typename Call>
    static void ForEachEngine(Call call);

    static std::vector<std::shared_ptr<IAnalyticsEngine>>& Engines();
};

}  // namespace quodra
