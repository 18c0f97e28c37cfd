#include "startup/CloudServicesInitializer.h"

#include "platform/app/AppPaths.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

#include <functional>
#include <string>
#include <utility>

namespace quodra {

void CloudServicesInitializer::Start() {
    Runtime& runtime = GetGameObject().GetRuntime();
    CloudServices& cloud = runtime.FindOrInstall<CloudServices>(AppPaths::DataDir());
    const MainThreadQueue::Poster poster = runtime.FindOrInstall<MainThreadQueue>().GetPoster();
    // Built here on the main thread: the worker only carries it back, and the Ref inside
    // is read on the main thread alone.
    using Answer = std::function<void(CloudDependencyStatus, std::shared_ptr<const CloudApp>)>;
    auto deliver = [self = Ref<CloudServicesInitializer>(this)](CloudDependencyStatus status,
                                                                std::shared_ptr<const CloudApp> app) {
        if (CloudServicesInitializer* live = self.Get()) live->OnDependenciesChecked(status, std::move(app));
    };
    auto answer = std::make_shared<const Answer>(std::move(deliver));
    // The layer outlives its worker (its destructor waits for it), so the worker may ask it
    // for the app it has just made.
    cloud.CheckAndFixDependenciesAsync([&cloud, poster, answer](CloudDependencyStatus status) {
        poster.Post([answer, status, app = cloud.DefaultApp()] { (*answer)(status, app); });
    });
}

void CloudServicesInitializer::OnDependenciesChecked(CloudDependencyStatus status,
                                                     std::shared_ptr<const CloudApp> app) {
    if (status == CloudDependencyStatus::Available) {
        m_cloudApp = std::move(app);
        return;
    }
    m_cloudApp.reset();
    Log::Error("[Cloud] Some dependencies of the cloud services could not be resolved (status " +
               std::to_string(static_cast<int>(status)) + "); the game goes on without them");
}

}  // namespace quodra
