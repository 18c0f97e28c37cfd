/*
 * Runs a table of point lists through line simplification and compares what is left. The end
 * points survive in every case, and an inner point stays only if it lies farther than the
 * tolerance from the line between kept neighbours. The revision counter is checked along with the
 * points.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/GameObject.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

TEST(LineRendererTest, SimplifyDropsPointsWithinTheTolerance) {
    testing::TestRuntime runtime;
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        float tolerance;
        std::vector<Vector3> kept;
    };
    // In the last case (2, 2) is about 0.26 from the line (0, 0) to (3, 2.5), so it stays at
    // tolerance 0; (1, 1) then lies exactly on (0, 0) to (2, 2) and goes.
    const Case cases[] = {
        {"too short to drop anything", {{0, 0}, {5, 9}}, 100.0f, {{0, 0}, {5, 9}}},
        {"collinear points go", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.0f, {{0, 0}, {3, 0}}},
        {"jitter below the tolerance goes", {{0, 0}, {1, 0.4f}, {2, -0.5f}, {3, 0.3f}, {4, 0}}, 1.0f, {{0, 0}, {4, 0}}},
        {"exactly at the tolerance goes", {{0, 0}, {5, 1}, {10, 0}}, 1.0f, {{0, 0}, {10, 0}}},
        {"a corner beyond it stays", {{0, 0}, {5, 0.1f}, {10, 0}, {10, 5}, {10, 10}}, 1.0f, {{0, 0}, {10, 0}, {10, 10}}},
        {"a closed loop keeps its far point", {{0, 0}, {10, 0}, {10, 10}, {0.2f, 0.1f}}, 1.0f,
         {{0, 0}, {10, 0}, {10, 10}, {0.2f, 0.1f}}},
        {"depth counts", {{0, 0, 0}, {5, 0, 3}, {10, 0, 0}}, 1.0f, {{0, 0, 0}, {5, 0, 3}, {10, 0, 0}}},
        {"negative tolerance acts as 0", {{0, 0}, {1, 1}, {2, 2}, {3, 2.5f}}, -4.0f, {{0, 0}, {2, 2}, {3, 2.5f}}},
    };
    for (const Case& c : cases) {
        LineRenderer* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
        line->SetPositions(c.points);
        // Read after SetPositions, so that only Simplify can account for a difference.
        const auto revision = line->Revision();
        line->Simplify(c.tolerance);
        EXPECT_EQ(line->Positions(), c.kept) << c.name;
        // The revision must change exactly when points were dropped; the two-point case has to
        // leave it alone.
        EXPECT_EQ(line->Revision() != revision, c.kept.size() != c.points.size()) << c.name;
    }
}

}  // namespace
}  // namespace quodra
