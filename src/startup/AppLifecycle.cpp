/*
 * Passes the app-wide pause and resume events to AppToolkit while the component is enabled; a
 * resume also reaches Analytics.
 */
#include "startup/AppLifecycle.h"

#include "analytics/Analytics.h"
#include "platform/app/AppEvents.h"
#include "platform/core/Runtime.h"
#include "startup/AppToolkit.h"

namespace quodra {

void AppLifecycle::Awake() { DontDestroyOnLoad(&GetGameObject()); }

void AppLifecycle::OnEnable() {
    AppEvents::OnPause.Subscribe(this, &AppLifecycle::HandlePause);
    AppEvents::OnResume.Subscribe(this, &AppLifecycle::HandleResume);
}

void AppLifecycle::OnDisable() {
    AppEvents::OnPause.Unsubscribe(this, &AppLifecycle::HandlePause);
    AppEvents::OnResume.Unsubscribe(this, &AppLifecycle::HandleResume);
}

void AppLifecycle::HandlePause() { AppToolkit::TrackAppPause(); }

void AppLifecycle::HandleResume() {
    // A resume counts like a launch, so an app left open overnight still gets its new day counted.
    AppToolkit::TrackAppLaunch();
    Analytics::OnResume();
}

}  // namespace quodra
