// One analytics back end behind the analytics hub (Analytics). The hub calls every
// operation of each engine, in registration order, with the caller's arguments unchanged.
#pragma once

#include "analytics/AnalyticsValue.h"
#include "analytics/Consent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace quodra {

class IAnalyticsEngine {
public:
    // Takes the engine's id; called once when the back end is ready, possibly inside Setup.
    using InitializationComplete = std::function<void(const std::string& engineId)>;

    virtual ~IAnalyticsEngine() = default;

    virtual void Setup(Consent consent, InitializationComplete onInitializationComplete) = 0;
    virtual void OnResume() = 0;
    virtual void SetAnalyticsConsent(Consent consent) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& property) = 0;
    virtual void LogEvent(const std::string& eventName) = 0;
    virtual void LogEvent(const std::string& eventName, const std::string& parameterName,
                          const AnalyticsValue& value) = 0;
    virtual void LogEvent(const std::string& eventName, const std::map<std::string, AnalyticsValue>& parameters) = 0;
    virtual void LogLevelStart(std::int32_t level) = 0;
    virtual void LogLevelEnd(std::int32_t level, bool success) = 0;
    virtual void LogLevelStart(const std::string& world, const std::string& level, const std::string& sublevel) = 0;
    virtual void LogLevelEnd(bool success, const std::string& world, const std::string& level,
                             const std::string& sublevel, std::optional<std::int32_t> score) = 0;
    virtual void LogLevelUp(std::int32_t level) = 0;
    virtual void LogEarnVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                        const std::string& itemType, const std::string& itemId) = 0;
    virtual void LogSpendVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                         const std::string& itemType, const std::string& itemId) = 0;
    virtual void LogTutorialBegin() = 0;
    virtual void LogTutorialComplete() = 0;
};

}  // namespace quodra
