#include "startup/LaunchTracker.h"

#include "startup/AppToolkit.h"
#include "storage/Settings.h"

namespace quodra {

void LaunchTracker::Start() { StartRoutine(TrackAtEndOfFrame()); }

Routine LaunchTracker::TrackAtEndOfFrame() {
    co_await EndOfFrame();
    AppToolkit::TrackAppLaunch();
    // The sound groups exist once the sound manager has started: push the stored switches.
    Settings::Initialize();
}

}  // namespace quodra
