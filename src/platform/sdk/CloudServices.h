// The start of our cloud-services layer: a dependency check that runs on a worker thread
// and answers there, and the default app object once the check has passed. The check
// confirms what the layer needs on this device: a data folder it can write to. The
// caller brings the answer back to the main thread before it touches its components.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quodra {

enum class CloudDependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,  // nothing to write to: no data folder
    UnavailableOther = 2,     // the data folder cannot be written to
};

// The default app: what the services would be reached through. Only its folder so far.
struct CloudApp {
    std::filesystem::path dataDir;
};

class CloudServices {
public:
    using CheckDone = std::function<void(CloudDependencyStatus)>;

    explicit CloudServices(std::filesystem::path dataDir);
    // Waits for a check still running.
    ~CloudServices();
    CloudServices(const CloudServices&) = delete;
    CloudServices& operator=(const CloudServices&) = delete;

    // Checks (making the folder when it is missing) on a worker thread; onDone runs on
    // that thread. One check at a time: a second call while one runs waits for it first.
    void CheckAndFixDependenciesAsync(CheckDone onDone);
    // Blocks until a running check has answered (its onDone has returned); at once when
    // none runs. Not from inside onDone.
    void WaitForCheck();
    // Set once a check has answered Available; null before that and after a failure.
    std::shared_ptr<const CloudApp> DefaultApp() const;

private:
    std::filesystem::path m_dataDir;
    mutable std::mutex m_mutex;
    std::shared_ptr<const CloudApp> m_app;
    std::thread m_worker;
};

}  // namespace quodra
