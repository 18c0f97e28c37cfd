/*
 * Keeps one process-wide settings object, created with its defaults on first use; Set replaces it
 * whole, and references from Current see the change.
 */
#include "platform/core/EngineReporting.h"

namespace quodra {
namespace {

EngineReportingSettings& Settings() {
    static EngineReportingSettings settings;
    return settings;
}

}  // namespace

const EngineReportingSettings& EngineReporting::Current() { return Settings(); }

void EngineReporting::Set(const EngineReportingSettings& settings) { Settings() = settings; }

}  // namespace quodra
