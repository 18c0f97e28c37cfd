// The analytics engine the game registers: turns the hub's calls into the design,
// progression and resource events of our game-analytics client. Consent Unknown or Agree
// turns the client's submission on, Disagree turns it off. Stateless.
#pragma once

#include "analytics/IAnalyticsEngine.h"

namespace quodra {

class ProgressionAnalyticsClient;

class ProgressionAnalyticsEngine : public IAnalyticsEngine {
public:
    // The id it reports when ready; the startup sequence compares against it.
    static constexpr const char* kEngineId = "progression_analytics";

    // The game's shared client.
    ProgressionAnalyticsEngine();
    // Another client (it must outlive the engine).
    explicit ProgressionAnalyticsEngine(ProgressionAnalyticsClient& client);

    void Setup(Consent consent, InitializationComplete onInitializationComplete) override;
    void OnResume() override;
    void SetAnalyticsConsent(Consent consent) override;
    void SetUserProperty(const std::string& name, const std::string& property) override;
    void LogEvent(const std::string& eventName) override;
    // value as a 32-bit float; text that is no number, or out of range, sends nothing;
    // nothing counts as 0; a value of any other kind throws std::invalid_argument.
    void LogEvent(const std::string& eventName, const std::string& parameterName,
                  const AnalyticsValue& value) override;
    void LogEvent(const std::string& eventName, const std::map<std::string, AnalyticsValue>& parameters) override;
    void LogLevelStart(std::int32_t level) override;
    void LogLevelEnd(std::int32_t level, bool success) override;
    // The non-empty names among world, level, sublevel, moved up to fill the first places.
    void LogLevelStart(const std::string& world, const std::string& level, const std::string& sublevel) override;
    void LogLevelEnd(bool success, const std::string& world, const std::string& level, const std::string& sublevel,
                     std::optional<std::int32_t> score) override;
    void LogLevelUp(std::int32_t level) override;
    void LogEarnVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                const std::string& itemType, const std::string& itemId) override;
    void LogSpendVirtualCurrency(const std::string& virtualCurrencyName, std::int32_t amount,
                                 const std::string& itemType, const std::string& itemId) override;
    void LogTutorialBegin() override;
    void LogTutorialComplete() override;

private:
    ProgressionAnalyticsClient& m_client;
};

}  // namespace quodra
