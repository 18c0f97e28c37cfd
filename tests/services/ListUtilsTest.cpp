#include "services/ListUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quodra {
namespace {

TEST(ListUtilsTest, RandomOfOneElementIsThatElement) {
    RandomSource::Seed(1);
    const std::vector<std::string> one{"only"};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ListUtils::Random(one), "only");
}

TEST(ListUtilsTest, RandomReachesEveryIndexEvenly) {
    RandomSource::Seed(2);
    const std::vector<int> list{10, 20, 30, 40};
    std::map<int, int> seen;
    constexpr int n = 20000;
    for (int i = 0; i < n; ++i) ++seen[ListUtils::Random(list)];
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [value, count] : seen) EXPECT_NEAR(count, n / 4, 500) << value;  // sd about 61
}

TEST(ListUtilsTest, RandomOfAnEmptyListLogsAndGivesADefault) {
    LogCapture log;
    EXPECT_EQ(ListUtils::Random(std::vector<int>{}), 0);
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "[ListUtils] Random called on an empty list"}}));
}

TEST(ListUtilsTest, ShuffleOfTwoSwapsAboutHalfTheTime) {
    RandomSource::Seed(7);
    constexpr int runs = 10000;
    int swaps = 0;
    for (int i = 0; i < runs; ++i) {
        std::vector<int> pair{1, 2};
        ListUtils::Shuffle(pair);
        ASSERT_TRUE((pair == std::vector<int>{1, 2}) || (pair == std::vector<int>{2, 1}));
        swaps += pair[0] == 2;
    }
    EXPECT_NEAR(swaps, runs / 2, 500);  // sd is 50
}

TEST(ListUtilsTest, ShuffleVisitsEachPositionButTheLastWithARangeFromItself) {
    // The generator's first draws after seeding with 5489 are, by the standard,
    // 3499211612, 581869302, 3890346734, 3586334585. Each position p of five takes
    // p + draw mod (5 - p):
    //   p 0: 3499211612 mod 5 = 2 -> swap 0,2: 2 1 0 3 4
    //   p 1: 581869302 mod 4 = 2  -> swap 1,3: 2 3 0 1 4
    //   p 2: 3890346734 mod 3 = 2 -> swap 2,4: 2 3 4 1 0
    //   p 3: 3586334585 mod 2 = 1 -> swap 3,4: 2 3 4 0 1
    RandomSource::Seed(5489);
    std::vector<int> list{0, 1, 2, 3, 4};
    ListUtils::Shuffle(list);
    EXPECT_EQ(list, (std::vector<int>{2, 3, 4, 0, 1}));
    // Exactly four draws were taken: the next one is the fifth.
    EXPECT_EQ(RandomSource::Engine()(), 545404204u);
}

TEST(ListUtilsTest, ShortListsAreLeftAloneAndDrawNothing) {
    for (std::vector<int> list : {std::vector<int>{}, std::vector<int>{42}}) {
        const std::vector<int> before = list;
        RandomSource::Seed(5489);
        ListUtils::Shuffle(list);
        EXPECT_EQ(list, before);
        EXPECT_EQ(RandomSource::Engine()(), 3499211612u);
    }
}

TEST(ListUtilsTest, ShuffleOfThreeGivesEveryOrderEqually) {
    // Drawing from the whole list at every position would favour some orders by a
    // ninth; each order is expected 10000 times with a deviation of about 91.
    RandomSource::Seed(13);
    constexpr int runs = 60000;
    std::map<std::vector<char>, int> orders;
    for (int i = 0; i < runs; ++i) {
        std::vector<char> list{'a', 'b', 'c'};
        ListUtils::Shuffle(list);
        ++orders[list];
    }
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders)
        EXPECT_NEAR(count, runs / 6, 600) << std::string(order.begin(), order.end());
}

}  // namespace
}  // namespace quodra
