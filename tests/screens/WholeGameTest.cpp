// The whole game self-played through the screens on the real scenes, as `--autoplay` plays
// it from launch: the splash, every world the game ships and, with the downloadable
// collection served by a real nginx, the download card and the downloaded world, on to
// the first level again after the last world. A second run on the same store and cache
// finds every level completed in the grids; a fresh run without a network (a network
// namespace of its own, where only the loopback is up) plays the built-in worlds and shows
// the download card's offline face.
#include "NginxHttpServer.h"
#include "SelfPlay.h"
#include "content/DataProvider.h"
#include "content/GameInfo.h"
#include "content/Level.h"
#include "content/World.h"
#include "gameplay/PuzzleCreator.h"
#include "gameplay/PuzzlePiece.h"
#include "frame/UIManager.h"
#include "localization/LocalizeExtensions.h"
#include "platform/core/GameObject.h"
#include "platform/app/NetworkStatus.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "screens/HomeView.h"
#include "screens/LevelCell.h"
#include "screens/LevelSelectionView.h"
#include "screens/ScreenPlayer.h"
#include "screens/WorldCell.h"
#include "screens/WorldCellCollectionView.h"
#include "startup/AppToolkit.h"
#include "storage/Player.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quodra {
namespace {

namespace fs = std::filesystem;

// The game's fixed step here; a level takes about a minute of game time.
constexpr double kStep = 1.0 / 30.0;
constexpr int kFramesPerLevel = 90 * 30;

bool RunFrames(testing::TestRuntime& runtime, const std::function<bool()>& done, int maxFrames) {
    return testing::RunUntil(runtime, done, maxFrames, kStep);
}

struct SourceWorld {
    std::string id;
    bool remote = false;
    std::vector<std::string> levels;
};

// The worlds in their order on the strip, as their sources list them.
std::vector<SourceWorld> SourceWorlds() {
    std::vector<std::pair<int, SourceWorld>> ordered;
    for (const auto& entry : fs::directory_iterator(fs::path(QUODRA_CONTENT_SOURCE_DIR) / "worlds")) {
        std::ifstream file(entry.path() / "world.json");
        const nlohmann::json source = nlohmann::json::parse(file, nullptr, false);
        if (source.is_discarded()) continue;
        SourceWorld world{source.at("id").get<std::string>(), source.value("collection", "") == "remote", {}};
        for (const nlohmann::json& level : source.at("levels"))
            world.levels.push_back(level.at("id").get<std::string>());
        ordered.emplace_back(source.value("order", 0), world);
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SourceWorld> worlds;
    for (auto& [order, world] : ordered) worlds.push_back(world);
    return worlds;
}

// The levels of those worlds not yet in the player's progress, as "world/level".
std::vector<std::string> Unfinished(const std::vector<SourceWorld>& worlds) {
    std::vector<std::string> left;
    for (const SourceWorld& world : worlds)
        for (const std::string& level : world.levels)
            if (!Player::HasCompletedLevel(world.id, level)) left.push_back(world.id + "/" + level);
    return left;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

UIView* Current() { return UIManager::Instance() ? UIManager::Instance()->CurrentView() : nullptr; }

bool Showing(const char* id) {
    const UIView* view = Current();
    return view && view->Id() == id && view->IsOpened();
}

// A loose piece as a finger finds it: where its middle is on the screen and whether the
// pointer path reaches it there.
std::string PieceState(const PuzzlePiece& piece) {
    const Vector3 at = Camera::Main()->WorldToScreenPoint(piece.GetTransform().Position());
    const EventSystem* events = EventSystem::Current();
    const GameObject* hit = events ? events->Raycast({at.x, at.y}).object : nullptr;
    return " [" + piece.GetGameObject().Name() + (piece.CanMove() ? "" : " fixed") + (piece.Held() ? " held" : "") +
           " at " + std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)) +
           ", touching " + (hit ? hit->Name() : std::string("nothing")) + "]";
}

// Where the bot is, for a run that did not get there.
std::string Where() {
    const UIView* view = Current();
    std::string text = "view " + (view ? view->Id() : std::string("none"));
    const AutoPlayer* player = FindObjectOfType<AutoPlayer>();
    if (!player) return text;
    text += ", level taps " + std::to_string(player->Taps()) + ", strokes " + std::to_string(player->Strokes()) +
            ", drags " + std::to_string(player->Drags()) + ", loose pieces:";
    if (player->m_puzzleCreator)
        for (const Ref<GameObject>& object : player->m_puzzleCreator->Pieces())
            if (const auto* piece = object ? object->GetComponent<PuzzlePiece>() : nullptr; piece && !piece->Placed())
                text += PieceState(*piece);
    return text;
}

bool Playing(const std::string& world, const std::string& level) {
    const GameView* game = testing::Game();
    return game && game->IsOpened() && game->LoadedGameInfo() && game->LoadedGameInfo()->World()->ID() == world &&
           game->LoadedGameInfo()->Level()->ID() == level;
}

WorldCell* DownloadCard() {
    const auto* home = dynamic_cast<const HomeView*>(Current());
    if (!home || !home->m_scrollView) return nullptr;
    for (WorldCell* card : home->m_scrollView->GetGameObject().GetComponentsInChildren<WorldCell>())
        if (card->ItemData().IsLoadingPlaceholder) return card;
    return nullptr;
}

void ExpectNoErrorLine(const LogCapture& log) {
    for (const std::string& line : log.Messages(LogLevel::Error)) ADD_FAILURE() << line;
}

// A launch of the game: the real scenes on a fresh runtime, the bot playing if asked.
struct Launch {
    Launch(const std::string& contentUrl, const fs::path& cache, bool autoplay) {
        testing::PreparePointerPath(runtime);
        if (autoplay) runtime->Install<AutoplayRequest>();
        startup.emplace(runtime, false, contentUrl, cache);
    }
    void Tap(GameObject& element) {
        const auto corners = RectTransform::Of(element).CanvasCorners();
        const Vector2 at = FindObjectOfType<Canvas>()->CanvasToScreen(
            {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
        InputSystem& input = runtime->FindOrInstall<InputSystem>();
        input.MouseDown(at);
        RunFrames(runtime, [] { return false; }, 1);
        input.MouseUp(at);
        RunFrames(runtime, [] { return false; }, 1);
    }

    testing::TestRuntime runtime;
    std::optional<testing::StartupScene> startup;
};

// Runs body in a forked child with a network namespace of its own, where only the
// loopback is up. False (why says why) when no such namespace can be made here; true
// otherwise, with the child's failures reported in this test. Forks: only for a test
// that runs before anything has started a thread.
bool RunOffline(const std::function<void()>& body, std::string& why) {
    int channel[2];
    if (pipe(channel) != 0) return why = std::strerror(errno), false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) return why = std::strerror(errno), false;
    if (child == 0) {
        close(channel[0]);
        const auto refuse = [&](const char* what) {
            const std::string text = std::string(what) + ": " + std::strerror(errno);
            if (write(channel[1], text.data(), text.size()) < 0) _exit(3);
            _exit(0);
        };
        if (unshare(CLONE_NEWNET) != 0) {
            const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
            if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) refuse("no network namespace (unshare)");
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        // A new namespace's loopback is down; up, a port nobody serves refuses at once.
        const int probe = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq loopback{};
        std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
        if (probe < 0 || ioctl(probe, SIOCGIFFLAGS, &loopback) != 0) refuse("no loopback");
        loopback.ifr_flags |= IFF_UP;
        if (ioctl(probe, SIOCSIFFLAGS, &loopback) != 0) refuse("the loopback stays down");
        close(probe);
        close(channel[1]);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    close(channel[1]);
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0) why.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return why = std::strerror(errno), false;
    if (!why.empty()) return false;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the offline run failed (status " << status << ")";
    return true;
}

// A fresh store and cache, nothing to download from: the bot plays every built-in world.
void PlayOffline(bool offline) {
    LogCapture log;
    testing::PrefsScope prefs;
    testing::TempDir cache;
    Launch game("http://127.0.0.1:9", cache.Path(), true);
    ASSERT_TRUE(game.startup->Loaded()) << game.startup->WhyNot();
    // The size of the download is asked for during the splash; while it is unknown the
    // strip leads with the download card, which keeps its failure face once the refusal
    // comes. A refusal before the home screen opens leaves no card at all.
    ASSERT_TRUE(RunFrames(game.runtime, [] { return Showing(HomeView::kViewId); }, 30 * 30));
    EXPECT_EQ(DataProvider::Online(), !offline);
    std::vector<SourceWorld> builtIn = SourceWorlds();
    std::vector<SourceWorld> remote;
    std::erase_if(builtIn, [&remote](const SourceWorld& world) {
        if (world.remote) remote.push_back(world);
        return world.remote;
    });
    ASSERT_FALSE(remote.empty());
    const auto* home = dynamic_cast<const HomeView*>(Current());
    ASSERT_TRUE(home && home->m_scrollView);
    std::vector<std::string> strip, expected;
    for (const WorldCellData& item : home->m_scrollView->ItemsSource())
        if (!item.IsLoadingPlaceholder) strip.push_back(item.ID);
    for (const SourceWorld& world : builtIn) expected.push_back(world.id);
    EXPECT_EQ(strip, expected);
    // The bot plays on meanwhile: on a busy machine it may have opened a world before the
    // refusal (retried on the clock) comes, and the card is then out of sight.
    ASSERT_TRUE(testing::RunUntilWithin(
        game.runtime, [] { return !DataProvider::Instance()->RequirePreload() || !Showing(HomeView::kViewId); }, 30,
        kStep));
    RunFrames(game.runtime, [] { return false; }, 5);
    if (!Showing(HomeView::kViewId)) {
        std::printf("the bot left the home screen before the refusal: its card not looked at\n");
    } else if (WorldCell* card = DownloadCard()) {
        EXPECT_TRUE(card->m_errorPanel->ActiveSelf());
        EXPECT_EQ(card->m_errorLabel->GetText(),
                  Localize(offline ? "data.preload.offline.error" : "data.preload.default.error"));
    } else {
        std::printf("the refusal came before the home screen: no download card\n");
    }

    std::size_t levels = 0;
    for (const SourceWorld& world : builtIn) levels += world.levels.size();
    EXPECT_TRUE(RunFrames(game.runtime, [&] { return Unfinished(builtIn).empty(); },
                         static_cast<int>(levels + 1) * kFramesPerLevel))
        << "left: " << Joined(Unfinished(builtIn)) << "; " << Where();
    std::size_t remoteLevels = 0;
    for (const SourceWorld& world : remote) remoteLevels += world.levels.size();
    EXPECT_EQ(Unfinished(remote).size(), remoteLevels);
    EXPECT_TRUE(Player::FinishedOnBoarding());
    EXPECT_EQ(AppToolkit::GetLaunchDays(), 1);
    ExpectNoErrorLine(log);
}

// First in this file: it forks before anything has started a thread.
TEST(WholeGameTest, AFreshRunWithoutANetworkPlaysTheBuiltInWorlds) {
    std::string why;
    if (RunOffline([] { PlayOffline(true); }, why)) return;
    // No namespace here: the same run on this machine's network, the server unreachable.
    std::printf("no run without a network here (%s); the server is only unreachable\n", why.c_str());
    PlayOffline(!NetworkStatus::Reachable());
}

TEST(WholeGameTest, PlaysEveryWorldToTheFirstLevelAgainAndTheNextRunFindsItAllDone) {
    testing::TempDir folder;
    // The collection lies under <site>/<bucket>/latest, as the game asks for it.
    const fs::path site = fs::path(QUODRA_TEST_REMOTE_CONTENT_DIR).parent_path().parent_path();
    testing::NginxHttpServer nginx(site, folder.Path() / "nginx");
    ASSERT_TRUE(nginx.Running()) << nginx.Error();
    const fs::path cache = folder.Path() / "cache";
    fs::create_directories(cache);
    const std::vector<SourceWorld> worlds = SourceWorlds();
    ASSERT_GE(worlds.size(), 2u);
    ASSERT_TRUE(worlds.back().remote);
    std::size_t levels = 0;
    for (const SourceWorld& world : worlds) levels += world.levels.size();
    testing::PrefsScope prefs(testing::PrefsScope::Kind::File);

    {
        LogCapture log;
        Launch game(nginx.Url(), cache, true);
        ASSERT_TRUE(game.startup->Loaded()) << game.startup->WhyNot();
        // The splash runs on frames alone, mostly faster than the download: the home screen
        // opens while the worlds come down, leading with the download card.
        ASSERT_TRUE(RunFrames(game.runtime, [] { return Showing(HomeView::kViewId); }, 30 * 30));
        if (DataProvider::Instance()->RequirePreload() || DataProvider::Instance()->Preloading())
            EXPECT_NE(DownloadCard(), nullptr);
        else
            std::printf("the download was over before the home screen: no download card\n");
        ASSERT_TRUE(testing::RunUntilWithin(game.runtime, [] { return !DataProvider::Instance()->RequirePreload(); },
                                            30, kStep));
        ASSERT_TRUE(RunFrames(game.runtime, [] { return FindObjectOfType<ScreenPlayer>() != nullptr; }, 60));
        const ScreenPlayer& bot = *FindObjectOfType<ScreenPlayer>();
        ASSERT_TRUE(RunFrames(game.runtime, [] { return DownloadCard() == nullptr; }, 60));
        ASSERT_EQ(DataProvider::Instance()->GetAvailableWorlds().size(), worlds.size());

        // From then on nothing comes from the network: frames, not wall time.
        const auto wrapped = [&] {
            return Unfinished(worlds).empty() && Playing(worlds.front().id, worlds.front().levels.front());
        };
        ASSERT_TRUE(RunFrames(game.runtime, wrapped, static_cast<int>(levels + 1) * kFramesPerLevel))
            << "left: " << Joined(Unfinished(worlds)) << "; worlds opened " << bot.WorldsOpened()
            << ", levels started " << bot.LevelsStarted() << ", next levels " << bot.NextLevels() << "; " << Where();
        // Into the first world from home and its first picture from the grid, every later
        // level through the next-level button.
        EXPECT_EQ(bot.WorldsOpened(), 1);
        EXPECT_EQ(bot.LevelsStarted(), 1);
        EXPECT_EQ(bot.NextLevels(), static_cast<int>(levels));
        EXPECT_EQ(AppToolkit::GetLaunchDays(), 1);
        EXPECT_TRUE(Player::FinishedOnBoarding());
        ExpectNoErrorLine(log);
        PlayerPrefs::Save();  // as the host does when it quits
    }

    // The next launch reads the store from its file.
    PlayerPrefs::Install(PreferenceStore::Open(prefs.File()));
    LogCapture log;
    Launch game(nginx.Url(), cache, false);
    ASSERT_TRUE(game.startup->Loaded()) << game.startup->WhyNot();
    ASSERT_TRUE(testing::RunUntilWithin(game.runtime, [] {
        return Showing(HomeView::kViewId) && !DataProvider::Instance()->Preloading();
    }, 30));
    EXPECT_TRUE(Player::FinishedOnBoarding());
    EXPECT_EQ(AppToolkit::GetLaunchDays(), 1);  // the same day
    ASSERT_TRUE(RunFrames(game.runtime, [] { return DownloadCard() == nullptr; }, 60));
    const auto* home = dynamic_cast<const HomeView*>(Current());
    ASSERT_NE(home, nullptr);
    WorldCell* centred = nullptr;
    for (WorldCell* card : home->m_scrollView->GetGameObject().GetComponentsInChildren<WorldCell>())
        if (card->Index() == home->m_scrollView->SelectedIndex()) centred = card;
    ASSERT_NE(centred, nullptr);
    RunFrames(game.runtime, [] { return false; }, 60);
    game.Tap(centred->GetGameObject());

    // Each grid in turn, by its next arrow: every cell shows its picture completed.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        LevelSelectionView* grid = nullptr;
        const bool shown = RunFrames(game.runtime, [&] {
            grid = dynamic_cast<LevelSelectionView*>(Current());
            if (!grid || !Showing(LevelSelectionView::kViewId) || grid->Busy() || grid->Cells().empty() ||
                !grid->ShownWorld() || seen.count(grid->ShownWorld()->first->ID()))
                return false;
            return std::all_of(grid->Cells().begin(), grid->Cells().end(), [](const Ref<LevelCell>& cell) {
                return cell && cell->GetTransform().LocalScale().x >= 1.0f;
            });
        }, 60 * 10);
        ASSERT_TRUE(shown) << "grid " << i << " did not show";
        const std::string id = grid->ShownWorld()->first->ID();
        seen.insert(id);
        for (std::size_t cell = 0; cell < grid->Cells().size(); ++cell)
            EXPECT_TRUE(grid->Cells()[cell]->Completed()) << id << " cell " << cell;
        RunFrames(game.runtime, [] { return false; }, 30);
        game.Tap(*grid->m_nextButton);
    }
    EXPECT_EQ(seen.size(), worlds.size());
    ExpectNoErrorLine(log);
}

}  // namespace
}  // namespace quodra
