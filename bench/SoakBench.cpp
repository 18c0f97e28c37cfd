// A long self-played game on the real scenes, headless at a fixed step, for what only
// shows over many levels: the screens' bot from the home screen on (the embedded worlds;
// the downloadable one is offline and passed over), level after level, round the worlds
// again and again. At the start of each level (the game screen settled on a new level,
// the last one given back) it samples the resident memory, the data provider's handle
// table and the runtime's live objects, and counts the error lines logged since the last
// level. Writes one CSV line per level and prints the curve's figures.
// Run: bench/soak (which also plots), or build/release/bin/soak_bench [LEVELS] [CSV]
#include "SelfPlay.h"
#include "content/DataProvider.h"
#include "content/GameInfo.h"
#include "content/Level.h"
#include "content/World.h"
#include "frame/UIManager.h"
#include "platform/core/Log.h"
#include "screens/GameView.h"
#include "screens/HomeView.h"
#include "screens/LevelSelectionView.h"
#include "screens/ScreenPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quodra {
namespace {

using testing::RunUntil;

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool Settled(const char* id) {
    const UIView* view = UIManager::Instance() ? UIManager::Instance()->CurrentView() : nullptr;
    return view && view->Id() == id && view->IsOpened();
}

// The level the game screen shows, once it is open on one ("" otherwise).
std::string LevelInPlay() {
    const GameView* game = testing::Game();
    if (!game || !game->IsOpened() || !game->LoadedGameInfo()) return {};
    const GameInfo& info = *game->LoadedGameInfo();
    return info.World()->ID() + "/" + info.Level()->ID();
}

struct Sample {
    int level;
    std::string id;
    long rssKiB;
    std::size_t heldAssets;
    std::size_t objects;
    std::size_t errors;
    long frames;
};

int Run(int levels, const std::string& csvPath) {
    LogCapture log;
    testing::TestRuntime runtime;
    testing::PreparePointerPath(runtime);
    runtime->Install<AutoplayRequest>();
    testing::PrefsScope prefs;
    testing::StartupScene startup(runtime);
    if (!startup.Loaded()) {
        std::cerr << startup.WhyNot() << '\n';
        return 1;
    }
    if (!testing::RunUntilWithin(runtime, [] { return Settled(HomeView::kViewId); }, 60) ||
        !testing::RunUntilWithin(runtime, [] { return !DataProvider::Instance()->RemoteWorldsPending(); }, 60)) {
        std::cerr << "the home screen never settled\n";
        return 1;
    }
    const std::size_t heldAtHome = DataProvider::Instance()->HeldAssets();
    const long rssAtHome = ResidentKiB();
    const std::size_t objectsAtHome = runtime->ObjectCount();

    // The live objects each time the level grid has settled (on each world's opening).
    std::vector<std::size_t> gridObjects;
    bool onGrid = false;
    std::vector<Sample> samples;
    std::string current;
    long frames = 0;
    const auto started = std::chrono::steady_clock::now();
    std::size_t errorsBefore = 0;
    while (static_cast<int>(samples.size()) < levels) {
        std::string next;
        const bool moved = RunUntil(
            runtime,
            [&] {
                ++frames;
                const bool grid = Settled(LevelSelectionView::kViewId);
                if (grid && !onGrid) gridObjects.push_back(runtime->ObjectCount());
                onGrid = grid;
                next = LevelInPlay();
                return !next.empty() && next != current;
            },
            60 * 60 * 10);
        if (!moved) {
            const UIView* view = UIManager::Instance()->CurrentView();
            std::cerr << "stuck after level " << samples.size() << " (" << current << ") on view "
                      << (view ? view->Id() : std::string("none")) << '\n';
            break;
        }
        current = next;
        // Let the new level settle: the last one's objects are destroyed at the frame's end.
        RunUntil(runtime, [] { return false; }, 30);
        frames += 30;
        std::size_t errors = 0;
        for (const LogEntry& entry : log.Entries())
            if (entry.level == LogLevel::Error) {
                ++errors;
                std::cerr << "error: " << entry.message << '\n';
            }
        log.Clear();
        samples.push_back({static_cast<int>(samples.size()) + 1, current, ResidentKiB(),
                           DataProvider::Instance()->HeldAssets(), runtime->ObjectCount(), errors, frames});
        errorsBefore += errors;
        if (samples.size() % 25 == 0)
            std::cerr << "level " << samples.size() << " " << current << " rss " << samples.back().rssKiB
                      << " KiB\n";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::ofstream csv(csvPath);
    csv << "level,id,rss_kib,held_assets,objects,errors,frames\n";
    for (const Sample& s : samples)
        csv << s.level << ',' << s.id << ',' << s.rssKiB << ',' << s.heldAssets << ',' << s.objects << ','
            << s.errors << ',' << s.frames << '\n';

    const auto rssAt = [&](int level) { return samples.at(static_cast<std::size_t>(level - 1)).rssKiB; };
    const auto range = [&](auto field) {
        std::size_t lo = field(samples.front()), hi = lo;
        for (const Sample& s : samples) lo = std::min(lo, field(s)), hi = std::max(hi, field(s));
        return std::to_string(lo) + ".." + std::to_string(hi);
    };
    std::printf("levels played: %zu in %.0f s of wall time, %ld frames at 1/60 s\n", samples.size(), seconds,
                frames);
    std::printf("at home: rss %ld KiB, held assets %zu, live objects %zu\n", rssAtHome, heldAtHome, objectsAtHome);
    if (samples.size() >= 500) {
        const long at50 = rssAt(50), at500 = rssAt(500);
        std::printf("rss: level 1 %ld KiB, level 50 %ld KiB, level 500 %ld KiB, growth 50->500 %.2f %%\n",
                    rssAt(1), at50, at500, 100.0 * static_cast<double>(at500 - at50) / static_cast<double>(at50));
    }
    long peak = 0;
    for (const Sample& s : samples) peak = std::max(peak, s.rssKiB);
    std::printf("rss peak %ld KiB\n", peak);
    std::printf("held assets at each level start: %s (home %zu)\n",
                range([](const Sample& s) { return s.heldAssets; }).c_str(), heldAtHome);
    std::printf("live objects at each level start: %s\n", range([](const Sample& s) { return s.objects; }).c_str());
    std::size_t gridLo = gridObjects.empty() ? 0 : *std::min_element(gridObjects.begin(), gridObjects.end());
    std::size_t gridHi = gridObjects.empty() ? 0 : *std::max_element(gridObjects.begin(), gridObjects.end());
    std::printf("live objects on the level grid: %zu..%zu over %zu visits\n", gridLo, gridHi, gridObjects.size());
    std::printf("error lines: %zu\n", errorsBefore);
    return samples.size() == static_cast<std::size_t>(levels) ? 0 : 1;
}

}  // namespace
}  // namespace quodra

int main(int argc, char** argv) {
    const int levels = argc > 1 ? std::atoi(argv[1]) : 500;
    const std::string csv = argc > 2 ? argv[2] : "soak.csv";
    quodra::Log::SetEchoToStderr(false);
    return quodra::Run(levels, csv);
}
