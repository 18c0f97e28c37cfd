// Loading a level's worth of pictures: five 1024x1024 PNGs read, verified (size and
// SHA-256) and decoded by the asset system's workers while the main thread runs frames,
// against decoding the same files alone, one after the other, in the same run; and the
// same five pictures as one level content (its JSON document, then its pictures, then
// the checked object). Each load also reports its longest main-thread step (one
// Runtime::Tick; target: at most 2 ms) so a decode or a hash that slipped onto the main
// thread shows.
#include "content/ContentLoader.h"
#include "content/LevelContent.h"
#include "platform/assets/AssetCollection.h"
#include "platform/assets/AssetSystem.h"
#include "platform/assets/FileVerifier.h"
#include "platform/assets/Sha256.h"
#include "platform/core/Runtime.h"
#include "platform/render/Texture.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace quodra {
namespace {

namespace fs = std::filesystem;

// The level document below uses m_guids[0] to m_guids[4], so fewer than five would index past the
// end of the list, and the last character of a guid is '0' + p, which stays a digit only up to ten
// pictures.
constexpr int kPictures = 5;
constexpr std::string_view kLevelGuid = "6c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f";
constexpr int kSide = 1024;

// Pictures like painted level art: smooth gradients and shapes with a little grain, so
// they compress as real ones do rather than to nothing (flat) or not at all (noise).
class Content {
public:
    // Writes everything under a folder named after the process id, so two runs at once do not
    // share files. The order matters: each file is written first, then measured and hashed, and
    // the catalogue comes last because it holds those sizes and hashes.
    Content() : m_root(fs::temp_directory_path() / ("quodra-assets-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(m_root);
        nlohmann::json assets = nlohmann::json::array();
        // A fixed seed gives the same grain on every run, so the files and their sizes stay
        // comparable between runs.
        std::mt19937 random(11);
        for (int p = 0; p < kPictures; ++p) {
            std::shared_ptr<Texture> picture = Texture::Create(kSide, kSide);
            std::vector<std::uint8_t>& rgba = picture->MutableRgba();
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    // Four bytes a pixel, row by row: x = 3, y = 2 gives (2 * 1024 + 3) * 4 =
                    // 8204.
                    const std::size_t at = (static_cast<std::size_t>(y) * kSide + x) * 4;
                    // The disc's centre moves down 40 rows a picture, from y = 400 to y = 560 for
                    // the fifth. With a radius of 300 it stays inside the 1024 rows.
                    const int dx = x - 512, dy = y - 400 - 40 * p;
                    const bool disc = dx * dx + dy * dy < 300 * 300;
                    const int grain = static_cast<int>(random() % 6);
                    // Outside the disc the sum can pass 255, and the remainder wraps it: x = 1023,
                    // p = 4, grain 5 gives 255 + 160 + 5 = 420, stored as 164.
                    rgba[at] = static_cast<std::uint8_t>(disc ? 240 - grain : (x / 4 + p * 40 + grain) % 256);
                    rgba[at + 1] = static_cast<std::uint8_t>(disc ? 180 + grain : (y / 4 + grain) % 256);
                    rgba[at + 2] = static_cast<std::uint8_t>(disc ? 60 : (x + y) / 8 % 256);
                    // The || binds before the ?:, so a pixel is opaque on the disc or where its
                    // 64-pixel cell's column plus row is not a multiple of 3. For x = 64, y = 128
                    // the sum is 1 + 2 = 3, so that pixel is transparent.
                    rgba[at + 3] = static_cast<std::uint8_t>(disc || (x / 64 + y / 64) % 3 ? 255 : 0);
                }
            picture->MarkChanged();
            const std::string path = "level/picture" + std::to_string(p) + ".png";
            fs::create_directories((m_root / path).parent_path());
            picture->SavePng(m_root / path);
            // Reads the encoded file back, because the catalogue's size and hash must describe the
            // bytes on disk and not the pixels.
            std::ifstream in(m_root / path, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            m_bytes += bytes.size();
            std::string guid = "5b0c1d2e-3f40-4a5b-8c6d-7e8f9a0b1c2d";
            // Replaces the final 'd' with the picture's number, so p = 3 ends in 2c3 and the guids
            // stay distinct.
            guid.back() = static_cast<char>('0' + p);
            m_guids.push_back(guid);
            m_files.push_back(m_root / path);
            const nlohmann::json file = {
                {"path", path}, {"size", bytes.size()}, {"sha256", Sha256::Of(bytes)}};
            assets.push_back(
                {{"guid", guid}, {"type", "Texture"}, {"name", path}, {"files", nlohmann::json::array({file})}});
        }
        // The level: chip, coloured, white and dotted pictures and one line image.
        const nlohmann::json level = {{"chipImage", m_guids[0]},
                                      {"colorImage", m_guids[1]},
                                      {"whiteImage", m_guids[2]},
                                      {"dottedImage", m_guids[3]},
                                      {"lineImages", {m_guids[4]}},
                                      {"levelTemplate", {{"waypoints", {{-1.0, 0.0}, {1.0, 0.0}}}}},
                                      {"puzzleCuttingType", "SixPiecePortrait"}};
        const std::string levelText = level.dump();
        // The unnamed stream closes at the end of the statement, which flushes the file. The level
        // folder exists already, made for the pictures.
        std::ofstream(m_root / "level/content.json") << levelText;
        const nlohmann::json levelFile = {{"path", "level/content.json"},
                                          {"size", levelText.size()},
                                          {"sha256", Sha256::Of(std::vector<std::uint8_t>(
                                                         levelText.begin(), levelText.end()))}};
        assets.push_back({{"guid", std::string(kLevelGuid)},
                          {"type", "LevelContent"},
                          {"name", "level"},
                          {"files", nlohmann::json::array({levelFile})}});
        // Closed by the end of this statement too, so the Open that follows reads a complete
        // catalogue.
        std::ofstream(m_root / AssetCollection::kCatalogueFile)
            << nlohmann::json{{"version", 1}, {"collection", "embedded"}, {"assets", assets}}.dump();
        m_collection = AssetCollection::Open(m_root).collection;
    }
    ~Content() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    const std::vector<std::string>& Guids() const { return m_guids; }
    const std::vector<fs::path>& Files() const { return m_files; }
    // Null when the catalogue did not open, so the benchmarks that load through it test it first.
    const std::shared_ptr<const AssetCollection>& Collection() const { return m_collection; }
    std::uint64_t Bytes() const { return m_bytes; }

private:
    fs::path m_root;
    std::vector<std::string> m_guids;
    std::vector<fs::path> m_files;
    std::shared_ptr<const AssetCollection> m_collection;
    // Encoded PNG bytes only. The level's JSON is not added, so all three benchmarks report their
    // rate over the same number of bytes.
    std::uint64_t m_bytes = 0;
};

// Built on the first call, which each benchmark makes before its timed loop, and kept until the
// program exits. The library may call a benchmark function several times while it settles the
// iteration count, and the pictures are still written only once.
const Content& SharedContent() {
    static const Content content;
    return content;
}

// Frames as fast as they come, each timed, until `done`; keeps the longest and counts them.
struct FrameTimer {
    // The maximum over every iteration of a run, not an average, so one slow frame in any load
    // stays visible.
    double longestMs = 0.0;
    std::uint64_t ticks = 0;

    // Tests `done` before each tick, so a condition that already holds runs no frame. `done` has
    // to become true through the work under way, as nothing else ends the loop. Each tick is told
    // 1/60 s whatever time really passed.
    void RunUntil(Runtime& runtime, const std::function<bool()>& done) {
        while (!done()) {
            const auto start = std::chrono::steady_clock::now();
            runtime.Tick(1.0 / 60.0);
            const std::chrono::duration<double, std::milli> tick = std::chrono::steady_clock::now() - start;
            longestMs = std::max(longestMs, tick.count());
            ++ticks;
        }
    }
};

void BM_LoadThroughAssetSystem(benchmark::State& state) {
    const Content& content = SharedContent();
    if (!content.Collection()) {
        state.SkipWithError("the bench content did not open");
        return;
    }
    Runtime runtime;
    AssetSystem& assets = runtime.Install<AssetSystem>();
    assets.SetCollection(content.Collection());
    FrameTimer frames;
    for (auto _ : state) {
        // The callbacks hold references to these two locals, so the frames must run until all five
        // have arrived. A failed picture also counts as arrived, which lets the loop end and the
        // failure be reported after it.
        int arrived = 0;
        bool failed = false;
        for (const std::string& guid : content.Guids())
            assets.LoadTexture(guid, [&](const AssetResult<Texture>& result) {
                ++arrived;
                failed = failed || !result.Succeeded();
            });
        frames.RunUntil(runtime, [&] { return arrived == kPictures; });
        if (failed) state.SkipWithError("a picture failed to load");
        // One Release for each LoadTexture, inside the timed loop, so its cost is part of the
        // iteration.
        for (const std::string& guid : content.Guids()) assets.Release(guid);
    }
    state.counters["longest_tick_ms"] = frames.longestMs;
    // A load here means all five pictures: 600 ticks over 20 iterations reports 30.
    state.counters["ticks_per_load"] = static_cast<double>(frames.ticks) / static_cast<double>(state.iterations());
    state.counters["workers"] = assets.WorkerThreads();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.Bytes()));
}
// Wall-clock time is what counts, since decoding on workers would barely show in the main thread's
// CPU time.
BENCHMARK(BM_LoadThroughAssetSystem)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadLevelContent(benchmark::State& state) {
    const Content& content = SharedContent();
    if (!content.Collection()) {
        state.SkipWithError("the bench content did not open");
        return;
    }
    Runtime runtime;
    AssetSystem& assets = runtime.Install<AssetSystem>();
    assets.SetCollection(content.Collection());
    // Declared after the runtime, so it is destroyed before it.
    ContentLoader loader(assets);
    const ContentRef<LevelContent> ref{std::string(kLevelGuid)};
    FrameTimer frames;
    for (auto _ : state) {
        bool arrived = false;
        std::string error;
        loader.Load<LevelContent>(ref, [&](std::shared_ptr<const LevelContent> level, std::exception_ptr failure) {
            arrived = true;
            // A null level means failure. The message is copied to a local string, because the
            // check comes after the callback has returned.
            if (!level) error = ExceptionMessage(failure);
        });
        frames.RunUntil(runtime, [&] { return arrived; });
        if (!error.empty()) state.SkipWithError(error.c_str());
        loader.Release(ref.AssetGUID());
    }
    state.counters["longest_tick_ms"] = frames.longestMs;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.Bytes()));
}
BENCHMARK(BM_LoadLevelContent)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: no frames, catalogue or hash check, just one file after another on the calling
// thread. It needs only the file paths, so it does not test the collection.
void BM_DecodeAlone(benchmark::State& state) {
    const Content& content = SharedContent();
    for (auto _ : state)
        for (const fs::path& file : content.Files()) {
            std::shared_ptr<Texture> picture = Texture::Load(file);
            if (!picture) state.SkipWithError("a picture failed to decode");
            // Keeps the compiler from dropping a decode whose result is otherwise unused.
            benchmark::DoNotOptimize(picture);
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.Bytes()));
}
BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
