/*
 * Fetches the files of one catalogue label into a cache folder, or only measures what such a
 * download would take. A run moves through phases: the catalogue is requested, a disk worker
 * parses it and compares it with the cache, missing files are transferred and verified, and the
 * catalogue is saved last. Run state belongs to the thread that calls Pump; HTTP and disk workers
 * get copies and report back by posting events to Shared, which Pump executes. Counters of
 * transfers and disk tasks under way decide when a failed run may end, so each start is paired
 * with a decrement in the handler of its event. Partial files outlive a run and let a later one
 * resume.
 */
#include "platform/assets/ContentDownloader.h"

#include "platform/assets/AssetPath.h"
#include "platform/assets/DiskSpace.h"
#include "platform/assets/FileVerifier.h"
#include "platform/assets/ServerText.h"
#include "platform/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace quodra {
namespace fs = std::filesystem;

namespace {

// Hashing, renaming and saving run on these threads, so that neither a frame nor the HTTP worker
// waits for the disk.
constexpr int kDiskThreads = 2;

// The last byte of the range is checked while parsing but not kept: FileSink counts the body
// itself and OnFileEnded compares that count with the catalogue's size.
struct ContentRange {
    std::uint64_t first = 0;
    std::optional<std::uint64_t> total;
};

// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*").
std::optional<ContentRange> ParseContentRange(std::string_view text) {
    // The whole text has to be digits: from_chars stops at the first other character, which leaves
    // ptr short of end, and a number beyond 64 bits gives an error code. Empty text, a sign or a
    // blank therefore fails.
    auto number = [](std::string_view digits, std::uint64_t& out) {
        const char* end = digits.data() + digits.size();
        auto [ptr, ec] = std::from_chars(digits.data(), end, out);
        return !digits.empty() && ec == std::errc() && ptr == end;
    };
    if (!text.starts_with("bytes ")) return std::nullopt;
    text.remove_prefix(6);
    const std::size_t dash = text.find('-');
    const std::size_t slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
    ContentRange range;
    std::uint64_t last = 0;
    // For "bytes 400-999/1000" the dash is at 3 and the slash at 7 once the prefix is gone, so
    // first is 400, last is 999 and the rest is the total, 1000.
    if (!number(text.substr(0, dash), range.first) || !number(text.substr(dash + 1, slash - dash - 1), last) ||
        last < range.first)
        return std::nullopt;
    const std::string_view total = text.substr(slash + 1);
    if (total != "*") {
        std::uint64_t value = 0;
        if (!number(total, value)) return std::nullopt;
        range.total = value;
    }
    return range;
}

std::string Hex64(std::uint64_t value) {
    // Sixteen digits and the terminating zero. Leading zeros are kept, so 1 becomes
    // 0000000000000001 and the names have one length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Names a partial file after what it will become, so that a partial of an older version
// of the same path is never resumed as the new one.
std::string PartialName(const CatalogueFile& file) {
    // The path is part of the name as well as the content hash: two paths with equal contents
    // would otherwise share one partial file, and parallel transfers would write into it together.
    // Changing this calculation orphans the partials that earlier runs left, since they are found
    // by name alone.
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const char c : file.path) {
        // Plain char may be signed; without the cast a byte of 0x80 or more would be extended with
        // one bits and the hash would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return file.sha256 + "-" + Hex64(hash) + ".part";
}

// Catalogue text (printable, the catalogue checks it) in a message: quoted, not too long.
std::string Quoted(std::string_view text) { return "'" + ServerText::Escape(text) + "'"; }

std::string Describe(const CatalogueFile& file, std::string_view asset) {
    return "file " + Quoted(file.path) + " (asset " + Quoted(asset) + ")";
}

// write may take fewer bytes than it was given: of 100 bytes it may take 60, and the loop goes on
// with the other 40. A call interrupted by a signal is repeated. On false, errno still holds the
// reason, which callers put into their message.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

// Held through a shared_ptr by the downloader, the HTTP handlers and the disk tasks, so a worker
// that finishes after the downloader is gone still has somewhere to post. Events receive the
// downloader as an argument instead of capturing it, so one left over at that point is simply not
// run. The mutex guards the event list; the counters are atomics because workers change them
// without it.
struct ContentDownloader::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::function<void(ContentDownloader&)>> events;  // run on the main thread
    std::atomic<std::uint64_t> downloaded{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> done{false};

    void Post(std::function<void(ContentDownloader&)> event) {
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
        // Notified after the lock is released, so that the woken thread does not run straight into
        // a held mutex.
        wake.notify_all();
    }
};

// One file that the cache lacks or holds in another version. It goes from Queued to Sending to
// Verifying and ends as Staged or Done; a failed transfer or check puts it back to Queued until
// the attempts run out. Files that are already right at their place get no job after KeepMissing.
struct ContentDownloader::FileJob {
    // Staged: complete and verified in the partial folder, waiting to replace the file at
    // its place, which the cached catalogue may still list; it goes there with the new
    // catalogue, so a download that fails leaves the cached collection whole.
    enum class State { Queued, Sending, Verifying, Staged, Done };

    // Nothing more has to be fetched. The run saves the catalogue once this holds for its whole
    // list.
    bool InHand() const { return state == State::Staged || state == State::Done; }

    CatalogueFile file;
    std::string asset;
    fs::path target;                // confined below the cache folder
    fs::path partial;               // in the partial folder
    std::uint64_t bytesOnDisk = 0;  // of the partial file, when the check or the last attempt ended
    State state = State::Queued;
    // Failed transfers and failed verifications count together, and progress made in between does
    // not reset the number.
    int attempts = 0;  // failed ones
    double notBefore = 0.0;
    HttpClient::TransferId transfer = 0;
};

// State of the one download or size query under way. Workers refer to it by id and to a job by its
// index, not by pointer, because the run may have ended when their event is handled; the job list
// keeps its order and length once OnChecked has set it, so an index stays valid.
struct ContentDownloader::Run {
    enum class Phase { Catalogue, Checking, Files, Saving };

    std::uint64_t id = 0;
    std::string label;
    bool measureOnly = false;
    Completion completion;
    Phase phase = Phase::Catalogue;
    HttpClient::TransferId catalogueTransfer = 0;
    int catalogueAttempts = 0;
    double catalogueNotBefore = 0.0;
    std::shared_ptr<std::string> catalogueText;
    std::vector<FileJob> jobs;
    // Includes the catalogue's own transfer.
    int transfers = 0;    // HTTP transfers under way
    int diskTasks = 0;    // worker tasks under way
    std::string failure;  // once set, the run ends as soon as nothing is under way
    bool cancelled = false;
    bool refused = false;  // the catalogue arrived and was refused, or the cache cannot be used
    Result result;
};

// Filled by PlanCache on a worker and handed over whole through a shared_ptr, so the job list is
// not copied with the event. When error is set, OnChecked takes nothing else from it. A size query
// leaves disk empty.
struct ContentDownloader::CheckOutcome {
    std::string error;
    std::optional<Catalogue> catalogue;
    std::vector<FileJob> jobs;
    std::size_t reused = 0;
    std::optional<DiskSpace::Figures> disk;  // of the cache, once planned
};

// The receiving end of one attempt at one file, used on the HTTP worker thread.
struct ContentDownloader::FileSink {
    fs::path path;
    std::uint64_t expected = 0;  // bytes of the whole file
    std::uint64_t start = 0;     // bytes on disk when the request was made
    std::uint64_t onDisk = 0;    // what the partial file holds; refusals leave it as it was
    int fd = -1;
    std::string refusal;
    bool dropPartial = false;  // the partial file cannot be resumed: removed after the attempt
    std::shared_ptr<Shared> shared;

    // The partial file is opened only after the answer has been judged, so a refused answer does
    // not truncate it. With 400 of 1000 bytes on disk, a 206 for "bytes 400-999/1000" is appended,
    // while a 206 from byte 0 or a 200 rewrites the file from the start. Returning false goes with
    // a text in refusal, which OnFileEnded reports as the reason.
    bool OnResponse(const HttpResponseHead& head) {
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
        if (head.status == 206) {
            const std::optional<ContentRange> range = ParseContentRange(head.contentRange);
            // Appending bytes that begin elsewhere, or that belong to a file of another length,
            // would only show up at the hash check after the whole transfer. A total of "*" is let
            // through, because the received bytes are counted anyway.
            if (!range || (range->total && *range->total != expected) || (range->first != start && range->first != 0)) {
                refusal = "the server answered the request for bytes from " + std::to_string(start) +
                          " with the range '" + ServerText::Escape(head.contentRange, 80) + "'";
                // A server that will not go on from these bytes would refuse them again on
                // every attempt: the next one asks for the whole file.
                dropPartial = start > 0;
                return false;
            }
            // From byte 0 whatever was asked: the whole file anew.
            if (range->first == 0) StartOver();
            // StartOver has set start to 0 by now if the range begins at byte 0, so this test has
            // to come after it.
            flags |= start > 0 ? O_APPEND : O_TRUNC;
        } else if (head.status == 200) {
            // An answer without a length is accepted: OnBody stops a body that is too long and
            // OnFileEnded notices one that is too short.
            if (head.contentLength && *head.contentLength != expected) {
                refusal = "the server sends " + std::to_string(*head.contentLength) + " bytes, the catalogue says " +
                          std::to_string(expected);
                return false;
            }
            // The whole file again (the server ignored the range).
            StartOver();
            flags |= O_TRUNC;
        } else {
            refusal = "HTTP " + std::to_string(head.status);
            // A partial that already has its full length, left by an attempt that broke at the
            // very end, asks for bytes past the end and gets 416. Dropping it makes the next
            // attempt fetch the whole file instead of asking the same again.
            if (head.status == 416 && start > 0) {
                refusal += " for the bytes from " + std::to_string(start);
                dropPartial = true;
            }
            return false;
        }
        fd = ::open(path.c_str(), flags, 0644);
        if (fd < 0) {
            refusal = "cannot write " + path.string() + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Writes from byte 0: what the partial file held no longer counts.
    void StartOver() {
        // The bytes on disk were counted as downloaded before the attempt began. If 400 of 1000
        // were there and the whole file comes again, leaving them in would bring the count to
        // 1400.
        shared->downloaded -= std::min(shared->downloaded.load(), start);
        start = 0;
        onDisk = 0;
    }

    bool OnBody(const char* data, std::size_t size) {
        // Compared by subtraction so that a sum cannot overflow. It relies on onDisk not exceeding
        // expected, which holds at the start because KeepMissing does not carry over longer
        // partials, and later because of this very test. With 900 of 1000 bytes received, a block
        // of 200 is refused.
        if (size > expected - onDisk) {
            refusal = "the server sends more than the catalogue's " + std::to_string(expected) + " bytes";
            return false;
        }
        if (!WriteAll(fd, data, size)) {
            refusal = "cannot write " + path.string() + ": " + std::strerror(errno);
            return false;
        }
        onDisk += size;
        shared->downloaded += size;
        return true;
    }

    // After the attempt, on the HTTP worker.
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!dropPartial) return;
        ::unlink(path.c_str());
        // Sets onDisk to 0 too, and with it the offset from which the next attempt resumes.
        StartOver();
    }
};

ContentDownloader::ContentDownloader(Runtime& runtime, HttpClient& client, RemoteContentConfig config,
                                     fs::path cacheFolder)
    : m_runtime(runtime),
      m_client(client),
      m_config(std::move(config)),
      m_cacheFolder(std::move(cacheFolder)),
      m_shared(std::make_shared<Shared>()),
      m_workers(kDiskThreads) {
    // The run advances in frames: finished transfers and disk tasks wait as events until Pump
    // handles them. Without KeepAwake an idle runtime might not produce the frames that the run
    // needs to go on.
    m_system = m_runtime.AddSystem(FramePhase::Input, [this] {
        Pump();
        if (Busy()) m_runtime.KeepAwake();  // progress and the outcome come in frames
    });
}

// A run still under way is dropped without calling its completion. Handlers that end after this
// touch Shared and their own captured data, not the downloader.
ContentDownloader::~ContentDownloader() {
    m_runtime.RemoveSystem(m_system);
    if (!m_run) return;
    if (m_run->catalogueTransfer) m_client.Cancel(m_run->catalogueTransfer);
    for (const FileJob& job : m_run->jobs)
        if (job.transfer) m_client.Cancel(job.transfer);
}

bool ContentDownloader::DownloadLabel(std::string label, Completion completion) {
    return Begin(std::move(label), false, std::move(completion));
}

bool ContentDownloader::MeasureLabel(std::string label, Completion completion) {
    return Begin(std::move(label), true, std::move(completion));
}

// False means that another run is active, and the completion given here is then not called.
// Unusable settings still return true: the failure is recorded and reaches the completion from a
// later Pump, so the caller is not called back from inside its own call.
bool ContentDownloader::Begin(std::string label, bool measureOnly, Completion completion) {
    if (m_run) {
        Log::Warning("[Content] a download of label " + Quoted(m_run->label) + " is already running; label " +
                     Quoted(label) + " is not started");
        return false;
    }
    m_run = std::make_unique<Run>();
    // Events carry this number, and a handler ignores one whose run is gone or has been replaced.
    m_run->id = ++m_lastRunId;
    m_run->label = std::move(label);
    m_run->measureOnly = measureOnly;
    m_run->completion = std::move(completion);
    m_shared->downloaded = 0;
    m_shared->total = 0;
    m_shared->done = false;
    if (std::string error = m_config.Validate(); !error.empty()) Fail("remote content settings: " + error);
    return true;
}

// Only marks the run as failed; the completion follows when the transfers and disk tasks under way
// have ended. An earlier failure keeps its own message. A save that a worker has already begun is
// not interrupted, so the new catalogue may be in place although the result says cancelled.
void ContentDownloader::Cancel() {
    if (!m_run || !m_run->failure.empty()) return;
    m_run->cancelled = true;
    Fail("the download of label " + Quoted(m_run->label) + " was cancelled");
}

ContentDownloader::Progress ContentDownloader::CurrentProgress() const {
    Progress progress;
    progress.totalBytes = m_shared->total.load();
    // Held to the total, so the fraction cannot pass 1.
    progress.downloadedBytes = std::min(m_shared->downloaded.load(), progress.totalBytes);
    progress.done = m_shared->done.load();
    // The total is 0 until the check has finished and also when nothing has to be fetched. The
    // fraction then stays at 0 and jumps to 1 at the end, which avoids dividing by zero. Otherwise
    // 250 of 1000 bytes give 0.25. A failed run sets done as well.
    if (progress.totalBytes > 0)
        progress.fraction = static_cast<double>(progress.downloadedBytes) / static_cast<double>(progress.totalBytes);
    else
        progress.fraction = progress.done ? 1.0 : 0.0;
    return progress;
}

// Sleeps until Pump may have something to do, or until the time is up, which returns false. It
// handles nothing itself, so the caller has to run Pump afterwards.
bool ContentDownloader::WaitForActivity(double maxSeconds) {
    // Asked first, because this kind of work is found by looking at the run and posts no event:
    // nothing would end the wait.
    if (HasReadyWork()) return true;
    std::unique_lock lock(m_shared->mutex);
    // The condition looks at the list itself, so an event posted before the wait began is noticed
    // and a spurious wake-up goes back to sleep. A negative time counts as 0.
    return m_shared->wake.wait_for(lock, std::chrono::duration<double>(std::max(0.0, maxSeconds)),
                                   [this] { return !m_shared->events.empty(); });
}

// Tells whether Pump has work that does not depend on an event: ending a failed run that has
// settled, sending the catalogue request, or starting a queued file while a transfer slot is free.
bool ContentDownloader::HasReadyWork() const {
    if (!m_run) return false;
    if (!m_run->failure.empty()) return m_run->transfers == 0 && m_run->diskTasks == 0;
    if (m_run->phase == Run::Phase::Catalogue) return m_run->catalogueTransfer == 0;
    if (m_run->phase != Run::Phase::Files || m_run->transfers >= m_config.parallelTransfers) return false;
    return std::any_of(m_run->jobs.begin(), m_run->jobs.end(),
                       [](const FileJob& job) { return job.state == FileJob::State::Queued; });
}

double ContentDownloader::Now() const { return m_runtime.Clock().realTime; }

// The order matters: events come first because they free transfer slots, queue files again or
// record a failure, then new transfers start from that state, and last a failed run with nothing
// under way is ended.
void ContentDownloader::Pump() {
    std::vector<std::function<void(ContentDownloader&)>> events;
    {
        // The list is swapped out and its events run without the lock, so workers can post
        // meanwhile and an event that leads to a post on this thread does not lock the mutex
        // twice. What arrives now waits for the next Pump.
        std::lock_guard lock(m_shared->mutex);
        events.swap(m_shared->events);
    }
    for (auto& event : events) event(*this);
    StartReadyWork();
    FinishIfSettled();
}

void ContentDownloader::StartReadyWork() {
    if (!m_run || !m_run->failure.empty()) return;
    const double now = Now();
    if (m_run->phase == Run::Phase::Catalogue) {
        if (m_run->catalogueTransfer == 0 && now >= m_run->catalogueNotBefore) SendCatalogueRequest();
        return;
    }
    if (m_run->phase != Run::Phase::Files) return;
    // StartFile raises the transfer count, which ends the loop at the limit. A file still in its
    // retry delay is passed over, and the ones after it may start.
    for (std::size_t i = 0; i < m_run->jobs.size() && m_run->transfers < m_config.parallelTransfers; ++i) {
        const FileJob& job = m_run->jobs[i];
        if (job.state == FileJob::State::Queued && now >= job.notBefore) StartFile(i);
    }
}

void ContentDownloader::SendCatalogueRequest() {
    Run& run = *m_run;
    // Shared by the handlers, which run after this function has returned.
    auto body = std::make_shared<std::string>();
    auto refusal = std::make_shared<std::string>();
    HttpRequest request;
    request.url = m_config.CatalogueUrl();
    request.maxBodyBytes = CatalogueLimits{}.maxTextBytes;
    // Files are bounded by the minimum rate, which keeps a slow link going; the catalogue
    // is small and everything waits for it, so it also has a deadline.
    request.deadlineSeconds = m_config.catalogueDeadlineSeconds;
    HttpHandlers handlers;
    handlers.onResponse = [refusal](const HttpResponseHead& head) {
        if (head.status == 200) return true;
        *refusal = "HTTP " + std::to_string(head.status);
        return false;
    };
    handlers.onBody = [body](const char* data, std::size_t size) {
        body->append(data, size);
        return true;
    };
    // Posts instead of handling the result here, because the run may only be touched where Pump
    // runs.
    handlers.onFinished = [shared = m_shared, runId = run.id, body, refusal](const HttpResult& result) {
        shared->Post([runId, result, body, refusal](ContentDownloader& self) {
            self.OnCatalogueEnded(runId, result, body, *refusal);
        });
    };
    ++run.transfers;
    // Even a transfer that ends at once is handled by a later Pump, so the id is stored here
    // before OnCatalogueEnded sets it back to 0.
    run.catalogueTransfer = m_client.Start(std::move(request), std::move(handlers));
}

void ContentDownloader::OnCatalogueEnded(std::uint64_t runId, HttpResult result, std::shared_ptr<std::string> body,
                                         std::string refusal) {
    if (!m_run || m_run->id != runId) return;
    Run& run = *m_run;
    // Counted down before the failure test: a failed run waits for this number to reach 0 and
    // would not end otherwise.
    --run.transfers;
    run.catalogueTransfer = 0;
    if (!run.failure.empty()) return;
    const std::string url = m_config.CatalogueUrl();
    // An oversized catalogue is an answer that was turned down, not an unreachable server;
    // FinishIfSettled logs a size query that fails this way as a warning.
    run.refused = result.tooLong;
    if (!result.completed || !refusal.empty()) {
        AttemptFailed("the remote catalogue " + url, refusal.empty() ? result.error : refusal, run.catalogueAttempts,
                      run.catalogueNotBefore);
        return;
    }

    run.phase = Run::Phase::Checking;
    run.catalogueText = body;
    ++run.diskTasks;
    // The task takes copies and calls a static function, so it does not read the downloader while
    // the main thread changes it.
    m_workers.Post([shared = m_shared, runId, body, url, label = run.label, cache = m_cacheFolder,
                    measureOnly = run.measureOnly] {
        auto outcome = std::make_shared<CheckOutcome>(PlanCache(*body, url, label, cache, measureOnly));
        shared->Post([runId, outcome](ContentDownloader& self) { self.OnChecked(runId, outcome); });
    });
}

// Runs on a disk worker and turns the catalogue text into the list of files to fetch. The
// catalogue is parsed, its collection name is checked, the label's files are listed and those
// already in the cache are taken out. A download also creates the partial folder and tidies
// partial files, while a size query leaves the disk as it is.
ContentDownloader::CheckOutcome ContentDownloader::PlanCache(const std::string& body, const std::string& url,
                                                             const std::string& label, const fs::path& cache,
                                                             bool measureOnly) {
    CheckOutcome outcome;
    Catalogue::Result parsed = Catalogue::Parse(body, url);
    if (!parsed.error.empty()) {
        outcome.error = "the remote catalogue is refused: " + parsed.error;
        return outcome;
    }
    if (parsed.catalogue.Collection() != "remote") {
        outcome.error = "the remote catalogue " + url + " describes the collection " +
                        Quoted(parsed.catalogue.Collection()) + ", not 'remote'";
        return outcome;
    }
    // A size query only reads: whatever it cannot trust counts as missing, and the
    // download that follows refuses it with the reason.
    if (measureOnly) {
        // If this place is refused, the path is empty, the jobs get no partial file and their full
        // size counts as missing.
        const AssetPath::Confined partialFolder = AssetPath::ConfineWithoutLinks(cache, kPartialFolder);
        outcome.error = ListLabelFiles(parsed.catalogue, label, cache, partialFolder.path, true, outcome.jobs);
        if (outcome.error.empty()) outcome.error = KeepMissing(outcome.jobs, true, outcome.reused);
        if (outcome.error.empty()) outcome.catalogue = std::move(parsed.catalogue);
        return outcome;
    }
    // The cache holds plain files and folders only: a link where the downloader reads,
    // writes or renames is refused, never followed.
    for (const std::string_view own : {kPartialFolder, kCatalogueFile}) {
        const AssetPath::Confined place = AssetPath::ConfineWithoutLinks(cache, own);
        if (!place.Ok()) {
            outcome.error = "the download cache " + cache.string() + " cannot be used: " + place.error;
            return outcome;
        }
    }
    std::error_code ec;
    fs::create_directories(cache / kPartialFolder, ec);
    // Confined a second time, because the first look may have been at a folder that did not exist
    // yet.
    const AssetPath::Confined partialFolder = AssetPath::ConfineWithoutLinks(cache, kPartialFolder);
    if (ec || !partialFolder.Ok()) {
        outcome.error =
            "the download cache " + cache.string() + " cannot be used: " + (ec ? ec.message() : partialFolder.error);
        return outcome;
    }
    outcome.error = ListLabelFiles(parsed.catalogue, label, cache, partialFolder.path, false, outcome.jobs);
    if (outcome.error.empty()) outcome.error = KeepMissing(outcome.jobs, false, outcome.reused);
    if (!outcome.error.empty()) return outcome;
    // Read after KeepMissing has removed worthless partials, so the space they took already counts
    // as free.
    outcome.disk = DiskSpace::Of(cache);
    outcome.catalogue = std::move(parsed.catalogue);
    return outcome;
}

// Adds one job for each distinct path, in catalogue order, and returns an empty text or the reason
// for refusing the catalogue. With measureOnly a place that cannot be used leaves the target empty
// instead of ending the listing; a path that fails AssetPath::Check is refused in both modes.
std::string ContentDownloader::ListLabelFiles(const Catalogue& catalogue, const std::string& label,
                                              const fs::path& cache, const fs::path& partialFolder,
                                              bool measureOnly, std::vector<FileJob>& jobs) {
    // Holds indices, not pointers, since the job list may move in memory as it grows.
    std::map<std::string, std::size_t> byPath;
    for (const CatalogueEntry* entry : catalogue.WithLabel(label)) {
        for (const CatalogueFile& file : entry->files) {
            const std::string what = Describe(file, entry->name);
            // Without a slash find returns npos and the whole path is taken, so a plain file with
            // the folder's name is caught too.
            const std::string_view first = std::string_view(file.path).substr(0, file.path.find('/'));
            if (file.path == kCatalogueFile || first == kPartialFolder)
                return "the remote catalogue lists " + what + ", a name the download cache keeps for itself";
            // Assets may share a file. If size and hash agree, one job is enough, named after the
            // first asset; fetching it twice would have two transfers write one partial file. If
            // they differ, no single file could satisfy both entries.
            if (auto known = byPath.find(file.path); known != byPath.end()) {
                const CatalogueFile& other = jobs[known->second].file;
                if (other.size != file.size || other.sha256 != file.sha256)
                    return "the remote catalogue lists " + what + " twice with different contents";
                continue;
            }
            if (std::string reason = AssetPath::Check(file.path); !reason.empty())
                return "the remote catalogue lists " + what + ", which is refused: " + reason;
            const AssetPath::Confined target = AssetPath::ConfineWithoutLinks(cache, file.path);
            if (!target.Ok() && !measureOnly) return "the download cache cannot take " + what + ": " + target.error;
            FileJob job;
            job.file = file;
            job.asset = entry->name;
            job.target = target.path;  // empty in a size query that cannot trust the place
            if (!partialFolder.empty()) job.partial = partialFolder / PartialName(file);
            byPath.emplace(file.path, jobs.size());
            jobs.push_back(std::move(job));
        }
    }
    return {};
}

// Replaces the list by the jobs that still need something and counts the files whose contents are
// already there. Both the file at its place and a partial of full length are checked against the
// catalogue's hash, so existing files are read here, before the first transfer starts.
std::string ContentDownloader::KeepMissing(std::vector<FileJob>& jobs, bool measureOnly, std::size_t& reused) {
    reused = 0;
    std::vector<FileJob> missing;
    std::error_code ec;
    for (FileJob& job : jobs) {
        if (!job.target.empty() && FileVerifier::Verify(job.target, job.file.size, job.file.sha256).Valid()) {
            ++reused;
            continue;
        }
        // symlink_status describes a link itself and not what it points to, which the link test
        // further down depends on.
        const fs::file_status status = job.partial.empty() ? fs::file_status() : fs::symlink_status(job.partial, ec);
        if (measureOnly) {
            // Counted, never changed.
            const bool plain = fs::is_regular_file(status);
            std::uintmax_t partialSize = plain ? fs::file_size(job.partial, ec) : 0;
            // For a file of 1000 bytes a partial of 400 counts as 400 present. One of 1000 counts
            // as reused if its hash is right and as 0 if not, and one of 1200 counts as 0.
            if (ec || partialSize > job.file.size) partialSize = 0;
            const bool complete = partialSize == job.file.size;
            if (complete && FileVerifier::Verify(job.partial, job.file.size, job.file.sha256).Valid()) {
                ++reused;
                continue;
            }
            job.bytesOnDisk = complete ? 0 : partialSize;
            missing.push_back(std::move(job));
            continue;
        }
        if (fs::is_symlink(status))
            return "the download cache cannot take " + Describe(job.file, job.asset) + ": the symbolic link " +
                   job.partial.string() + " is not followed";
        if (fs::exists(status) && !fs::is_regular_file(status))
            return "the download cache cannot take " + Describe(job.file, job.asset) + ": its partial file " +
                   job.partial.string() + " is not a plain file";
        std::uintmax_t partialSize = fs::is_regular_file(status) ? fs::file_size(job.partial, ec) : 0;
        if (ec) partialSize = 0;
        if (partialSize == job.file.size && FileVerifier::Verify(job.partial, job.file.size, job.file.sha256).Valid()) {
            ++reused;
            // Something is at the target that failed the check above. It may still be the version
            // the cached catalogue lists, so the finished partial waits for SaveCatalogue. The job
            // stays in the list although it counts as reused.
            if (fs::exists(fs::symlink_status(job.target, ec))) {
                job.state = FileJob::State::Staged;
                missing.push_back(std::move(job));
                continue;
            }
            fs::create_directories(job.target.parent_path(), ec);
            if (!ec) fs::rename(job.partial, job.target, ec);
            if (!ec) continue;
            // The move failed, so the file is not reused after all. Its partial has the full size,
            // so the next block removes it and the file is fetched anew.
            --reused;
        }
        if (partialSize >= job.file.size) {
            // Complete but wrong, or longer than the file can be: worth nothing.
            fs::remove(job.partial, ec);
            partialSize = 0;
        }
        // Below the file's size here, or 0 for an empty file, which the subtractions in OnChecked
        // and FileSink rely on.
        job.bytesOnDisk = partialSize;
        missing.push_back(std::move(job));
    }
    jobs = std::move(missing);
    return {};
}

// Takes over the plan and picks the next phase. A size query ends here with its figures, a
// download whose jobs are all in hand goes straight to saving, and the others start transferring.
void ContentDownloader::OnChecked(std::uint64_t runId, std::shared_ptr<CheckOutcome> outcome) {
    if (!m_run || m_run->id != runId) return;
    Run& run = *m_run;
    --run.diskTasks;
    if (!run.failure.empty()) return;
    if (!outcome->error.empty()) {
        run.refused = true;
        Fail(outcome->error);
        return;
    }
    m_catalogue = std::move(outcome->catalogue);
    run.jobs = std::move(outcome->jobs);
    run.result.filesReused = outcome->reused;
    std::uint64_t total = 0;
    std::uint64_t onDisk = 0;
    for (const FileJob& job : run.jobs) {
        // Staged files need no transfer and stay out of the progress figures.
        if (job.InHand()) continue;
        total += job.file.size;
        onDisk += job.bytesOnDisk;
    }
    // With one file of 1000 bytes, 400 of them on disk, and another of 500 with none, the total is
    // 1500, the progress starts at 400 and 1100 bytes are to be fetched.
    run.result.bytesToFetch = total - onDisk;
    m_shared->total = total;
    m_shared->downloaded = onDisk;
    if (!run.measureOnly && !EnoughRoom(*outcome)) return;
    if (run.measureOnly) {
        // Succeed destroys the run, so the reference above must not be used after it.
        Succeed();
    } else if (std::all_of(run.jobs.begin(), run.jobs.end(), [](const FileJob& job) { return job.InHand(); })) {
        // An empty list counts as complete as well: the catalogue is saved even when no file had
        // to be fetched.
        SaveCatalogue();
    } else {
        run.phase = Run::Phase::Files;
    }
}

bool ContentDownloader::EnoughRoom(const CheckOutcome& planned) {
    Run& run = *m_run;
    if (!planned.disk) {
        Log::Warning("[Content] the free space of the download cache's disk (" + m_cacheFolder.string() +
                     ") cannot be read; the download goes ahead unchecked");
        return true;
    }
    // Checked once, before anything is written: a download that would leave the disk
    // without room for the game's own files (the child's progress) does not start.
    const DiskSpace::Figures& disk = *planned.disk;
    // The catalogue is written too, so its size counts. For a file, what its partial already takes
    // is subtracted, because resuming adds only the rest.
    std::uint64_t writes = disk.Taken(run.catalogueText->size());
    for (const FileJob& job : run.jobs)
        if (!job.InHand()) writes += disk.Taken(job.file.size) - disk.Taken(job.bytesOnDisk);
    const std::uint64_t margin = m_config.FreeSpaceMargin();
    // Tested in two steps because the values are unsigned. With 500 bytes available and 900 to
    // write the first test fails, where the difference would wrap around to a huge number. With
    // 1000 available, 900 to write and a margin of 200, the remaining 100 are too few.
    if (disk.available >= writes && disk.available - writes >= margin) return true;
    Fail("not enough free space: the download needs " + std::to_string(writes) + " bytes and " +
         std::to_string(margin) + " must stay free for the game's own files, but the disk of the download cache " +
         m_cacheFolder.string() + " has " + std::to_string(disk.available) + " bytes free");
    return false;
}

// Starts one attempt, which resumes after the bytes already on disk. The sink is shared by the
// three handlers and lives until the last of them is released.
void ContentDownloader::StartFile(std::size_t index) {
    Run& run = *m_run;
    FileJob& job = run.jobs[index];
    auto sink = std::make_shared<FileSink>();
    sink->path = job.partial;
    sink->expected = job.file.size;
    sink->start = job.bytesOnDisk;
    sink->onDisk = job.bytesOnDisk;
    sink->shared = m_shared;

    HttpRequest request;
    request.url = m_config.FileUrl(job.file.path);
    request.rangeStart = job.bytesOnDisk;
    // Bounds the body even when the server ignores the range and sends the whole file.
    request.maxBodyBytes = job.file.size;
    HttpHandlers handlers;
    handlers.onResponse = [sink](const HttpResponseHead& head) { return sink->OnResponse(head); };
    handlers.onBody = [sink](const char* data, std::size_t size) { return sink->OnBody(data, size); };
    handlers.onFinished = [sink, runId = run.id, index](const HttpResult& result) {
        // Close comes before the values are read: it can drop the partial file and set onDisk to
        // 0, and the figure posted here decides where the next attempt starts.
        sink->Close();
        sink->shared->Post([runId, index, result, refusal = sink->refusal, onDisk = sink->onDisk](
                               ContentDownloader& self) { self.OnFileEnded(runId, index, result, refusal, onDisk); });
    };
    job.state = FileJob::State::Sending;
    ++run.transfers;
    job.transfer = m_client.Start(std::move(request), std::move(handlers));
}

void ContentDownloader::OnFileEnded(std::uint64_t runId, std::size_t index, HttpResult result, std::string refusal,
                                    std::uint64_t bytesOnDisk) {
    if (!m_run || m_run->id != runId || index >= m_run->jobs.size()) return;
    Run& run = *m_run;
    FileJob& job = run.jobs[index];
    --run.transfers;
    job.transfer = 0;
    // Kept for failed attempts too, so the next one resumes there instead of starting again.
    job.bytesOnDisk = bytesOnDisk;
    if (!run.failure.empty()) return;

    std::string reason = refusal;
    if (reason.empty() && !result.completed) reason = result.error;
    // A transfer can end without an error and still be short, for instance when a 206 covers fewer
    // bytes than were asked for.
    if (reason.empty() && job.bytesOnDisk != job.file.size)
        reason = "the transfer ended after " + std::to_string(job.bytesOnDisk) + " of the catalogue's " +
                 std::to_string(job.file.size) + " bytes";
    if (!reason.empty()) {
        // Set before AttemptFailed: if another attempt is allowed, StartReadyWork picks the job up
        // by this state once notBefore has passed.
        job.state = FileJob::State::Queued;
        AttemptFailed(Describe(job.file, job.asset), reason, job.attempts, job.notBefore);
        return;
    }

    job.state = FileJob::State::Verifying;
    ++run.diskTasks;
    // Size and count are right by now, but only the hash tells whether resumed pieces belong
    // together, so it is computed over the whole partial file. The paths are copied because the
    // job belongs to the main thread.
    m_workers.Post([shared = m_shared, runId, index, file = job.file, partial = job.partial, target = job.target] {
        std::string error;
        bool staged = false;
        const FileVerifier::Check check = FileVerifier::Verify(partial, file.size, file.sha256);
        std::error_code ec;
        if (!check.Valid()) {
            error = check.reason;
            fs::remove(partial, ec);
            // The whole file had been counted as downloaded and has to come again.
            shared->downloaded -= std::min(shared->downloaded.load(), file.size);
        } else if (fs::exists(fs::symlink_status(target, ec))) {
            staged = true;  // replaces a file the cached catalogue may list: with the catalogue
        } else {
            // No fsync: it would double the time of a download, and a file torn by a power
            // cut fails the size and SHA-256 check that comes before every use and every
            // download, so it is fetched again instead of used.
            fs::create_directories(target.parent_path(), ec);
            if (!ec) fs::rename(partial, target, ec);
            if (ec) error = "it cannot be moved into the cache: " + ec.message();
        }
        shared->Post([runId, index, error, staged](ContentDownloader& self) {
            self.OnVerified(runId, index, error, staged);
        });
    });
}

void ContentDownloader::OnVerified(std::uint64_t runId, std::size_t index, std::string error, bool staged) {
    if (!m_run || m_run->id != runId || index >= m_run->jobs.size()) return;
    Run& run = *m_run;
    FileJob& job = run.jobs[index];
    --run.diskTasks;
    if (!error.empty()) {
        // The next attempt asks for the whole file, whatever became of the partial.
        job.bytesOnDisk = 0;
        job.state = FileJob::State::Queued;
        if (run.failure.empty()) AttemptFailed(Describe(job.file, job.asset), error, job.attempts, job.notBefore);
        return;
    }
    job.state = staged ? FileJob::State::Staged : FileJob::State::Done;
    ++run.result.filesFetched;
    if (!run.failure.empty()) return;
    // Becomes true with the last outstanding file, so the save is started once.
    if (std::all_of(run.jobs.begin(), run.jobs.end(), [](const FileJob& j) { return j.InHand(); })) SaveCatalogue();
}

// Moves the staged files into place and then replaces the cached catalogue, in one disk task. The
// text saved is the one received from the server, not a new rendering of the parsed catalogue.
void ContentDownloader::SaveCatalogue() {
    Run& run = *m_run;
    run.phase = Run::Phase::Saving;
    ++run.diskTasks;
    std::vector<std::pair<fs::path, fs::path>> staged;  // partial file, place
    for (const FileJob& job : run.jobs)
        if (job.state == FileJob::State::Staged) staged.emplace_back(job.partial, job.target);
    m_workers.Post([shared = m_shared, runId = run.id, text = run.catalogueText, cache = m_cacheFolder, staged] {
        const fs::path temporary = cache / kPartialFolder / "catalogue.json.tmp";
        std::string error;
        std::error_code ec;
        // The files that replace others first, then the catalogue that lists them: until
        // the last rename the cached catalogue's own files are gone one by one, which a
        // cut here leaves for the next download to finish.
        for (const auto& [partial, target] : staged) {
            fs::create_directories(target.parent_path(), ec);
            if (!ec) fs::rename(partial, target, ec);
            if (ec) {
                error = "the file " + target.string() + " cannot be moved into the cache: " + ec.message();
                shared->Post([runId, error](ContentDownloader& self) { self.OnCatalogueSaved(runId, error); });
                return;
            }
        }
        // An error here is not looked at, because open then fails and reports it.
        fs::create_directories(temporary.parent_path(), ec);
        // Not followed: a link planted under this name is refused, never written through.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            const bool written = WriteAll(fd, text->data(), text->size());
            // Kept aside because close may overwrite errno. The message then uses the value that
            // belongs to the step that failed.
            const int writeErrno = errno;
            const bool closed = ::close(fd) == 0;
            if (!written || !closed)
                error = std::string("it cannot be written: ") + std::strerror(written ? errno : writeErrno);
        } else if (errno == ELOOP) {
            error = "the symbolic link " + temporary.string() + " is not followed";
        } else {
            error = std::string("it cannot be created: ") + std::strerror(errno);
        }
        if (error.empty()) {
            // The text goes to a temporary file first and the rename swaps it in as one step, so a
            // reader finds the old catalogue or the new one and not half of one.
            fs::rename(temporary, cache / kCatalogueFile, ec);
            if (ec) error = "it cannot be moved into place: " + ec.message();
        }
        if (!error.empty()) error = "the catalogue " + (cache / kCatalogueFile).string() + ": " + error;
        shared->Post([runId, error](ContentDownloader& self) { self.OnCatalogueSaved(runId, error); });
    });
}

void ContentDownloader::OnCatalogueSaved(std::uint64_t runId, std::string error) {
    if (!m_run || m_run->id != runId) return;
    --m_run->diskTasks;
    if (!m_run->failure.empty()) return;
    if (!error.empty()) {
        Fail(std::move(error));
        return;
    }
    Succeed();
}

// Counts a failure of the catalogue or of one file and either sets the time for another attempt or
// fails the run. The two references point into the run or its job, so the counts last from one
// attempt to the next.
bool ContentDownloader::AttemptFailed(const std::string& what, const std::string& reason, int& attempts,
                                      double& notBefore) {
    ++attempts;
    // With a retryCount of 2 three attempts are allowed: the first two failures set notBefore and
    // the third ends the run. A negative setting still leaves one attempt.
    const int allowed = 1 + std::max(0, m_config.retryCount);
    if (attempts < allowed) {
        // A size query that cannot reach the server is what an offline start looks like.
        Log::Write(m_run && m_run->measureOnly ? LogLevel::Info : LogLevel::Warning,
                   "[Content] " + what + ": " + reason + "; trying again (attempt " + std::to_string(attempts + 1) +
                       " of " + std::to_string(allowed) + ")");
        notBefore = Now() + m_config.retryDelaySeconds;
        return true;
    }
    Fail(what + ": " + reason + (attempts > 1 ? " (" + std::to_string(attempts) + " attempts)" : std::string()));
    return false;
}

// Records the first failure and keeps it: the cancelled transfers report errors of their own
// afterwards, which must not replace the cause. The completion is not called from here but by
// FinishIfSettled. Needs an active run.
void ContentDownloader::Fail(std::string error) {
    Run& run = *m_run;
    if (!run.failure.empty()) return;
    run.failure = std::move(error);
    // In-flight transfers end with "cancelled"; the run completes once they all have, so
    // that no partial file is still being written when a new download starts.
    if (run.catalogueTransfer) m_client.Cancel(run.catalogueTransfer);
    for (const FileJob& job : run.jobs)
        if (job.transfer) m_client.Cancel(job.transfer);
}

// The ending for failed and cancelled runs; successful ones go through Succeed, which is reached
// with no transfer or disk task left.
void ContentDownloader::FinishIfSettled() {
    if (!m_run || m_run->failure.empty() || m_run->transfers > 0 || m_run->diskTasks > 0) return;
    Result result = m_run->result;
    result.succeeded = false;
    result.error = m_run->failure;
    const std::string line = "[Content] label " + Quoted(m_run->label) + ": " + result.error;
    // A size query that cannot reach the server is what an offline start looks like; one
    // that was answered with a catalogue it refuses is worth a warning.
    if (m_run->measureOnly)
        Log::Write(m_run->refused ? LogLevel::Warning : LogLevel::Info, line);
    else if (m_run->cancelled)
        Log::Warning(line);
    else
        Log::Error(line);
    Complete(std::move(result));
}

void ContentDownloader::Succeed() {
    Result result = m_run->result;
    result.succeeded = true;
    if (!m_run->measureOnly)
        Log::Info("[Content] label " + Quoted(m_run->label) + ": " + std::to_string(result.filesFetched) +
                  " files fetched (" + std::to_string(result.bytesToFetch) + " bytes), " +
                  std::to_string(result.filesReused) + " already in the cache");
    Complete(std::move(result));
}

// The completion is moved out and the run destroyed before the call, so that the completion can
// start the next download: Begin would refuse it while m_run is set. Callers must not use the run
// after this returns.
void ContentDownloader::Complete(Result result) {
    m_shared->done = true;
    Completion completion = std::move(m_run->completion);
    m_run.reset();
    if (completion) completion(result);
}

}  // namespace quodra
