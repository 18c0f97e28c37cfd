// Everything a download test needs: a remote collection published on a test server, a
// cache folder, a headless runtime and a downloader, with helpers that run a download
// frame by frame and look into the cache.
#pragma once

#include "RemoteFixture.h"
#include "TestServer.h"
#include "platform/assets/ContentDownloader.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <functional>
#include <memory>
#include <string>

namespace quodra::testing {

class DownloadRig {
public:
    static constexpr const char* kLabel = "preload";
    static constexpr const char* kPrefix = "/bucket-1/latest/";

    // The default collection: three files labelled "preload" (300,000, 120,000 and
    // 2,000 bytes) and one labelled "later".
    DownloadRig();
    explicit DownloadRig(RemoteFixture remote);
    static RemoteFixture DefaultCollection();

    // Serves the catalogue and every file of `remote` on the server.
    void Publish();
    // The downloader, made on first use from `config`; Reset makes the next one anew.
    ContentDownloader& Downloader();
    void Reset();

    // Runs one download (or measure) of the label to its completion, calling eachFrame
    // after every frame. Expects exactly one completion, on the main thread. Each run is
    // a new round of the server's counts (while the rig's request hook is in place).
    ContentDownloader::Result Download(const std::function<void()>& eachFrame = {});
    ContentDownloader::Result Measure();

    std::string ServerPath(const std::string& path) const { return kPrefix + path; }
    // The cache folder: <temp>/cache unless a test puts it elsewhere before the first download.
    const std::filesystem::path& Cache() const { return cacheFolder; }
    // Bodies of the collection's files sent by the server so far (not the catalogue).
    std::uint64_t FileBytesSent() const;
    // ...and those the last run's own requests were sent.
    std::uint64_t FileBytesSentInLastRun() const;
    std::string LastRound() const { return std::to_string(m_round); }
    // Bytes in the partial folder for this file of the collection.
    std::uint64_t PartialBytes(const std::string& path) const;
    // What the label still lacks in the cache: whole files, less what partial files hold.
    std::uint64_t StillMissing() const;

    // Every file in the cache under a final name is one the collection lists, byte for byte.
    void ExpectOnlyVerifiedFiles() const;
    // ...and every file of the label is there.
    void ExpectLabelInCache() const;

    static std::string ReadFile(const std::filesystem::path& file);

    TempDir temp;
    std::filesystem::path cacheFolder = temp.Path() / "cache";
    RemoteFixture remote;
    TestServer server;
    TestRuntime runtime;
    RemoteContentConfig config;
    std::unique_ptr<HttpClient> client;

private:
    ContentDownloader::Result RunOnce(bool measure, const std::function<void()>& eachFrame);

    std::unique_ptr<ContentDownloader> m_downloader;
    int m_round = 0;
};

}  // namespace quodra::testing
