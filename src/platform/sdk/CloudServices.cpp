/*
 * Checks the data folder on a worker thread, publishes the default app under m_mutex and then
 * calls back on that same thread. A new check, WaitForCheck and the destructor each join the
 * worker first.
 */
#include "platform/sdk/CloudServices.h"

#include <system_error>

#include <unistd.h>

namespace quodra {

CloudServices::CloudServices(std::filesystem::path dataDir) : m_dataDir(std::move(dataDir)) {}

CloudServices::~CloudServices() {
    if (m_worker.joinable()) m_worker.join();
}

void CloudServices::CheckAndFixDependenciesAsync(CheckDone onDone) {
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the program.
    if (m_worker.joinable()) m_worker.join();
    m_worker = std::thread([this, onDone = std::move(onDone)] {
        CloudDependencyStatus status = CloudDependencyStatus::Available;
        std::error_code error;
        if (m_dataDir.empty()) {
            status = CloudDependencyStatus::UnavailableDisabled;
        } else {
            std::filesystem::create_directories(m_dataDir, error);
            if (error || ::access(m_dataDir.c_str(), W_OK) != 0) status = CloudDependencyStatus::UnavailableOther;
        }
        {
            // The block releases the lock before onDone runs, so the callback can call DefaultApp
            // without a deadlock and sees the new result.
            std::lock_guard lock(m_mutex);
            m_app = status == CloudDependencyStatus::Available ? std::make_shared<const CloudApp>(CloudApp{m_dataDir})
                                                               : nullptr;
        }
        if (onDone) onDone(status);
    });
}

void CloudServices::WaitForCheck() {
    if (m_worker.joinable()) m_worker.join();
}

std::shared_ptr<const CloudApp> CloudServices::DefaultApp() const {
    // The caller gets its own reference, which outlives a later check that clears m_app.
    std::lock_guard lock(m_mutex);
    return m_app;
}

}  // namespace quodra
