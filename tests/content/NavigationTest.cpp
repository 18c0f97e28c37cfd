// Moving between worlds and levels through the data provider. With the remote
// collection already in the download cache (the server itself cannot be reached), the
// available worlds are farm and sea (embedded) then space (remote).
#include "ContentSet.h"
#include "content/GameInfo.h"
#include "content/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::ContentSet;

// The count is kept apart from the two results because an answer may carry neither: a next world
// without levels gives a null info and a null error.
struct Answer {
    std::shared_ptr<const GameInfo> info;
    std::exception_ptr error;
    int count = 0;
};

std::string Where(const GameInfo& info) { return info.World()->ID() + "/" + info.Level()->ID(); }

// GoogleTest makes a new fixture for each test, so changes to the content do not leak into the
// next one. A test changes the set first, then calls Ready, and only then First, Next or At, which
// use the provider made there.
class NavigationTest : public ::testing::Test {
protected:
    // Writes the set as changed so far, starts the provider and runs until the remote
    // collection's load has answered.
    DataProvider& Ready(bool remoteInCache = true) {
        content.Write();
        // With the server out of reach, the cache is the only place the space world can come from.
        if (remoteInCache) content.WriteRemoteTo(content.CacheFolder());
        content.InstallDelivery(runtime, ContentSet::kUnreachableUrl);
        provider = ContentSet::MakeProvider();
        provider->Initialize({});
        // The embedded load and the remote one count once each. The remote one is counted even
        // when it fails for want of a cache, so the wait also holds with remoteInCache false.
        EXPECT_TRUE(ContentSet::RunUntil(runtime, [this] { return worldsChanged.Count() == 2; }));
        return *provider;
    }

    // Runs the request to its answer; a few frames more show that it answers once.
    Answer Run(const std::function<void(DataProvider::GameInfoCallback)>& request) {
        Answer answer;
        request([&answer](std::shared_ptr<const GameInfo> info, std::exception_ptr error) {
            answer.info = std::move(info);
            answer.error = error;
            ++answer.count;
        });
        // Waiting for more than 0, not for exactly 1, lets a double answer in one frame end the
        // wait too; the check after the extra frames then reports it.
        EXPECT_TRUE(ContentSet::RunUntil(runtime, [&] { return answer.count > 0; }));
        ContentSet::RunUntil(runtime, [] { return false; }, 5);
        EXPECT_EQ(answer.count, 1);
        return answer;
    }
    Answer First() {
        return Run([this](DataProvider::GameInfoCallback callback) { provider->GetFirstLevel(std::move(callback)); });
    }
    Answer Next(const std::shared_ptr<const GameInfo>& info) {
        return Run([this, info](DataProvider::GameInfoCallback callback) {
            provider->GetNextLevel(info, std::move(callback));
        });
    }
    // The game info of a level, reached from the first level.
    std::shared_ptr<const GameInfo> At(const std::string& where) {
        // The walk wraps around, so a name that does not exist would never end it; the limit does.
        // With the remote world there are 3 + 2 + 2 = 7 levels, so the last is 6 steps from the
        // first, within the limit of 10. A missing info ends the walk early, and the check reports
        // it.
        std::shared_ptr<const GameInfo> info = First().info;
        for (int step = 0; info && Where(*info) != where && step < 10; ++step) info = Next(info).info;
        EXPECT_TRUE(info && Where(*info) == where) << where;
        return info;
    }

    ContentSet content;
    testing::TestRuntime runtime;
    ContentSet::Counter<> worldsChanged{DataProvider::OnWorldsDidChange};
    Ref<DataProvider> provider;
};

// ---------------------------------------------------------------- worlds

TEST_F(NavigationTest, NeighboursWrapAroundTheAvailableWorlds) {
    DataProvider& data = Ready();
    const std::vector<std::shared_ptr<const World>> worlds = data.GetAvailableWorlds();
    ASSERT_EQ(worlds.size(), 3u);
    EXPECT_EQ(worlds[0]->ID(), "farm");
    EXPECT_EQ(worlds[1]->ID(), "sea");
    EXPECT_EQ(worlds[2]->ID(), "space");
    EXPECT_EQ(data.GetAvailableWorlds()[2], worlds[2]) << "the same objects every time";

    struct Case {
        std::size_t from;
        bool rightSide;
        std::size_t to;
    };
    // Right is one up and left one down, modulo 3: from 2 to the right (2 + 1) % 3 = 0, from 0 to
    // the left 2. The six cases are the three worlds with both sides.
    const Case cases[] = {{2, true, 0}, {0, false, 2}, {0, true, 1}, {1, true, 2}, {1, false, 0}, {2, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(worlds[c.from]->ID() + (c.rightSide ? " right" : " left"));
        std::shared_ptr<const World> next;
        EXPECT_TRUE(data.TryGetNextWorld(worlds[c.from], c.rightSide, next));
        EXPECT_EQ(next, worlds[c.to]);
    }
}

TEST_F(NavigationTest, ASingleWorldIsItsOwnNeighbourOnBothSides) {
    // Takes out the second world, sea, and Ready(false) keeps space away, so farm alone remains.
    content.Document(ContentSet::kEmbeddedWorlds)["worlds"].erase(1);
    DataProvider& data = Ready(false);
    const std::vector<std::shared_ptr<const World>> worlds = data.GetAvailableWorlds();
    ASSERT_EQ(worlds.size(), 1u);
    for (const bool rightSide : {true, false}) {
        std::shared_ptr<const World> next;
        EXPECT_TRUE(data.TryGetNextWorld(worlds[0], rightSide, next));
        EXPECT_EQ(next, worlds[0]);
    }
}

TEST_F(NavigationTest, AWorldThatIsNotAvailableHasNoNeighbour) {
    DataProvider& data = Ready();
    // Same id and content as an available world, but another object: worlds are compared
    // by identity.
    for (const std::shared_ptr<const World>& world : {ContentSet::LooseWorld("farm"), std::shared_ptr<const World>()}) {
        // Filled with a real world at first, to show that a failed search clears the result.
        std::shared_ptr<const World> next = data.GetAvailableWorlds()[0];
        EXPECT_FALSE(data.TryGetNextWorld(world, true, next));
        EXPECT_EQ(next, nullptr);
    }
}

// ---------------------------------------------------------------- levels

TEST_F(NavigationTest, TheFirstLevelIsTheFirstLevelOfTheFirstEmbeddedWorld) {
    DataProvider& data = Ready();
    const Answer first = First();
    ASSERT_TRUE(first.info) << ExceptionMessage(first.error);
    EXPECT_EQ(first.error, nullptr);
    EXPECT_EQ(first.info->World(), data.GetAvailableWorlds()[0]);
    EXPECT_EQ(first.info->Level()->ID(), "cow");
    EXPECT_EQ(first.info->WorldContentAsset()->AssetReference(), ContentSet::WorldContentRef("farm"));
    EXPECT_EQ(first.info->LevelContentAsset()->AssetReference(), ContentSet::LevelContentRef("farm", "cow"));
    // The pointers are compared: the level is the one inside the world's content, not an equal
    // copy.
    EXPECT_EQ(first.info->WorldContent().Levels()[0], first.info->Level());
    EXPECT_EQ(first.info->LevelContent().LineImages().size(), 3u);
}

TEST_F(NavigationTest, NextLevelWalksEveryWorldInOrderAndWrapsToTheFirst) {
    DataProvider& data = Ready();
    const std::vector<std::shared_ptr<const World>> worlds = data.GetAvailableWorlds();
    std::shared_ptr<const GameInfo> info = First().info;
    ASSERT_TRUE(info);
    std::vector<std::string> walk;
    // There are seven levels, so seven steps from farm/cow pass the other six and come back to it,
    // crossing a world's end three times.
    for (int step = 0; step < 7; ++step) {
        const Answer next = Next(info);
        ASSERT_TRUE(next.info) << "after " << Where(*info) << ": " << ExceptionMessage(next.error);
        EXPECT_EQ(next.error, nullptr);
        walk.push_back(Where(*next.info));
        EXPECT_NE(std::find(worlds.begin(), worlds.end(), next.info->World()), worlds.end())
            << "an available world, not a copy";
        if (next.info->World() == info->World()) {
            EXPECT_EQ(next.info->WorldContentAsset(), info->WorldContentAsset()) << "the world's content is reused";
        } else {
            EXPECT_NE(next.info->WorldContentAsset(), info->WorldContentAsset());
        }
        info = next.info;
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"farm/pig", "farm/hen", "sea/fish", "sea/crab", "space/rocket",
                                              "space/moon", "farm/cow"}));
}

TEST_F(NavigationTest, TheLastLevelOfAWorldNoLongerAvailableHasNoNextWorld) {
    Ready();
    const std::shared_ptr<const GameInfo> hen = At("farm/hen");
    ASSERT_TRUE(hen);
    // The level is the last of its world, so the next world has to be looked up. The loose world
    // has the id farm but is another object, so the search does not find it.
    const auto orphan = std::make_shared<const GameInfo>(ContentSet::LooseWorld("farm"), hen->Level(),
                                                         hen->WorldContentAsset(), hen->LevelContentAsset());
    const Answer next = Next(orphan);
    EXPECT_EQ(next.info, nullptr);
    EXPECT_EQ(ExceptionMessage(next.error), "[DB] No next world.");
    // Not the last level: the next one is found in the same world content, whatever the world.
    const std::shared_ptr<const GameInfo> cow = At("farm/cow");
    const Answer pig = Next(std::make_shared<const GameInfo>(ContentSet::LooseWorld("farm"), cow->Level(),
                                                            cow->WorldContentAsset(), cow->LevelContentAsset()));
    ASSERT_TRUE(pig.info) << ExceptionMessage(pig.error);
    EXPECT_EQ(pig.info->Level()->ID(), "pig");
}

TEST_F(NavigationTest, ALevelOutsideItsWorldContentHasNoNextLevel) {
    Ready();
    const std::shared_ptr<const GameInfo> cow = At("farm/cow");
    const std::shared_ptr<const GameInfo> fish = At("sea/fish");
    ASSERT_TRUE(cow && fish);
    // The fish level with the farm's world and content: the search goes through the farm's
    // content, where fish does not appear.
    const auto mixed = std::make_shared<const GameInfo>(cow->World(), fish->Level(), cow->WorldContentAsset(),
                                                        fish->LevelContentAsset());
    const Answer next = Next(mixed);
    EXPECT_EQ(next.info, nullptr);
    EXPECT_EQ(ExceptionMessage(next.error), "[DB] No corresponding level.");
}

TEST_F(NavigationTest, ANextWorldWithoutLevelsAnswersNothingAndNoError) {
    // The sea world stays in the list but its content has no levels. It is not passed over in
    // favour of space; the request ends there.
    content.Document(ContentSet::Guid("sea"))["levels"] = nlohmann::json::array();
    Ready();
    const std::shared_ptr<const GameInfo> hen = At("farm/hen");
    ASSERT_TRUE(hen);
    const Answer next = Next(hen);
    EXPECT_EQ(next.info, nullptr);
    EXPECT_EQ(next.error, nullptr);
}

TEST_F(NavigationTest, WithoutWorldsThereIsNoFirstLevel) {
    // An empty collection is still a good load and is announced like one, so the two changes that
    // Ready waits for do come.
    content.Document(ContentSet::kEmbeddedWorlds)["worlds"] = nlohmann::json::array();
    DataProvider& data = Ready(false);
    EXPECT_TRUE(data.GetAvailableWorlds().empty());
    const Answer first = First();
    EXPECT_EQ(first.info, nullptr);
    EXPECT_EQ(ExceptionMessage(first.error), "[DB] No available world.");
}

TEST_F(NavigationTest, AFirstLevelThatFailsToLoadAnswersItsError) {
    // 16 by 10, so not square; the change precedes Ready, which writes the set. The failure of the
    // level's load must come out of GetFirstLevel with its cause still in the message.
    content.SetPicture(ContentSet::Guid("farm/cow/color"), 16, 10, Color::White(), Color::White());
    Ready();
    const Answer first = First();
    EXPECT_EQ(first.info, nullptr);
    const std::string reason = ExceptionMessage(first.error);
    EXPECT_NE(reason.find("'farm/cow'"), std::string::npos) << reason;
    EXPECT_NE(reason.find("must be square"), std::string::npos) << reason;
}

}  // namespace
}  // namespace quodra
