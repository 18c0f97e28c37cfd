// The home screen's download card on the real scenes, with the game's own downloadable
// collection served by an HTTP server on loopback: the card first while the worlds come
// down (its percentage following the download), a tap on it only a click, the card gone
// and the new world on the strip once they are in; and the card's failure face when a
// file of the download cannot be had.
#include "SelfPlay.h"
#include "TestServer.h"
#include "content/DataProvider.h"
#include "content/World.h"
#include "frame/UIManager.h"
#include "localization/LocalizeExtensions.h"
#include "platform/core/GameObject.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "screens/HomeView.h"
#include "screens/WorldCell.h"
#include "screens/WorldCellCollectionView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quodra {
namespace {

namespace fs = std::filesystem;

using testing::CurrentView;

// The build's downloadable collection, each file at the path the game asks for it.
std::string ServeRemoteCollection(testing::TestServer& server) {
    // The served root sits two parent_path steps above the content directory, so each served path
    // keeps the directories leading to the file instead of starting at the file's own folder.
    const fs::path latest(QUODRA_TEST_REMOTE_CONTENT_DIR);
    const fs::path site = latest.parent_path().parent_path();
    std::string largest;
    std::uintmax_t largestSize = 0;
    for (const auto& entry : fs::recursive_directory_iterator(latest)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode and the whole-buffer copy keep the served bytes identical to those on disk,
        // which matters for anything in the collection that is not text.
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string path = "/" + fs::relative(entry.path(), site).generic_string();
        server.Serve(path, bytes.str());
        // The two JSON lists are served but never picked. A fault put on the returned path
        // therefore hits a content file while the lists themselves still answer. The strict
        // comparison keeps the first file met when two are equally large.
        if (entry.path().filename() != "catalogue.json" && entry.path().filename() != "worlds.json" &&
            entry.file_size() > largestSize) {
            largestSize = entry.file_size();
            largest = path;
        }
    }
    // Empty when the directory holds no file besides the lists with any bytes in it; the first
    // test asserts on this before using the path.
    return largest;
}

// Starts the game against the given server and runs it until the home screen is open. Faults have
// to be set on the server before this is constructed, because the download may already be under
// way when the constructor returns. Declare the server first, so that it outlives the game using
// it.
struct DownloadingHome : testing::ScreenFixture {
    explicit DownloadingHome(testing::TestServer& server) : ScreenFixture(server.Url()) {
        testing::PreparePointerPath(runtime);
        ready = startup.Loaded() && testing::RunUntilWithin(runtime, [] {
            const UIView* view = CurrentView();
            return view && view->Id() == std::string(HomeView::kViewId) && view->IsOpened();
        }, 30);
        // Leaves home and strip null, so a test has to assert ready before it touches either of
        // them.
        if (!ready) return;
        Seconds(1.0);
        home = dynamic_cast<HomeView*>(CurrentView());
        strip = home->m_scrollView.Get();
    }
    // Looks the cell up by its own index, not by its place among the children, and searches afresh
    // on each call. Null when no cell under the strip carries that index.
    WorldCell* Card(int index) const {
        for (WorldCell* card : strip->GetGameObject().GetComponentsInChildren<WorldCell>())
            if (card->Index() == index) return card;
        return nullptr;
    }

    bool ready = false;
    HomeView* home = nullptr;
    WorldCellCollectionView* strip = nullptr;
};

TEST(HomeDownloadPlayTest, TheCardLeadsTheStripWhileTheWorldsComeAndGoesOnceTheyAreIn) {
    testing::TestServer server;
    const std::string slow = ServeRemoteCollection(server);
    ASSERT_FALSE(slow.empty());
    // A stalled file holds the download open, so the card can be examined and tapped without
    // racing against its end.
    server.SetFault(slow, testing::TestServer::Fault::Stall);
    DownloadingHome game(server);
    ASSERT_TRUE(game.ready) << game.startup.WhyNot();
    ASSERT_TRUE(DataProvider::Instance()->Preloading());

    ASSERT_FALSE(game.strip->ItemsSource().empty());
    EXPECT_TRUE(game.strip->ItemsSource().front().IsLoadingPlaceholder);
    EXPECT_FALSE(game.strip->m_loop);
    WorldCell* card = game.Card(0);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->m_downloadPanel->ActiveSelf());
    EXPECT_FALSE(card->m_worldPanel->ActiveSelf());
    EXPECT_FALSE(card->m_errorPanel->ActiveSelf());
    game.Seconds(0.5);
    // The expected text goes through the card's own formatter, so the check ties the label to the
    // provider's current progress and not to a fixed percentage.
    const float fraction = DataProvider::Instance()->PreloadRemainingProgress().value_or(-1.0f);
    EXPECT_EQ(card->m_loadingLabel->GetText(), WorldCell::PercentText(fraction));

    // The centred download card only clicks: the screen stays.
    game.TapButton(card->GetGameObject());
    game.Seconds(0.5);
    EXPECT_EQ(CurrentView(), game.home);
    EXPECT_FALSE(game.home->Busy());

    server.ClearFaults();
    // Counted before further frames run, so the wait below ends only when the list has really
    // grown.
    const std::size_t before = DataProvider::Instance()->GetAvailableWorlds().size();
    ASSERT_TRUE(testing::RunUntilWithin(game.runtime, [&] {
        return DataProvider::Instance()->GetAvailableWorlds().size() > before;
    }, 30));
    game.Frames(5);
    const auto worlds = DataProvider::Instance()->GetAvailableWorlds();
    // Equal sizes mean the placeholder gave up its slot: with three worlds the strip holds three
    // items, not four.
    ASSERT_EQ(game.strip->ItemsSource().size(), worlds.size());
    for (const WorldCellData& item : game.strip->ItemsSource()) EXPECT_FALSE(item.IsLoadingPlaceholder);
    EXPECT_TRUE(game.strip->m_loop);
    EXPECT_EQ(game.strip->SelectedIndex(), 0);
}

TEST(HomeDownloadPlayTest, AFailedDownloadShowsWhyOnTheCard) {
    testing::TestServer server;
    const std::string missing = ServeRemoteCollection(server);
    server.SetFault(missing, testing::TestServer::Fault::NotFound);
    DownloadingHome game(server);
    ASSERT_TRUE(game.ready) << game.startup.WhyNot();
    // The end of preloading only says that the attempt is over; RequirePreload still being true
    // afterwards is what shows that it failed.
    ASSERT_TRUE(testing::RunUntilWithin(game.runtime, [] { return !DataProvider::Instance()->Preloading(); }, 30));
    game.Frames(5);
    ASSERT_TRUE(DataProvider::Instance()->RequirePreload());
    ASSERT_FALSE(game.strip->ItemsSource().empty());
    ASSERT_TRUE(game.strip->ItemsSource().front().IsLoadingPlaceholder);
    WorldCell* card = game.Card(0);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->m_errorPanel->ActiveSelf());
    // The message depends on whether the machine running the test is online, so the expected key
    // is chosen by the same query.
    const char* key = DataProvider::Online() ? "data.preload.default.error" : "data.preload.offline.error";
    EXPECT_EQ(card->m_errorLabel->GetText(), Localize(key));

    // The reload button tries again; with the file back the download goes through.
    server.ClearFaults();
    game.TapButton(card->GetGameObject().GetTransform().Find("Container")->Find("ErrorPanel")->Find("ReloadButton")
                       ->GetGameObject());
    // Waits on RequirePreload, since Preloading is also false after a failed attempt and would not
    // tell success from failure.
    ASSERT_TRUE(testing::RunUntilWithin(game.runtime, [] { return !DataProvider::Instance()->RequirePreload(); }, 30));
    game.Frames(5);
    for (const WorldCellData& item : game.strip->ItemsSource()) EXPECT_FALSE(item.IsLoadingPlaceholder);
}

TEST(HomeDownloadPlayTest, AWorldOpenedBesideTheCardFadesItsAnimationAndLeavesTheCubBe) {
    testing::TestServer server;
    // The stall keeps the placeholder at index 0 for the whole test, which puts the first world at
    // index 1.
    server.SetFault(ServeRemoteCollection(server), testing::TestServer::Fault::Stall);
    DownloadingHome game(server);
    ASSERT_TRUE(game.ready) << game.startup.WhyNot();
    WorldCell* card = game.Card(0);
    WorldCell* farm = game.Card(1);
    ASSERT_TRUE(card && farm && card->ItemData().IsLoadingPlaceholder);
    // The first tap only brings the world to the centre, as the selected index shows; the second
    // one, further down, opens it.
    game.TapButton(farm->GetGameObject());
    game.Seconds(0.5);
    ASSERT_EQ(game.strip->SelectedIndex(), 1);
    ASSERT_TRUE(testing::RunUntilWithin(game.runtime, [farm] { return farm->WorldAnimation() != nullptr; }, 10));
    game.TapButton(farm->GetGameObject());
    EXPECT_TRUE(game.home->Busy());
    game.Seconds(0.3);
    const auto* group = farm->WorldAnimation()->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.0f);
    // The fade works through a CanvasGroup on the animation's object, so finding none on the
    // mascot shows that the fade never reached it.
    EXPECT_EQ(card->m_mascotAnimation->GetGameObject().GetComponent<CanvasGroup>(), nullptr);
    EXPECT_TRUE(card->m_mascotAnimation->IsPlaying());
    EXPECT_TRUE(testing::RunUntilWithin(game.runtime, [] {
        const UIView* view = CurrentView();
        return view && view->Id() == std::string("levelSelection") && view->IsOpened();
    }, 30));
    server.ClearFaults();
}

}  // namespace
}  // namespace quodra
