// A long self-played game on the real scenes, headless at a fixed step, for what only
// shows over many levels: the screens' bot from the home screen on (the embedded worlds;
// the downloadable one is offline and passed over), level after level, round the worlds
// again and again. At the start of each level (the game screen settled on a new level,
// the last one given back) it samples the resident memory, the data provider's handle
// table and the runtime's live objects, and counts the error lines logged since the last
// level. Writes one CSV line per level and prints the curve's figures. A level still
// unfinished after three game minutes (a jigsaw piece out of the finger's reach) is
// counted as stalled, with what covers its pieces, and left by the return button, as a
// child would; the bot then starts a level from the grid again.
// Run: bench/soak (which also plots), or build/release/bin/soak_bench [LEVELS] [CSV];
// QUODRA_SOAK_TRIM=1 trims the heap before each sample.
#include "SelfPlay.h"
#include "content/DataProvider.h"
#include "content/GameInfo.h"
#include "content/Level.h"
#include "content/World.h"
#include "frame/UIManager.h"
#include "gameplay/PuzzlePiece.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "screens/GameView.h"
#include "screens/HomeView.h"
#include "screens/LevelSelectionView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <malloc.h>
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

// The anonymous part of the resident memory (heap, stacks, mappings of no file), KiB.
long AnonymousKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "RssAnon:") {
            status >> value;
            return value;
        }
        status.ignore(256, '\n');
    }
    return 0;
}

// What the program's allocations hold (the allocator's own view), apart from the pages
// it keeps for later: a leak grows this, fragmentation only RSS.
long HeapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

bool Settled(const char* id) {
    const UIView* view = UIManager::Instance() ? UIManager::Instance()->CurrentView() : nullptr;
    return view && view->Id() == id && view->IsOpened();
}

// A level takes about 1,400 frames; one still on after three game minutes is stuck.
constexpr int kStallFrames = 60 * 60 * 3;

std::string LevelName(const GameInfo& info) { return info.World()->ID() + "/" + info.Level()->ID(); }

// The jigsaw pieces left and what a finger gets at each one's middle and over its box.
std::string OutOfReach(const Runtime& runtime) {
    std::string out;
    const Camera* camera = Camera::Main();
    const EventSystem* events = EventSystem::Current();
    if (!camera || !events) return out;
    const auto hitAt = [&](Vector3 world) {
        const Vector3 screen = camera->WorldToScreenPoint(world);
        const GameObject* hit = events->Raycast({screen.x, screen.y}).object;
        return hit ? hit->Name() : std::string("nothing");
    };
    for (const PuzzlePiece* piece : runtime.FindObjectsOfType<PuzzlePiece>()) {
        if (piece->Placed() || !piece->Collider()) continue;
        const Bounds2D box = piece->Collider()->Bounds();
        int own = 0;
        constexpr int kGrid = 8;
        for (int j = 0; j <= kGrid; ++j)
            for (int i = 0; i <= kGrid; ++i)
                own += hitAt({box.min.x + (box.max.x - box.min.x) * i / kGrid,
                              box.min.y + (box.max.y - box.min.y) * j / kGrid, 0.0f}) == piece->GetGameObject().Name();
        const Vector3 low = camera->WorldToScreenPoint({box.min.x, box.min.y, 0.0f});
        const Vector3 high = camera->WorldToScreenPoint({box.max.x, box.max.y, 0.0f});
        out += "  piece " + piece->GetGameObject().Name() + " (screen " + std::to_string(int(low.x)) + "," +
               std::to_string(int(low.y)) + " to " + std::to_string(int(high.x)) + "," + std::to_string(int(high.y)) +
               "): middle hits " + hitAt({box.Center().x, box.Center().y, 0.0f}) + ", " + std::to_string(own) +
               " of 81 points of its box hit it\n";
    }
    return out;
}

void Tap(testing::TestRuntime& runtime, GameObject& element) {
    const auto corners = RectTransform::Of(element).CanvasCorners();
    const Vector2 at = FindObjectOfType<Canvas>()->CanvasToScreen(
        {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    input.MouseDown(at);
    RunUntil(runtime, [] { return false; }, 1);
    input.MouseUp(at);
    RunUntil(runtime, [] { return false; }, 1);
}

struct Sample {
    int level;
    std::string id;
    long rssKiB;
    long anonKiB;
    long heapKiB;
    std::size_t heldAssets;
    std::size_t objects;
    std::size_t errors;
    long frames;
};

// trim: the allocator gives its free pages back before each sample, which tells pages it
// keeps from memory still in use.
int Run(int levels, const std::string& csvPath, bool trim) {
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

    // The live objects each time the level grid has settled.
    std::vector<std::size_t> gridObjects;
    bool onGrid = false;
    std::vector<Sample> samples;
    std::vector<std::string> stalls;
    const GameInfo* current = nullptr;
    bool gameClosed = true;  // since the last level's start
    long frames = 0;
    std::size_t errorsInAll = 0;
    const auto started = std::chrono::steady_clock::now();
    while (static_cast<int>(samples.size()) < levels) {
        const GameInfo* next = nullptr;
        const bool moved = RunUntil(
            runtime,
            [&] {
                ++frames;
                const bool grid = Settled(LevelSelectionView::kViewId);
                if (grid && !onGrid) gridObjects.push_back(runtime->ObjectCount());
                onGrid = grid;
                const GameView* game = testing::Game();
                if (!game || !game->IsOpened() || !game->LoadedGameInfo()) {
                    gameClosed = true;
                    return false;
                }
                next = game->LoadedGameInfo().get();
                return next != current || gameClosed;
            },
            kStallFrames);
        if (!moved) {
            const GameView* game = testing::Game();
            if (!game || !game->IsOpened() || !game->returnButton || !game->returnButton->ActiveInHierarchy()) {
                const UIView* view = UIManager::Instance()->CurrentView();
                std::cerr << "stuck after level " << samples.size() << " on view "
                          << (view ? view->Id() : std::string("none")) << '\n';
                break;
            }
            // A child with a level it cannot finish goes back to the grid: so does the soak.
            stalls.push_back(LevelName(*game->LoadedGameInfo()) + " at level " + std::to_string(samples.size()));
            std::cerr << "stalled: " << stalls.back() << '\n' << OutOfReach(*runtime);
            Tap(runtime, *game->returnButton);
            continue;
        }
        current = next;
        gameClosed = false;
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
        if (trim) malloc_trim(0);
        samples.push_back({static_cast<int>(samples.size()) + 1, LevelName(*current), ResidentKiB(),
                           AnonymousKiB(), HeapInUseKiB(), DataProvider::Instance()->HeldAssets(),
                           runtime->ObjectCount(), errors, frames});
        errorsInAll += errors;
        if (samples.size() % 50 == 0)
            std::cerr << "level " << samples.size() << " " << samples.back().id << " rss " << samples.back().rssKiB
                      << " KiB\n";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::ofstream csv(csvPath);
    csv << "level,id,rss_kib,anon_kib,heap_kib,held_assets,objects,errors,frames\n";
    for (const Sample& s : samples)
        csv << s.level << ',' << s.id << ',' << s.rssKiB << ',' << s.anonKiB << ',' << s.heapKiB << ','
            << s.heldAssets << ',' << s.objects << ',' << s.errors << ',' << s.frames << '\n';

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
    if (samples.size() >= 500) {
        // RSS steps up and down by tens of MiB as the allocator keeps or returns freed pages;
        // the means of fifty levels and a straight line through 50..500 show the trend.
        const auto mean = [&](int from, int to) {
            double sum = 0.0;
            for (int level = from; level <= to; ++level) sum += static_cast<double>(rssAt(level));
            return sum / (to - from + 1);
        };
        const double early = mean(50, 99), late = mean(451, 500);
        std::printf("rss mean of levels 50-99 %.0f KiB, of 451-500 %.0f KiB, growth %.2f %%\n", early, late,
                    100.0 * (late - early) / early);
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const int n = 451;
        for (int level = 50; level <= 500; ++level) {
            const double y = static_cast<double>(rssAt(level));
            sx += level, sy += y, sxx += double(level) * level, sxy += level * y;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double at50 = (sy - slope * sx) / n + slope * 50;
        std::printf("rss straight line 50->500: %.1f KiB a level, %.2f %% over the 450 levels\n", slope,
                    100.0 * slope * 450 / at50);
    }
    if (samples.size() >= 500)
        std::printf("anonymous rss: level 50 %ld KiB, level 500 %ld KiB\n", samples[49].anonKiB, samples[499].anonKiB);
    if (samples.size() >= 500) {
        const long heap50 = samples[49].heapKiB, heap500 = samples[499].heapKiB;
        std::printf("heap in use: level 1 %ld KiB, level 50 %ld KiB, level 500 %ld KiB, growth 50->500 %.2f %%\n",
                    samples[0].heapKiB, heap50, heap500,
                    100.0 * static_cast<double>(heap500 - heap50) / static_cast<double>(heap50));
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
    std::printf("error lines: %zu\n", errorsInAll);
    std::printf("levels stalled (a jigsaw piece out of reach; the soak went back to the grid): %zu\n", stalls.size());
    for (const std::string& stall : stalls) std::printf("  %s\n", stall.c_str());
    return samples.size() == static_cast<std::size_t>(levels) ? 0 : 1;
}

}  // namespace
}  // namespace quodra

int main(int argc, char** argv) {
    const int levels = argc > 1 ? std::atoi(argv[1]) : 500;
    const std::string csv = argc > 2 ? argv[2] : "soak.csv";
    quodra::Log::SetEchoToStderr(false);
    // QUODRA_SOAK_TRIM=1: malloc_trim before each sample.
    const char* trim = std::getenv("QUODRA_SOAK_TRIM");
    return quodra::Run(levels, csv, trim && std::string(trim) == "1");
}
