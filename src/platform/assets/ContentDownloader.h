// Brings the remote content collection into the download cache: fetches the remote
// catalogue, then every file that carries a label. Each file is written to a temporary
// file below the cache folder, checked against the catalogue's size and SHA-256, and
// only then renamed to its place, so a file under its final name is always a verified
// one. A file that replaces one already there (an update) waits, verified, until every
// file has come, and goes into place with the new catalogue: an update that fails leaves
// the cached collection as it was. An interrupted file resumes from the bytes already on disk (HTTP Range; a server
// that ignores the range sends the whole file again), files already valid in the cache
// are not fetched again, and each request is retried as configured. A download starts
// only when the cache's disk can take what it still has to fetch and keep the configured
// margin free, so it never fills the disk the child's progress is saved on. The cache holds
// plain files and folders only: a symbolic link met where the downloader reads, writes or
// renames (the partial folder, a partial file, the catalogue, a file's place or a folder
// on its way) refuses the download; no link is followed, written through or renamed.
//
// Layout of the cache folder (normally AppPaths::CacheDir() / "remote"):
//   catalogue.json   the remote catalogue, written when a label download has completed
//   <catalogue path> each verified file
//   .partial/        files still being fetched
//
// Threads: everything but CurrentProgress is called on the main thread, and the
// completion is called there, from a frame step of the runtime given to the constructor.
// Bytes are received on the HTTP client's worker thread and files are checked on the
// downloader's own worker threads. The runtime and the client must outlive the downloader.
#pragma once

#include "platform/assets/Catalogue.h"
#include "platform/assets/DownloaderWorkers.h"
#include "platform/assets/HttpClient.h"
#include "platform/assets/RemoteContentConfig.h"
#include "platform/core/Runtime.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quodra {

class ContentDownloader {
public:
    struct Progress {
        std::uint64_t downloadedBytes = 0;  // of the files that were missing, now on disk
        std::uint64_t totalBytes = 0;       // of the files that were missing
        double fraction = 0.0;              // 0-1: downloaded over total, 1 once done without a total
        bool done = false;
    };

    struct Result {
        bool succeeded = false;
        std::string error;               // names the catalogue or the file, and the reason
        std::uint64_t bytesToFetch = 0;  // what was missing once the cache had been checked
        std::size_t filesFetched = 0;
        std::size_t filesReused = 0;  // already valid in the cache
    };

    using Completion = std::function<void(const Result&)>;

    ContentDownloader(Runtime& runtime, HttpClient& client, RemoteContentConfig config,
                      std::filesystem::path cacheFolder);
    // Stops what runs without calling its completion; verified files stay in the cache
    // and partial ones are resumed by a later download.
    ~ContentDownloader();
    ContentDownloader(const ContentDownloader&) = delete;
    ContentDownloader& operator=(const ContentDownloader&) = delete;

    // Fetches the catalogue and every file of `label` missing from the cache. False
    // (with a warning, and no completion) while another download or measure runs.
    bool DownloadLabel(std::string label, Completion completion);
    // Fetches the catalogue and checks the cache only: the result's bytesToFetch is the
    // label's download size.
    bool MeasureLabel(std::string label, Completion completion);
    // Ends the running download; its completion reports "cancelled" in a later frame.
    void Cancel();

    bool Busy() const { return m_run != nullptr; }
    // Any thread.
    Progress CurrentProgress() const;
    // The catalogue of the last download or measure that read it; null before.
    const Catalogue* RemoteCatalogue() const { return m_catalogue ? &*m_catalogue : nullptr; }
    const std::filesystem::path& CacheFolder() const { return m_cacheFolder; }
    const RemoteContentConfig& Config() const { return m_config; }

    // Blocks until work for the main thread is waiting (then true) or maxSeconds pass.
    // For loops that drive frames by hand, such as tests and benchmarks.
    bool WaitForActivity(double maxSeconds);

    static constexpr std::string_view kPartialFolder = ".partial";
    static constexpr std::string_view kCatalogueFile = "catalogue.json";

private:
    struct Shared;
    struct FileJob;
    struct Run;
    struct CheckOutcome;
    struct FileSink;

    bool Begin(std::string label, bool measureOnly, Completion completion);
    void Pump();
    void StartReadyWork();
    void SendCatalogueRequest();
    void OnCatalogueEnded(std::uint64_t runId, HttpResult result, std::shared_ptr<std::string> body,
                          std::string refusal);
    void OnChecked(std::uint64_t runId, std::shared_ptr<CheckOutcome> outcome);
    // Planning the cache, on a worker thread, once the catalogue has arrived: the
    // catalogue checked, the label's files listed, and those the cache lacks kept.
    // A size query only reads the cache; a download also refuses links in it.
    static CheckOutcome PlanCache(const std::string& body, const std::string& url, const std::string& label,
                                  const std::filesystem::path& cache, bool measureOnly);
    // The label's files, once each; a refusal when the catalogue lists one it may not.
    static std::string ListLabelFiles(const Catalogue& catalogue, const std::string& label,
                                      const std::filesystem::path& cache, const std::filesystem::path& partialFolder,
                                      bool measureOnly, std::vector<FileJob>& jobs);
    // Drops the files already valid in the cache (moving complete partials into place, or
    // staging them when a file is there), counting them in `reused`, and notes how much of
    // the others is on disk. A refusal when a partial file is a link or no plain file. In
    // a size query nothing is moved or removed, and nothing refused: it only counts.
    static std::string KeepMissing(std::vector<FileJob>& jobs, bool measureOnly, std::size_t& reused);
    // Whether the cache's disk can take what the run still fetches and keep the margin
    // free; otherwise the run fails.
    bool EnoughRoom(const CheckOutcome& planned);
    void StartFile(std::size_t index);
    void OnFileEnded(std::uint64_t runId, std::size_t index, HttpResult result, std::string refusal,
                     std::uint64_t bytesOnDisk);
    void OnVerified(std::uint64_t runId, std::size_t index, std::string error, bool staged);
    void SaveCatalogue();
    void OnCatalogueSaved(std::uint64_t runId, std::string error);
    bool AttemptFailed(const std::string& what, const std::string& reason, int& attempts, double& notBefore);
    void Fail(std::string error);
    void Succeed();
    void FinishIfSettled();
    void Complete(Result result);
    bool HasReadyWork() const;
    double Now() const;

    Runtime& m_runtime;
    HttpClient& m_client;
    RemoteContentConfig m_config;
    std::filesystem::path m_cacheFolder;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Run> m_run;
    std::optional<Catalogue> m_catalogue;
    std::uint64_t m_lastRunId = 0;
    Runtime::SystemId m_system = 0;
    DownloaderWorkers m_workers;  // last: its threads end before the rest goes
};

}  // namespace quodra
