/*
 * Passes a loader request on to the subscribers of OnToggleLoaderRequested.
 */
#include "startup/Broadcaster.h"

namespace quodra {

void Broadcaster::RequestToggleLoader(bool display) { OnToggleLoaderRequested.Raise(display); }

}  // namespace quodra
