#include "startup/LaunchTracker.h"

#include "startup/AppToolkit.h"

namespace quodra {

void LaunchTracker::Start() { StartRoutine(TrackAtEndOfFrame()); }

Routine LaunchTracker::TrackAtEndOfFrame() {
    co_await EndOfFrame();
    AppToolkit::TrackAppLaunch();
}

}  // namespace quodra
