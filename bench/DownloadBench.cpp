// Downloading a 50 MB label (36 files of 100 KB to 5 MB) from nginx on loopback: our
// downloader (catalogue, transfers, SHA-256 checks, renames into the cache) against the
// curl command line fetching the same files in the same run, one after another and four
// at a time. The aim is at most 1.2 times curl's time.
// Run: build/release/bin/download_bench (needs nginx and curl: tools/install-deps)
#include "NginxHttpServer.h"
#include "RemoteFixture.h"
#include "platform/assets/ContentDownloader.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// posix_spawnp takes the child's environment as an argument, and POSIX leaves it to the program to
// declare this variable.
extern char** environ;

namespace quodra {
namespace {

namespace fs = std::filesystem;
using testing::NginxHttpServer;
using testing::RemoteFixture;

// Used both as the folder under the served root and as the path in the URLs. Its first part has to
// match the bucketId given to the downloader.
constexpr const char* kCollection = "bench-bucket/latest";

// Setup problems are kept in `error` instead of thrown. When it is not empty, `nginx` may be null,
// so a benchmark must test it before asking for a URL.
struct Site {
    Site() {
        // mkdtemp writes the folder's name over the X's in place, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / "quodra-download-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error = "no temporary folder";
            return;
        }
        root = pattern;
        const std::size_t sizes[] = {100'000, 250'000, 500'000, 1'000'000, 2'000'000, 5'000'000};
        constexpr std::size_t kTotal = 50'000'000;
        std::size_t total = 0;
        for (std::size_t i = 0; total < kTotal; ++i) {
            // One round of the six sizes is 8.85 MB, so five rounds make 30 files and 44.25 MB.
            // Five more files reach 48.1 MB, and the 36th is cut from 5 MB to the 1.9 MB left,
            // which lands exactly on the total.
            const std::size_t size = std::min(sizes[i % std::size(sizes)], kTotal - total);
            remote.AddFile("world" + std::to_string(i % 4) + "/file" + std::to_string(i) + ".bin", size);
            total += size;
        }
        remote.WriteTo(root / "site" / kCollection);
        nginx = std::make_unique<NginxHttpServer>(root / "site", root / "nginx");
        if (!nginx->Running()) error = nginx->Error();
    }
    ~Site() {
        // Stops the server before deleting the folder it serves from and works in.
        nginx.reset();
        std::error_code ignored;
        // The root is empty when mkdtemp failed, and then there is nothing to remove.
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    std::string FileUrl(const std::string& path) const { return nginx->Url() + "/" + kCollection + "/" + path; }

    std::string error;  // why the benchmarks cannot run
    fs::path root;
    RemoteFixture remote;
    std::unique_ptr<NginxHttpServer> nginx;
};

Site& TheSite() {
    static Site site;
    return site;
}

// A folder that does not exist is no error, as on the first iteration.
void Clear(const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void BM_QuodraDownloader(benchmark::State& state) {
    Site& site = TheSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    Log::SetEchoToStderr(false);
    Runtime runtime;
    RemoteContentConfig config;
    config.baseUrl = site.nginx->Url();
    config.bucketId = "bench-bucket";
    config.parallelTransfers = static_cast<int>(state.range(0));
    const fs::path cache = site.root / "cache";
    for (auto _ : state) {
        // Clearing happens off the clock, and it keeps the files of one iteration from being found
        // in the cache by the next.
        state.PauseTiming();
        Clear(cache);
        state.ResumeTiming();
        // Client and downloader are new in each iteration and inside the timed part, so their
        // setup counts, as starting the process does for curl. The downloader is declared second
        // and so destroyed first, while the client it uses still exists.
        HttpClient client(config.ClientSettings());
        ContentDownloader downloader(runtime, client, config, cache);
        bool done = false;
        bool succeeded = false;
        downloader.DownloadLabel("preload", [&](const ContentDownloader::Result& result) {
            done = true;
            succeeded = result.succeeded;
        });
        while (!done) {
            downloader.WaitForActivity(10.0);
            runtime.Tick(1.0 / 60.0);
        }
        if (!succeeded) state.SkipWithError("the download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * site.remote.BytesWithLabel("preload")));
}
BENCHMARK(BM_QuodraDownloader)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// curl [--parallel --parallel-max N] -o F1 URL1 -o F2 URL2 ...; also fetches the catalogue,
// as ours does.
void BM_CurlCommandLine(benchmark::State& state) {
    Site& site = TheSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    const fs::path out = site.root / "curl";
    std::vector<std::string> args = {"curl", "--silent", "--fail", "--create-dirs"};
    // With an argument of 1 the flags are left out, and curl fetches its URLs one after another.
    if (state.range(0) > 1) {
        args.push_back("--parallel");
        args.push_back("--parallel-max");
        args.push_back(std::to_string(state.range(0)));
    }
    args.push_back("-o");
    args.push_back((out / "catalogue.json").string());
    args.push_back(site.FileUrl("catalogue.json"));
    for (const auto& [path, bytes] : site.remote.Files()) {
        args.push_back("-o");
        args.push_back((out / path).string());
        args.push_back(site.FileUrl(path));
    }
    // These pointers lead into the strings of `args`, which must not change from here on. The
    // closing null marks the end of the list for posix_spawnp.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        Clear(out);
        state.ResumeTiming();
        pid_t pid = -1;
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // Has to follow the redirection of stdout: the actions run in order, so stderr copies the
        // descriptor that already points to /dev/null.
        posix_spawn_file_actions_adddup2(&quiet, STDOUT_FILENO, STDERR_FILENO);
        const int spawned = posix_spawnp(&pid, "curl", &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        // posix_spawnp returns an error number instead of setting errno. With no child to wait
        // for, the loop ends here.
        if (spawned != 0) {
            state.SkipWithError("curl is not installed (tools/install-deps installs it)");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The exit code means something only after a normal exit, so that is tested first. Because
        // of --fail, an HTTP error also gives a code other than 0.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * site.remote.BytesWithLabel("preload")));
}
// The same 1 and 4 as for the downloader, so the results pair up. Real time matters here because
// curl's work is done in a child process.
BENCHMARK(BM_CurlCommandLine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
