// A few threads for the content downloader's disk work (reading and checking the cache,
// verifying and moving finished files, writing the catalogue), so none of it runs in a
// frame and hashing overlaps the network.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quodra {

class DownloaderWorkers {
public:
    explicit DownloaderWorkers(int threads);
    // Tasks that have not started are dropped; running ones end first.
    ~DownloaderWorkers();
    DownloaderWorkers(const DownloaderWorkers&) = delete;
    DownloaderWorkers& operator=(const DownloaderWorkers&) = delete;

    void Post(std::function<void()> task);

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace quodra
