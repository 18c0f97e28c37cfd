// The pictures a level plays with, baked from the fixture square and circle: line images
// that join consecutive waypoints and nothing else, a white picture whose alpha is the
// coloured one's, a dotted outline with a dot on every waypoint, and the small pictures.
#include "BakerTestSupport.h"
#include "LevelPicture.h"
#include "PictureBaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace quodra::bake {
namespace {

using testing::Alpha;
using testing::AlphaNear;
using testing::FixtureLevel;

double DistanceToPolyline(const std::vector<Point>& line, Point p) {
    double best = 1e9;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Point a = line[i - 1], b = line[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return best;
}

class PictureBakerTest : public ::testing::TestWithParam<const char*> {
protected:
    static const LevelPictures& Baked(const std::string& name) {
        static std::map<std::string, LevelPictures> baked;
        if (!baked.contains(name)) baked.emplace(name, PictureBaker::Bake(LevelPicture::Read(FixtureLevel(name))));
        return baked.at(name);
    }
    const LevelPicture& Picture() {
        if (!m_picture) m_picture = std::make_unique<LevelPicture>(LevelPicture::Read(FixtureLevel(GetParam())));
        return *m_picture;
    }

private:
    std::unique_ptr<LevelPicture> m_picture;
};

TEST_P(PictureBakerTest, EachLineImageJoinsItsTwoWaypointsAndNothingElse) {
    const LevelPicture& picture = Picture();
    const LevelPictures& baked = Baked(GetParam());
    const PictureStyle style;
    const double scale = static_cast<double>(style.lineSide) / LevelPicture::kSide;
    ASSERT_EQ(baked.waypoints.size(), static_cast<std::size_t>(picture.WaypointCount()));
    ASSERT_EQ(baked.lines.size(), baked.waypoints.size() - 1);
    const Outline& outline = picture.Silhouette();
    const double hop = outline.Length() / static_cast<double>(baked.lines.size());
    for (std::size_t k = 0; k < baked.lines.size(); ++k) {
        SCOPED_TRACE("line " + std::to_string(k));
        const Image& line = baked.lines[k];
        ASSERT_EQ(line.width, style.lineSide);
        ASSERT_EQ(line.height, style.lineSide);
        const Point from = baked.waypoints[k], to = baked.waypoints[k + 1];
        EXPECT_EQ(AlphaNear(line, from.x * scale, from.y * scale, 1), 255);
        EXPECT_EQ(AlphaNear(line, to.x * scale, to.y * scale, 1), 255);
        const Point middle = outline.At((k + 0.5) * hop);
        EXPECT_EQ(AlphaNear(line, middle.x * scale, middle.y * scale, 1), 255);
        // Every drawn pixel lies on the outline between the two waypoints, within the stroke.
        std::vector<Point> part = outline.Between(k * hop, (k + 1) * hop);
        for (Point& p : part) p = {p.x * scale, p.y * scale};
        const double reach = style.lineWidth * scale / 2 + 1.5;
        int drawn = 0, stray = 0;
        for (int y = 0; y < line.height; ++y)
            for (int x = 0; x < line.width; ++x)
                if (Alpha(line, x, y) > 0) {
                    ++drawn;
                    if (DistanceToPolyline(part, {x + 0.5, y + 0.5}) > reach) ++stray;
                }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(stray, 0) << "pixels drawn away from the hop";
        // The other waypoints, away from this hop, stay clear.
        for (std::size_t j = 0; j + 1 < baked.waypoints.size(); ++j) {
            const Point p = baked.waypoints[j];
            if (DistanceToPolyline(part, {p.x * scale, p.y * scale}) > reach + 4) {
                EXPECT_EQ(AlphaNear(line, p.x * scale, p.y * scale, 2), 0) << "waypoint " << j;
            }
        }
    }
}

TEST_P(PictureBakerTest, TogetherTheLinesDrawTheWholeOutline) {
    const LevelPictures& baked = Baked(GetParam());
    const double scale = static_cast<double>(PictureStyle{}.lineSide) / LevelPicture::kSide;
    const Outline& outline = Picture().Silhouette();
    for (double s = 0; s < outline.Length(); s += 5.0) {
        const Point p = outline.At(s);
        int best = 0;
        for (const Image& line : baked.lines) best = std::max(best, Alpha(line, static_cast<int>(p.x * scale), static_cast<int>(p.y * scale)));
        ASSERT_EQ(best, 255) << "the outline at " << s << " px is in no line image";
    }
}

TEST_P(PictureBakerTest, TheWhitePictureHasExactlyTheColouredPicturesAlpha) {
    const LevelPictures& baked = Baked(GetParam());
    ASSERT_EQ(baked.color.width, LevelPicture::kSide);
    ASSERT_EQ(baked.color.height, LevelPicture::kSide);
    ASSERT_EQ(baked.white.width, baked.color.width);
    ASSERT_EQ(baked.white.height, baked.color.height);
    std::size_t differing = 0, opaque = 0;
    for (std::size_t at = 3; at < baked.color.rgba.size(); at += 4) {
        differing += baked.white.rgba[at] != baked.color.rgba[at];
        opaque += baked.color.rgba[at] == 255;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(opaque, 100000u) << "the silhouette is most of the picture";
    // The two small icons keep the same match.
    ASSERT_EQ(baked.whiteIcon.rgba.size(), baked.completeIcon.rgba.size());
    for (std::size_t at = 3; at < baked.whiteIcon.rgba.size(); at += 4)
        ASSERT_EQ(baked.whiteIcon.rgba[at], baked.completeIcon.rgba[at]) << "icon pixel " << at / 4;
}

TEST_P(PictureBakerTest, DotsSitOnEveryWaypointWithGapsBetween) {
    const LevelPictures& baked = Baked(GetParam());
    const Outline& outline = Picture().Silhouette();
    for (const Point p : baked.waypoints) EXPECT_EQ(AlphaNear(baked.dotted, p.x, p.y, 1), 255);
    // Between the first two dots (a whole number of dots per hop) the outline is bare.
    const double hop = outline.Length() / static_cast<double>(baked.waypoints.size() - 1);
    const int perHop = static_cast<int>(std::lround(hop / PictureStyle{}.dotSpacing));
    const Point gap = outline.At(hop / perHop / 2);
    EXPECT_EQ(AlphaNear(baked.dotted, gap.x, gap.y, 2), 0);
    EXPECT_EQ(Alpha(baked.dotted, 512, 512), 0) << "the middle of the picture holds no dot";
}

INSTANTIATE_TEST_SUITE_P(Shapes, PictureBakerTest, ::testing::Values("square", "circle"));

TEST(PictureBakerPixelsTest, TheColouredPictureShowsOnlyWhatIsInsideTheSilhouette) {
    const LevelPictures baked = PictureBaker::Bake(LevelPicture::Read(FixtureLevel("square")));
    const auto pixel = [&](const Image& image, int x, int y) {
        const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // The fixture's colour at the middle; the paper of the white picture there.
    EXPECT_EQ(pixel(baked.color, 512, 400), (std::vector<int>{0xe8, 0x47, 0x3c, 255}));
    EXPECT_EQ(pixel(baked.white, 512, 400), (std::vector<int>{255, 255, 255, 255}));
    // The contour shows dark on both.
    EXPECT_LT(pixel(baked.white, 212, 512)[0], 80);
    EXPECT_LT(pixel(baked.color, 212, 512)[0], 80);
    // The stray blue circle outside the silhouette is left out, and so is the far corner.
    EXPECT_EQ(Alpha(baked.color, 60, 60), 0);
    EXPECT_EQ(Alpha(baked.color, 1000, 1000), 0);
    // The outer half of the contour line is kept whole.
    EXPECT_EQ(Alpha(baked.color, 206, 512), 255);
}

TEST(PictureBakerPixelsTest, TheSmallPicturesHaveTheirSizesAndTheDecorationItsOwnLayer) {
    const LevelPictures circle = PictureBaker::Bake(LevelPicture::Read(FixtureLevel("circle")));
    const LevelPictures square = PictureBaker::Bake(LevelPicture::Read(FixtureLevel("square")));
    const PictureStyle style;
    EXPECT_EQ(circle.chip.width, style.chipSide);
    EXPECT_EQ(circle.chip.height, style.chipSide);
    EXPECT_EQ(Alpha(circle.chip, style.chipSide / 2, style.chipSide / 2), 255);
    EXPECT_EQ(Alpha(circle.chip, 0, 0), 0) << "the chip is round";
    EXPECT_EQ(circle.whiteIcon.width, style.iconSide);
    EXPECT_EQ(circle.completeIcon.height, style.iconSide);
    ASSERT_TRUE(circle.decoration.has_value());
    EXPECT_EQ(Alpha(*circle.decoration, 150, 150), 255);
    EXPECT_EQ(Alpha(*circle.decoration, 512, 512), 0) << "the decoration holds only its own group";
    EXPECT_EQ(Alpha(circle.color, 150, 150), 0) << "the decoration is not part of the coloured picture";
    EXPECT_FALSE(square.decoration.has_value());
}

}  // namespace
}  // namespace quodra::bake
