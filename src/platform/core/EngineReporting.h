// The engine's own reporting switches: what the engine itself would collect or send
// about the player and the device, apart from the game's analytics. The defaults are the
// private side; the game's start-up code sets them there again before the first scene.
//
// Nothing in the engine reports yet: no frame-timing or device summary is collected or
// sent, so no code reads these switches beyond keeping them. Anything added that reports
// about usage, the device or performance must ask EngineReporting::Current() first.
#pragma once

namespace quodra {

struct EngineReportingSettings {
    bool analyticsEnabled = false;             // the engine's analytics service
    bool deviceStatisticsEnabled = false;      // collecting statistics about the device
    bool initializeOnStartup = false;          // the analytics service starting by itself at launch
    bool limitUserTracking = true;             // tracking of the user kept to the minimum
    bool performanceReportingEnabled = false;  // sending performance reports

    bool operator==(const EngineReportingSettings&) const = default;
    // Everything off, tracking limited: the defaults.
    bool IsPrivate() const { return *this == EngineReportingSettings{}; }
};

class EngineReporting {
public:
    // Process-wide; main thread only.
    static const EngineReportingSettings& Current();
    static void Set(const EngineReportingSettings& settings);
    // Puts every switch on its private side.
    static void MakePrivate() { Set(EngineReportingSettings{}); }
};

}  // namespace quodra
