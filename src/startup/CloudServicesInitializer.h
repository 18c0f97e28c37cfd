// Starts our cloud-services layer when its scene starts it: asks the layer (on the data
// folder of AppPaths) to check and fix its dependencies, and keeps the default app once
// they are all available. The answer comes from a worker thread and is brought to the
// main thread through the runtime's MainThreadQueue; if this component has gone by then
// (its object destroyed, its scene unloaded), the answer is dropped. A failed check is
// logged and start-up goes on without the cloud services.
//
// The layer is one module of the runtime (CloudServices), shared by every initializer.
#pragma once

#include "base/SingletonMB.h"
#include "platform/sdk/CloudServices.h"

#include <memory>

namespace quodra {

class CloudServicesInitializer : public SingletonMB<CloudServicesInitializer> {
public:
    // The default app once the check has answered Available on the main thread; null
    // before that and after a failed check. Nothing in the game reads it yet.
    std::shared_ptr<const CloudApp> m_cloudApp;

protected:
    void Start() override;

private:
    void OnDependenciesChecked(CloudDependencyStatus status, std::shared_ptr<const CloudApp> app);
};

}  // namespace quodra
