/*
 * Checks that a template helper gives back its waypoints in the order given, with a z of 0, and
 * that the index after the last one is the first again.
 */
#include "content/LevelTemplateHelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace quodra {
namespace {

TEST(LevelTemplateHelperTest, WaypointsReadInOrderAndTheNextIndexClosesTheLoop) {
    const LevelTemplateHelper helper({{10, 20}, {30, 40}, {50, 60}});
    EXPECT_EQ(helper.GetChildren(), (std::vector<Vector3>{{10, 20, 0}, {30, 40, 0}, {50, 60, 0}}));
    EXPECT_EQ(helper.GetWaypoint(1), (Vector3{30, 40, 0}));
    struct Case {
        int index;
        int next;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}})
        EXPECT_EQ(helper.GetNextIndex(c.index), c.next) << c.index;

    // A lone waypoint is both last and first, so it follows itself.
    const LevelTemplateHelper single({{5, 5}});
    EXPECT_EQ(single.GetNextIndex(0), 0);
}

}  // namespace
}  // namespace quodra
