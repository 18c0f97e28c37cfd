// The seam between the jigsaw and a finale made from the level's own picture: when the last
// piece has settled, the picture and its pieces give way to the finale's figure at rest,
// and the first frame of the finale must look like the frame before it (but for what the
// jigsaw draws of its own: the pieces' rims and the dotted outline). The pig is played by
// the self-player and drawn as a headless run draws it; the sparks that burst over the
// seam and the figures beside the picture are left out of the comparison.
#include "SelfPlay.h"
#include "gameplay/MissionThree.h"
#include "gameplay/Missions.h"
#include "gameplay/PuzzleCreator.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace quodra {
namespace {

using testing::RunUntil;

struct DrawnLevel : testing::ScreenFixture {
    explicit DrawnLevel(const std::string& level) {
        testing::PrepareSelfPlay(runtime, level);
        backend = RenderBackend::Offscreen(1920, 1080);
        render = runtime->Find<RenderSystem>();
        render->SetBackend(backend.get());
        ready = startup.Loaded();
    }
    ~DrawnLevel() { render->SetBackend(nullptr); }

    std::unique_ptr<RenderBackend> backend;
    RenderSystem* render = nullptr;
    bool ready = false;
};

// Keeps a frame in QUODRA_SCREENSHOT_DIR when it is set, to look at.
void Keep(const Texture& frame, const std::string& name) {
    if (const char* folder = std::getenv("QUODRA_SCREENSHOT_DIR"))
        EXPECT_TRUE(frame.SavePng(std::filesystem::path(folder) / name));
}

TEST(FinaleSeamPlayTest, TheFinalesFirstFrameLooksLikeTheFinishedJigsaw) {
    DrawnLevel game("farm/pig");
    ASSERT_TRUE(game.ready);
    MissionThree* three = nullptr;
    PuzzleCreator* board = nullptr;
    // The jigsaw built, then every piece placed.
    ASSERT_TRUE(RunUntil(game.runtime, [&] {
        three = FindObjectOfType<MissionThree>();
        board = three ? three->m_puzzleCreator.Get() : nullptr;
        return board && !board->Pieces().empty();
    }, 60 * 120));
    ASSERT_TRUE(RunUntil(game.runtime, [&] { return board->Pieces().empty(); }, 60 * 120));

    // Frame by frame until the finale takes the picture's place; the frame before is kept.
    std::shared_ptr<Texture> before;
    ASSERT_TRUE(RunUntil(game.runtime, [&] {
        if (three->Foreground()) return true;
        before = game.backend->ReadFrame();
        return false;
    }, 60 * 5));
    ASSERT_NE(before, nullptr);
    GameObject* figure = three->Foreground();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(three->m_imageBack->GetSprite(), nullptr) << "the figure replaces the picture";

    // The finale's first frame: its figure at the animation's start, without the sparks and
    // the figures beside the picture, which are no part of the picture.
    for (ParticleSystem* sparks : game.runtime->FindObjectsOfType<ParticleSystem>()) sparks->Clear();
    if (GameObject* beside = three->Background()) beside->SetActive(false);
    auto* animation = figure->GetComponent<SkeletonAnimation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_TRUE(animation->Play("Celebrate", 1));
    game.render->Render();
    const std::shared_ptr<Texture> after = game.backend->ReadFrame();
    ASSERT_NE(after, nullptr);
    // The picture itself, as the jigsaw's guide would show it in full colour, for what the
    // jigsaw adds of its own (the pieces' rims, the dotted outline).
    figure->SetActive(false);
    three->m_imageBack->SetSprite(three->LoadedGameInfo()->LevelContent().ColorImage());
    three->m_imageBack->SetColor(Color::White());
    game.render->Render();
    const std::shared_ptr<Texture> picture = game.backend->ReadFrame();
    ASSERT_NE(picture, nullptr);
    Keep(*before, "finale-seam-before.png");
    Keep(*after, "finale-seam-after.png");
    Keep(*picture, "finale-seam-picture.png");

    // Over the picture's square on screen: the figure at rest is the picture, and wherever
    // the finished jigsaw showed the picture, the finale's first frame shows the same.
    const Vector3 centre = three->m_imageBack->GetTransform().Position();
    const Vector2 low = game.ScreenOf(centre - Vector3{5.12f, 5.12f, 0.0f});
    const Vector2 high = game.ScreenOf(centre + Vector3{5.12f, 5.12f, 0.0f});
    const auto same = [](const Color& a, const Color& b) {
        return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) <= 0.1f;
    };
    // The software renderer puts each picture on whole pixels: a part may land one pixel
    // off where the whole picture lands. Anything further is a fault.
    const auto near = [&same](const Texture& frame, int x, int y, const Color& wanted) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (same(frame.GetPixel(x + dx, y + dy), wanted)) return true;
        return false;
    };
    int square = 0, restDiffers = 0, jigsawShowsPicture = 0, seamDiffers = 0;
    for (int y = static_cast<int>(std::min(low.y, high.y)); y < static_cast<int>(std::max(low.y, high.y)); ++y)
        for (int x = static_cast<int>(std::min(low.x, high.x)); x < static_cast<int>(std::max(low.x, high.x)); ++x) {
            if (x < 0 || y < 0 || x >= after->Width() || y >= after->Height()) continue;
            const Color was = before->GetPixel(x, y), is = after->GetPixel(x, y), drawn = picture->GetPixel(x, y);
            ++square;
            if (!near(*picture, x, y, is)) ++restDiffers;
            if (!same(was, drawn)) continue;
            ++jigsawShowsPicture;
            if (!near(*after, x, y, was)) ++seamDiffers;
        }
    ASSERT_GT(square, 500000);
    EXPECT_LT(static_cast<double>(restDiffers) / square, 0.005)
        << restDiffers << " of " << square << " pixels differ between the figure at rest and the picture";
    ASSERT_GT(jigsawShowsPicture, square / 2);
    EXPECT_LT(static_cast<double>(seamDiffers) / jigsawShowsPicture, 0.005)
        << seamDiffers << " of " << jigsawShowsPicture << " pixels changed at the seam";
}

}  // namespace
}  // namespace quodra
