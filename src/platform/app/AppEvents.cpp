#include "platform/app/AppEvents.h"

namespace quodra {
namespace {

bool g_paused = false;

}  // namespace

Event<> AppEvents::OnPause;
Event<> AppEvents::OnResume;

void AppEvents::NotifyPaused() {
    if (g_paused) return;
    // Set first: a handler that asks sees the new state.
    g_paused = true;
    OnPause.Raise();
}

void AppEvents::NotifyResumed() {
    if (!g_paused) return;
    g_paused = false;
    OnResume.Raise();
}

bool AppEvents::IsPaused() { return g_paused; }

}  // namespace quodra
