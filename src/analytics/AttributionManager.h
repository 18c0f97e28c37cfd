// Install attribution: starts our attribution client once a launch with a fixed,
// privacy-restrictive configuration, and reports each completed level as one event.
// Nothing is read back. Main thread only.
#pragma once

#include <string>

namespace quodra {

class AttributionClient;

class AttributionManager {
public:
    // Event parameter names, sent as callback and as partner parameters.
    static constexpr const char* kGameplayParameter = "gameplay";
    static constexpr const char* kWorldParameter = "world";
    static constexpr const char* kLevelParameter = "level";

    // Configures and starts the client. Both arguments are accepted and not used: nothing
    // about the child's country or identity goes into the configuration.
    static void Startup(const std::string& countryCode, const std::string& userId);
    // Hands the push device token to the client (uninstall tracking). The game does not call it.
    static void SetupUninstallTracking(const std::string& deviceToken);
    // One level-complete event with gameplay, world and level.
    static void TrackEvent_Level_Complete(const std::string& gameplay, const std::string& world,
                                          const std::string& level);

    // The client the manager drives: the shared one unless a test gives another (it must
    // outlive its use; null goes back to the shared one).
    static void UseClientForTests(AttributionClient* client);

private:
    static AttributionClient& Client();
};

}  // namespace quodra
