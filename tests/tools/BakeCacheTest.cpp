// The stamp cache both bakes share: a unit is taken from the stamps only when its key is
// unchanged and its stored bytes are intact; a unit that fails is reported without
// stopping the others; pruning forgets removed units and anything else in the folder.
#include "BakeCache.h"

#include "BakeError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quodra::bake {
namespace {

namespace fs = std::filesystem;

// A stamps folder of its own, and units of one small file each whose bakes are counted.
class BakeCacheTest : public ::testing::Test {
protected:
    BakeUnit TextUnit(const std::string& id, const std::string& key, const std::string& text) {
        return {id, [key] { return key; }, [this, id, text] {
                    ++bakes;
                    BakedAsset asset{NameGuid(id), "Data", id, {}, {{id + ".txt", {text.begin(), text.end()}}}};
                    return BakedUnit{{asset}, {{"length", text.size()}}};
                }};
    }

    ::quodra::testing::TempDir dir;
    const BakeCache cache{dir.Path()};
    std::atomic<int> bakes{0};
};

std::string TextOf(const BakeUnit& unit) {
    const std::vector<std::uint8_t>& bytes = unit.result.assets.at(0).files.at(0).bytes;
    return {bytes.begin(), bytes.end()};
}

TEST_F(BakeCacheTest, AUnitIsKeptOnlyWhileItsKeyIsTheSameAndItsStoredBytesAreIntact) {
    const auto bake = [&](const std::string& key, const std::string& text) {
        std::vector<BakeUnit> units;
        units.push_back(TextUnit("farm/cow", key, text));
        cache.Bake(units, 1);
        EXPECT_EQ(units[0].error, "");
        return units[0];
    };

    const BakeUnit first = bake("key-1", "moo");
    EXPECT_TRUE(first.baked);
    const BakeUnit kept = bake("key-1", "never baked");
    EXPECT_FALSE(kept.baked);
    EXPECT_EQ(TextOf(kept), "moo");
    EXPECT_EQ(kept.result.data.value("length", 0), 3);
    EXPECT_EQ(bakes, 1);

    const BakeUnit rekeyed = bake("key-2", "moo moo");
    EXPECT_TRUE(rekeyed.baked);
    EXPECT_EQ(TextOf(rekeyed), "moo moo");

    // A stored file of the same size but other bytes is not handed out as the unit's.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.Path()))
        if (entry.path().extension() == ".bin") std::ofstream(entry.path(), std::ios::binary) << "baa baa";
    const BakeUnit damaged = bake("key-2", "moo moo");
    EXPECT_TRUE(damaged.baked);
    EXPECT_EQ(TextOf(damaged), "moo moo");
    EXPECT_EQ(bakes, 3);
}

TEST_F(BakeCacheTest, AFailingUnitIsReportedAndTheOthersAreStillBaked) {
    std::vector<BakeUnit> units;
    units.push_back(TextUnit("a", "k", "first"));
    units.push_back({"b", [] { return std::string("k"); },
                     []() -> BakedUnit { throw BakeError("b.svg", "path#outline", "no outline"); }});
    units.push_back({"c", [] { return std::string("k"); }, []() -> BakedUnit { throw std::runtime_error("no memory"); }});
    units.push_back(TextUnit("d", "k", "last"));
    cache.Bake(units, 3);

    EXPECT_EQ(bakes, 2);
    EXPECT_EQ(TextOf(units[0]), "first");
    EXPECT_EQ(TextOf(units[3]), "last");
    EXPECT_EQ(units[1].error, "b.svg: path#outline: no outline");
    EXPECT_EQ(units[2].error, "c: bake: no memory") << "a library's failure names the unit";
    EXPECT_THROW(std::rethrow_exception(units[1].failure), BakeError) << "kept as thrown, for a bake to rethrow";
    EXPECT_FALSE(units[0].failure);
}

TEST_F(BakeCacheTest, PruningForgetsRemovedUnitsAndStrayFiles) {
    std::vector<BakeUnit> units;
    units.push_back(TextUnit("kept", "k", "stays"));
    units.push_back(TextUnit("removed", "k", "goes"));
    cache.Bake(units, 2);
    dir.Write("fx_old.stamp", "a stamp of an earlier baker\n");

    cache.Prune({"kept"});
    EXPECT_TRUE(cache.Load("kept", "k").has_value());
    EXPECT_FALSE(cache.Load("removed", "k").has_value());
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"kept"});
}

}  // namespace
}  // namespace quodra::bake
