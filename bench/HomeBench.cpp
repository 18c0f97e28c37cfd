// The home screen and the opening of a world, on the real scenes set up as the game host
// sets them up in a 1920x1080 window, with all four worlds: the downloadable one is
// fetched once into the bench's cache from a loopback nginx serving this build's remote
// collection. The shipped worlds carry no card animations, so a card draws its picture
// and its name.
//
// BM_CoastFrame: a frame while the flung strip coasts (the cards in view and the
// background behind them), drawn by the software renderer (1) or with the draw list
// built only (0); the difference is the drawing. Each fling (a 1200-pixel drag to the
// left in 0.1 s, untimed) coasts about a second and snaps; only frames with the strip
// moving on its own are timed. BM_CoastDraw: one such frame's drawing alone, and its
// costliest draw commands.
//
// BM_OpenWorld: a tap on the centred card to the level grid fully shown (every tile at
// scale 1), drawn by the software renderer or not. Frames are paced as a window's: one
// every 1/60 s of wall time, each told the real time since the last. Each iteration is
// one opening (then back home, untimed); the time is the mean opening, and the counters
// give the longest main-thread frame (the wall time of one Runtime::Tick, drawing
// included when drawn; target 2 ms) and the slowest opening; the label lists every run as
// "opening ms / longest frame ms @ ms after the tap, when the content came".
// Run: build/release/bin/home_bench (needs nginx: tools/install-deps)
#include "BenchFolder.h"
#include "NginxHttpServer.h"
#include "content/DataProvider.h"
#include "frame/UIManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CarouselScroller.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Physics2DRaycaster.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "scenes/GameScenes.h"
#include "screens/HomeView.h"
#include "screens/LevelCell.h"
#include "screens/LevelSelectionView.h"
#include "screens/WorldCell.h"
#include "screens/WorldCellCollectionView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kFrame = 1.0 / 60.0;
constexpr std::size_t kWorlds = 4;

// This build's remote collection on a loopback nginx, for the whole process, and the data
// folder every game of the process shares, so the downloadable world is fetched once.
struct Site {
    Site() {
        const fs::path root = QUODRA_BENCH_REMOTE_SITE;  // <root>/<bucket>/latest, as the game asks
        nginx = std::make_unique<testing::NginxHttpServer>(root, folder.Path() / "nginx");
        if (!nginx->Running()) error = "nginx: " + nginx->Error();
    }
    BenchFolder folder;
    std::unique_ptr<testing::NginxHttpServer> nginx;
    std::string error;
};

Site& SharedSite() {
    static Site site;
    return site;
}

UIView* CurrentView() { return UIManager::Instance() ? UIManager::Instance()->CurrentView() : nullptr; }

bool Showing(const char* id) {
    const UIView* view = CurrentView();
    return view && view->Id() == id && view->IsOpened();
}

// The game as main() and the host set it up, drawing into `backend` (null: the draw list
// is built and not drawn), with its preferences and download cache in the site's folder.
class HomeGame {
public:
    HomeGame(Site& site, RenderBackend* backend) {
        const fs::path assets = QUODRA_BENCH_ASSETS_DIR;
        Resources::SetRoot(assets / "resources");
        PlayerPrefs::Install(PreferenceStore::Open(site.folder.Path() / "prefs.sqlite"));
        m_audio = AudioDevice::OpenSilent();
        scenes::InstallContent(m_runtime, assets, site.folder.Path() / "cache", site.nginx->Url());
        scenes::RegisterAll(m_runtime);
        scenes::PrepareFirstScreen(m_runtime);
        Screen::Set(kWidth, kHeight, 96.0f);
        RenderSystem& render = m_runtime.FindOrInstall<RenderSystem>();
        render.SetBackend(backend);
        m_input = &m_runtime.FindOrInstall<InputSystem>();
        m_input->SetWindowSize(kWidth, kHeight, kWidth, kHeight);
        m_runtime.FindOrInstall<PhysicsWorld2D>();
        UiSystem& ui = m_runtime.Install<UiSystem>(PointerInput::Read);
        ui.Events().AddRaycaster(std::make_shared<Physics2DRaycaster>(m_runtime));
        render.AddOverlay(100, [&ui](DrawList& list) { ui.Draw(list); });
        m_loaded = m_audio && m_runtime.LoadScene(std::string(scenes::kStartup));
    }
    ~HomeGame() {
        if (m_audio) AudioDevice::Close();
    }
    HomeGame(const HomeGame&) = delete;
    HomeGame& operator=(const HomeGame&) = delete;

    // The home screen open with every world on the strip and nothing moving; empty, or why not.
    std::string Settle() {
        if (!m_loaded) return "the startup scene did not load";
        const auto ready = [] {
            const DataProvider* provider = DataProvider::Instance();
            return Showing(HomeView::kViewId) && provider && !provider->Preloading() && !provider->RequirePreload();
        };
        if (!RunUntil(ready, 60.0)) return "the home screen did not come with the downloadable world";
        Frames(60);  // the open animation and the strip's first scroll
        m_home = dynamic_cast<HomeView*>(CurrentView());
        m_strip = m_home->m_scrollView.Get();
        if (m_strip->ItemsSource().size() != kWorlds)
            return std::to_string(m_strip->ItemsSource().size()) + " worlds on the strip, not " +
                   std::to_string(kWorlds);
        return {};
    }

    // Frames of a fixed step, each after the work the last one asked of the workers, until
    // done() holds or `seconds` of wall time have gone. For what is not measured.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && Clock::now() < deadline) {
            if (AssetSystem* assets = AssetSystem::Current()) assets->WaitUntilIdle();
            m_runtime.Tick(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // downloads take real time
        }
        return done();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            if (AssetSystem* assets = AssetSystem::Current()) assets->WaitUntilIdle();
            m_runtime.Tick(kFrame);
        }
    }

    WorldCell* Card(int index) const {
        for (WorldCell* card : m_strip->GetGameObject().GetComponentsInChildren<WorldCell>())
            if (card->Index() == index) return card;
        return nullptr;
    }
    // The middle of a UI element on the screen.
    Vector2 OnScreen(GameObject& element) const {
        const auto corners = RectTransform::Of(element).CanvasCorners();
        return m_runtime.FindObjectOfType<Canvas>()->CanvasToScreen(
            {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
    }

    Runtime& GetRuntime() { return m_runtime; }
    InputSystem& Input() { return *m_input; }
    HomeView& Home() const { return *m_home; }
    WorldCellCollectionView& Strip() const { return *m_strip; }
    CarouselScroller& Scroller() const { return *m_strip->m_scroller; }

private:
    Runtime m_runtime;
    InputSystem* m_input = nullptr;
    HomeView* m_home = nullptr;
    WorldCellCollectionView* m_strip = nullptr;
    bool m_audio = false;
    bool m_loaded = false;
};

// A quick swipe to the left across the strip: six moves of 200 pixels, one a frame.
void Fling(HomeGame& game) {
    const Vector2 from{1560.0f, kHeight / 2.0f};
    game.Input().MouseDown(from);
    game.GetRuntime().Tick(kFrame);
    for (int i = 1; i <= 6; ++i) {
        game.Input().MouseMove(from - Vector2{200.0f * i, 0.0f});
        game.GetRuntime().Tick(kFrame);
    }
    game.Input().MouseUp(from - Vector2{1200.0f, 0.0f});
    game.GetRuntime().Tick(kFrame);
}

void BM_CoastFrame(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    Site& site = SharedSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    auto backend = RenderBackend::Offscreen(kWidth, kHeight);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    HomeGame game(site, draw ? backend.get() : nullptr);
    if (const std::string why = game.Settle(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // One fling first, so every card is made and every texture has reached the renderer.
    Fling(game);
    game.RunUntil([&] { return !game.Scroller().Scrolling(); }, 10.0);
    const std::vector<WorldCell*> cards = game.Strip().GetGameObject().GetComponentsInChildren<WorldCell>();
    std::int64_t flings = 0, shown = 0, frames = 0, calls = 0;
    for (auto _ : state) {
        if (!game.Scroller().Scrolling()) {
            state.PauseTiming();
            Fling(game);
            ++flings;
            state.ResumeTiming();
        }
        game.GetRuntime().Tick(kFrame);
        ++frames;
        shown += std::count_if(cards.begin(), cards.end(), [](const WorldCell* card) { return card->IsVisible(); });
        if (draw) calls += backend->LastDrawCalls();
    }
    if (!Showing(HomeView::kViewId)) state.SkipWithError("a fling opened a world");
    const auto perFrame = [frames](std::int64_t total) { return frames ? double(total) / double(frames) : 0.0; };
    state.counters["cards"] = perFrame(shown);
    state.counters["frames/fling"] = flings ? double(frames) / double(flings) : 0.0;
    if (draw) state.counters["draw_calls"] = perFrame(calls);
}
// A few seconds, so the drawn frames take in whole flings (fast and slow coasting, the snap).
BENCHMARK(BM_CoastFrame)->Arg(1)->Arg(0)->MinTime(4.0)->Unit(benchmark::kMillisecond);

// One command of a frame's list alone, for timing it apart: its triangles, texture and clip.
DrawList OneCommand(const DrawList& frame, const DrawCommand& command) {
    const std::vector<int>& indices = frame.Indices();
    const auto first = indices.begin() + command.firstIndex;
    const auto last = first + command.indexCount;
    const int low = *std::min_element(first, last), high = *std::max_element(first, last);
    std::vector<int> rebased(first, last);
    for (int& index : rebased) index -= low;
    DrawList list;
    list.SetClip(command.clip);
    list.AddTriangles(command.texture, std::span(frame.Vertices()).subspan(low, high - low + 1), rebased);
    return list;
}

// The software renderer's share of a coasting frame: the frame's draw list (as the last
// frame of a coast built it) drawn again and again, nothing updated. Afterwards each of
// its commands is drawn alone and the costliest are printed: picture, size, the screen
// area it covers, its least vertex alpha, and whether it blends.
void BM_CoastDraw(benchmark::State& state) {
    Site& site = SharedSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    auto backend = RenderBackend::Offscreen(kWidth, kHeight);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    HomeGame game(site, backend.get());
    if (const std::string why = game.Settle(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    Fling(game);
    game.RunUntil([&] { return !game.Scroller().Scrolling(); }, 10.0);
    Fling(game);
    game.Frames(10);  // mid-coast, cards between places
    const DrawList& frame = RenderSystem::Current()->Frame();
    for (auto _ : state) backend->Draw(frame);
    state.counters["commands"] = static_cast<double>(frame.Commands().size());
    static bool printed = false;  // the function runs again for each trial of the iteration count
    if (std::exchange(printed, true)) return;

    struct Cost {
        double ms;
        std::string what;
    };
    std::vector<Cost> costs;
    for (const DrawCommand& command : frame.Commands()) {
        if (command.indexCount == 0) continue;
        const DrawList alone = OneCommand(frame, command);
        constexpr int kRounds = 10;
        const auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) backend->Draw(alone);
        const double ms = Milliseconds(Clock::now() - start).count() / kRounds;
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        float alpha = 1.0f;
        for (const DrawVertex& v : alone.Vertices()) {
            left = std::min(left, v.position.x), right = std::max(right, v.position.x);
            top = std::min(top, v.position.y), bottom = std::max(bottom, v.position.y);
            alpha = std::min(alpha, v.color.a);
        }
        const Texture* texture = command.texture;
        char what[200];
        std::snprintf(what, sizeof what, "%-28.28s %4dx%-4d over %4.0fx%-4.0f alpha %.2f, %s%s",
                      texture ? texture->Name().c_str() : "(colour)", texture ? texture->Width() : 0,
                      texture ? texture->Height() : 0, std::min(right, float(kWidth)) - std::max(left, 0.0f),
                      std::min(bottom, float(kHeight)) - std::max(top, 0.0f), alpha,
                      alpha < 1.0f || (texture && !texture->Opaque()) ? "blended" : "copied",
                      command.clip ? ", clipped" : "");
        costs.push_back({ms, what});
    }
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.ms > b.ms; });
    double total = 0.0;
    for (const Cost& cost : costs) total += cost.ms;
    std::printf("BM_CoastDraw: the %zu draw commands one by one, %.1f ms in all; the costliest:\n", costs.size(),
                total);
    for (std::size_t i = 0; i < costs.size() && i < 8; ++i)
        std::printf("  %6.2f ms  %s\n", costs[i].ms, costs[i].what.c_str());
}
BENCHMARK(BM_CoastDraw)->Unit(benchmark::kMillisecond);

// Frames as a window gets them: one every 1/60 s of wall time (an early frame waits, a
// late one goes at once and the next keeps to the beat), each told the real time since
// the one before. Tick returns the frame's own wall time.
class PacedFrames {
public:
    explicit PacedFrames(Runtime& runtime) : m_runtime(runtime), m_next(Clock::now()), m_last(m_next - kPeriod) {}

    double Tick() {
        std::this_thread::sleep_until(m_next);
        const auto start = Clock::now();
        m_runtime.Tick(std::chrono::duration<double>(start - m_last).count());
        m_last = start;
        const auto end = Clock::now();
        while (m_next <= end) m_next += kPeriod;
        return Milliseconds(end - start).count();
    }

private:
    static constexpr auto kPeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
    Runtime& m_runtime;
    Clock::time_point m_next;
    Clock::time_point m_last;
};

bool GridShown() {
    if (!Showing(LevelSelectionView::kViewId)) return false;
    const auto* grid = dynamic_cast<const LevelSelectionView*>(CurrentView());
    if (!grid || grid->Cells().empty()) return false;
    return std::all_of(grid->Cells().begin(), grid->Cells().end(), [](const Ref<LevelCell>& cell) {
        return cell && std::fabs(cell->GetTransform().LocalScale().x - 1.0f) < 1e-4f;
    });
}

// Args: the world's card (0 the farm, shipped; 3 the garden, downloaded, left of the
// farm) and drawn (1) or not (0).
void BM_OpenWorld(benchmark::State& state) {
    const int world = static_cast<int>(state.range(0));
    const bool draw = state.range(1) != 0;
    Site& site = SharedSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    auto backend = RenderBackend::Offscreen(kWidth, kHeight);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    HomeGame game(site, draw ? backend.get() : nullptr);
    if (const std::string why = game.Settle(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    PacedFrames frames(game.GetRuntime());
    const auto paceUntil = [&frames](const std::function<bool()>& done, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && Clock::now() < deadline) frames.Tick();
        return done();
    };
    const auto tap = [&](Vector2 at) {
        game.Input().MouseDown(at);
        frames.Tick();
        game.Input().MouseUp(at);
        frames.Tick();
    };
    double longestMs = 0.0, slowestMs = 0.0;
    std::string runs;
    for (auto _ : state) {
        // A side card is brought to the middle by a tap, as a child does.
        if (game.Strip().SelectedIndex() != world) {
            WorldCell* card = game.Card(world);
            if (!card) {
                state.SkipWithError("the card is not on the strip");
                return;
            }
            tap(game.OnScreen(card->GetGameObject()));
            paceUntil([&] { return !game.Scroller().Scrolling(); }, 5.0);
            paceUntil([] { return false; }, 0.2);
        }
        WorldCell* centred = game.Card(world);
        if (!centred || game.Strip().SelectedIndex() != world) {
            state.SkipWithError("the card did not come to the middle");
            return;
        }
        const RawImage* scenery = game.Home().m_scenery.Get();
        const std::shared_ptr<Texture> before = scenery ? scenery->GetTexture() : nullptr;
        const Vector2 at = game.OnScreen(centred->GetGameObject());
        game.Input().MouseDown(at);
        frames.Tick();
        game.Input().MouseUp(at);

        // From the frame that takes the lifted finger (the click) on.
        const auto tapped = Clock::now();
        double longest = 0.0, longestAt = 0.0, arrivedAt = -1.0;
        while (!GridShown() && Clock::now() - tapped < std::chrono::seconds(10)) {
            const auto start = Clock::now();
            const double ms = frames.Tick();
            if (ms > longest) {
                longest = ms;
                longestAt = Milliseconds(start - tapped).count();
            }
            if (arrivedAt < 0.0 && scenery && scenery->GetTexture() != before)
                arrivedAt = Milliseconds(Clock::now() - tapped).count();
        }
        const double openMs = Milliseconds(Clock::now() - tapped).count();
        if (!GridShown()) {
            state.SkipWithError("the level grid did not come within 10 s");
            return;
        }
        state.SetIterationTime(openMs / 1000.0);
        longestMs = std::max(longestMs, longest);
        slowestMs = std::max(slowestMs, openMs);
        char run[96];
        std::snprintf(run, sizeof run, "%s%.0f/%.2f@%.0f,content@%.0f", runs.empty() ? "" : " ", openMs, longest,
                      longestAt, arrivedAt);
        runs += run;

        // Home again once the grid takes taps (its fade-in may outlast the tiles); the grid
        // gives the world back.
        paceUntil([] { return false; }, 1.0);
        auto* grid = dynamic_cast<LevelSelectionView*>(CurrentView());
        Transform* back = grid ? grid->GetTransform().Find("ReturnButton") : nullptr;
        if (!back) {
            state.SkipWithError("no return button on the level grid");
            return;
        }
        tap(game.OnScreen(back->GetGameObject()));
        if (!paceUntil([] { return Showing(HomeView::kViewId); }, 10.0)) {
            state.SkipWithError("the home screen did not come back");
            return;
        }
        paceUntil([&] { return !game.Scroller().Scrolling(); }, 5.0);
        paceUntil([] { return false; }, 1.0);
    }
    state.counters["longest_frame_ms"] = longestMs;
    state.counters["slowest_open_ms"] = slowestMs;
    state.SetLabel(runs);
}
BENCHMARK(BM_OpenWorld)
    ->ArgsProduct({{0, 3}, {0, 1}})
    ->ArgNames({"card", "drawn"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
