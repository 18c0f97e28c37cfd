/*
 * Joins a test server, a runtime, an HTTP client and a ContentDownloader, so that a test can run a
 * download and then inspect the traffic and the cache. Publish() puts the fixture on the server;
 * Download() and Measure() both go through RunOnce(), which steps the runtime until the completion
 * arrives. Each run has its own round number, sent as a request header, by which the server's
 * statistics are split. Client and downloader are made on first use, so config has to be changed
 * before that.
 */
#include "DownloadRig.h"

#include "platform/assets/FileVerifier.h"
#include "platform/assets/Sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace quodra::testing {
namespace fs = std::filesystem;

RemoteFixture DownloadRig::DefaultCollection() {
    RemoteFixture remote;
    remote.AddFile("forest/fox/colored.png", 300000);
    remote.AddFile("forest/fox/white.png", 120000);
    remote.AddFile("sea/whale.json", 2000);
    // Outside the label the rig downloads, so a run that fetches it has taken too much.
    remote.AddFile("later/big.bin", 50000, {"later"});
    return remote;
}

DownloadRig::DownloadRig() : DownloadRig(DefaultCollection()) {}

DownloadRig::DownloadRig(RemoteFixture fixture) : remote(std::move(fixture)) {
    config.baseUrl = server.Url();
    config.bucketId = "bucket-1";
    config.badge = "latest";
    // No retries, so that a single failure ends the run unless a test asks for more.
    config.retryCount = 0;
    config.retryDelaySeconds = 0.0;
    // Generous, so that a busy machine never stalls a healthy transfer; stall tests shorten it.
    config.stallTimeoutSeconds = 5.0;
    Publish();
}

void DownloadRig::Publish() {
    server.Serve(ServerPath("catalogue.json"), remote.CatalogueText());
    for (const auto& [path, bytes] : remote.Files()) server.Serve(ServerPath(path), bytes);
}

ContentDownloader& DownloadRig::Downloader() {
    if (!m_downloader) {
        // A client the test has put in place is kept as it is, without the round header added
        // below.
        if (!client) {
            client = std::make_unique<HttpClient>(config.ClientSettings());
            // The hook asks for the round at each request, so one client can serve many runs.
            client->SetRequestHook(
                [this](HttpRequest& request) { request.SetHeader(TestServer::kRoundHeader, LastRound()); });
        }
        m_downloader = std::make_unique<ContentDownloader>(*runtime, *client, config, Cache());
    }
    return *m_downloader;
}

// Drops the downloader but keeps the client and the cache: the next run starts with a new
// downloader that has only the files on disk to go by.
void DownloadRig::Reset() { m_downloader.reset(); }

ContentDownloader::Result DownloadRig::Download(const std::function<void()>& eachFrame) {
    return RunOnce(false, eachFrame);
}

ContentDownloader::Result DownloadRig::Measure() { return RunOnce(true, {}); }

ContentDownloader::Result DownloadRig::RunOnce(bool measure, const std::function<void()>& eachFrame) {
    std::vector<ContentDownloader::Result> results;
    const std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
    auto completion = [&](const ContentDownloader::Result& result) {
        results.push_back(result);
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    };
    ContentDownloader& downloader = Downloader();
    // Counted before the start, so that the first request already carries the new round.
    ++m_round;
    const bool started =
        measure ? downloader.MeasureLabel(kLabel, completion) : downloader.DownloadLabel(kLabel, completion);
    EXPECT_TRUE(started);
    while (started && results.empty()) {
        // A safety net against a downloader that stops moving, not a speed check.
        if (!downloader.WaitForActivity(10.0)) {
            ADD_FAILURE() << "the downloader went quiet for 10 s";
            break;
        }
        runtime.Step();
        if (eachFrame) eachFrame();
    }
    // A few more frames, in which a second completion would show up and fail the count below.
    runtime.Step(3);
    EXPECT_EQ(results.size(), 1u) << "one completion per download";
    EXPECT_TRUE(onMainThread);
    // An empty result after a timeout lets the calling test go on to its own checks instead of
    // reading a missing element.
    return results.empty() ? ContentDownloader::Result{} : results.front();
}

// Sums over all runs so far; the catalogue is not among the fixture's files and so is not counted.
std::uint64_t DownloadRig::FileBytesSent() const {
    std::uint64_t total = 0;
    for (const auto& [path, bytes] : remote.Files()) total += server.Stats(ServerPath(path)).bodyBytes;
    return total;
}

std::uint64_t DownloadRig::FileBytesSentInLastRun() const {
    std::uint64_t total = 0;
    for (const auto& [path, bytes] : remote.Files()) {
        const TestServer::PathStats stats = server.Stats(ServerPath(path));
        // A path not requested in the last run has no entry for that round and adds nothing.
        if (auto it = stats.rounds.find(LastRound()); it != stats.rounds.end()) total += it->second.bodyBytes;
    }
    return total;
}

std::uint64_t DownloadRig::PartialBytes(const std::string& path) const {
    const fs::path folder = Cache() / ContentDownloader::kPartialFolder;
    if (!fs::is_directory(folder)) return 0;
    const std::string hash = Sha256::Of(remote.Bytes(path));
    std::uint64_t total = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(hash)) total += entry.file_size();
    return total;
}

std::uint64_t DownloadRig::StillMissing() const {
    std::uint64_t missing = 0;
    for (const std::string& path : remote.PathsWithLabel(kLabel)) {
        const std::string& bytes = remote.Bytes(path);
        // A file under its final name counts as present only if its content is right. Otherwise
        // its size less the partial bytes is missing: 300000 bytes with 100000 in partial files
        // leave 200000.
        if (fs::exists(Cache() / path) && ReadFile(Cache() / path) == bytes) continue;
        missing += bytes.size() - PartialBytes(path);
    }
    return missing;
}

void DownloadRig::ExpectOnlyVerifiedFiles() const {
    // Runs while the downloader renames and removes partial files: nothing here may throw.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Cache(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        if (!entry.is_regular_file(ec)) continue;
        const std::string relative = entry.path().lexically_relative(Cache()).generic_string();
        // The slash keeps a file whose name merely begins like the partial folder's from being
        // skipped.
        if (relative.starts_with(std::string(ContentDownloader::kPartialFolder) + "/")) continue;
        if (relative == ContentDownloader::kCatalogueFile) {
            EXPECT_EQ(ReadFile(entry.path()), remote.CatalogueText());
            continue;
        }
        const auto listed = remote.Files().find(relative);
        if (listed == remote.Files().end()) {
            ADD_FAILURE() << "the cache holds " << relative << ", which the collection does not list";
            continue;
        }
        // EXPECT_TRUE on the comparison, not EXPECT_EQ, which would print the whole contents of
        // both files on a failure.
        EXPECT_TRUE(ReadFile(entry.path()) == listed->second)
            << relative << " is in the cache under its final name without being right";
    }
}

// The first check says that what is there is right, the loop that nothing of the label is absent;
// only together do they show a complete download.
void DownloadRig::ExpectLabelInCache() const {
    ExpectOnlyVerifiedFiles();
    for (const std::string& path : remote.PathsWithLabel(kLabel))
        EXPECT_TRUE(fs::exists(Cache() / path)) << path << " is missing from the cache";
}

std::string DownloadRig::ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quodra::testing
