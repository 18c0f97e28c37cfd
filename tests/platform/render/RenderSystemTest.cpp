/*
 * Drives the renderer through whole frames and checks the resulting draw list: which renderers
 * produce commands, in what order, and at which screen pixels. The fixture sets a 1920x1080 screen
 * and creates a camera, each test installs the RenderSystem itself, changes the scene, calls Step,
 * and then reads Frame(). With the default camera one world unit is one pixel, and the world
 * origin lands at (960, 540) with y growing downwards. Later tests cover overlays, the lifetime of
 * the system within a runtime, and the skipping of frames whose content is unchanged.
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace quodra {
namespace {

class RenderSystemTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the runtime already exists when the camera
    // object is created. The RenderSystem is not installed here because some tests need the
    // returned reference or pass a backend.
    RenderSystemTest() {
        Screen::Set(1920, 1080, 96.0f);
        GameObject::Create("Camera")->AddComponent<Camera>();
    }

    // A 10x10 sprite with its own texture, so the draw list tells the sprites apart.
    SpriteRenderer* Sprite(const std::string& name, int order, Transform* parent = nullptr, Vector3 at = {}) {
        GameObject* object = GameObject::Create(name, parent);
        object->GetTransform().SetLocalPosition(at);
        auto* renderer = object->AddComponent<SpriteRenderer>();
        auto texture = Texture::Create(10, 10, Color::White());
        // The raw address is the key by which Drawn() turns a command back into a name. It stays
        // unique because the textures vector holds a share of each texture for the whole test, so
        // no address can be freed and reused.
        names[texture.get()] = name;
        // Qualified because inside the fixture the plain name Sprite finds this helper function,
        // not the type.
        renderer->SetSprite(quodra::Sprite(texture));
        renderer->SetSortingOrder(order);
        textures.push_back(texture);
        return renderer;
    }

    // Names of what the last frame drew, in drawing order.
    std::string Drawn() {
        // Needs an installed RenderSystem, since the result of Find is dereferenced unchecked. A
        // command whose texture did not come from the Sprite helper shows up as "?" instead of
        // being dropped, so an unexpected draw still fails the comparison.
        std::string out;
        for (const DrawCommand& command : runtime->Find<RenderSystem>()->Frame().Commands()) {
            auto it = names.find(command.texture);
            if (!out.empty()) out += ' ';
            out += it != names.end() ? it->second : "?";
        }
        return out;
    }

    // Declared first, so it is destroyed last, after the name map and the fixture's own shares of
    // the textures.
    testing::TestRuntime runtime;
    std::map<const Texture*, std::string> names;
    std::vector<std::shared_ptr<Texture>> textures;
};

TEST_F(RenderSystemTest, SortingOrderFirstThenHierarchyOrder) {
    runtime->Install<RenderSystem>();
    SpriteRenderer* a = Sprite("A", 0);
    Sprite("A1", 0, &a->GetTransform());
    Sprite("A1a", 2, a->GetTransform().GetChild(0));
    Sprite("A2", -1, &a->GetTransform());
    Sprite("B", 0);
    SpriteRenderer* c = Sprite("C", 2);
    Sprite("C1", 0, &c->GetTransform());
    runtime.Step();
    // A2 has order -1 and leads. The order 0 group follows in depth-first order (A, A1, B, C1),
    // then the order 2 group (A1a, C). A child is sorted by its own order, not its parent's: C1 is
    // drawn before its parent C.
    EXPECT_EQ(Drawn(), "A2 A A1 B C1 A1a C");

    // Re-ordering siblings re-orders equal sorting orders.
    c->GetTransform().SetAsFirstSibling();
    runtime.Step();
    // C's subtree now precedes A's in the hierarchy, so C1 moves ahead of A and C ahead of A1a. A2
    // stays first because hierarchy order only breaks ties.
    EXPECT_EQ(Drawn(), "A2 C1 A A1 B C A1a");
}

TEST_F(RenderSystemTest, OnlyActiveVisibleRenderersOnTheCameraLayersAreDrawn) {
    runtime->Install<RenderSystem>();
    Sprite("Shown", 0);
    Sprite("Hidden", 0)->GetGameObject().SetActive(false);
    Sprite("Disabled", 0)->SetEnabled(false);
    Sprite("OtherLayer", 0)->GetGameObject().SetLayer(5);
    Sprite("Transparent", 0)->SetColor(Color::White().WithAlpha(0.0f));
    // The view ends 960 units right of the centre, so a sprite spanning 1995 to 2005 lies wholly
    // outside, while the next one spans 959 to 969 and overlaps by one pixel.
    Sprite("OffScreen", 0, nullptr, {2000, 0, 0});
    Sprite("Edge", 0, nullptr, {964, 0, 0});  // 10 wide: its left edge just on screen
    runtime.Step();
    EXPECT_EQ(Drawn(), "Shown OtherLayer Edge");
    // The mask holds one bit per layer. Clearing bit 5 drops the sprite that the default mask let
    // through, and the mask set further down keeps nothing but that bit.
    Camera::Main()->SetCullingMask(Camera::kEveryLayer & ~(1u << 5));
    runtime.Step();
    EXPECT_EQ(Drawn(), "Shown Edge");
    Camera::Main()->SetCullingMask(1u << 5);
    runtime.Step();
    EXPECT_EQ(Drawn(), "OtherLayer");
}

TEST_F(RenderSystemTest, SpriteCornersLandWhereTheCameraPutsThem) {
    runtime->Install<RenderSystem>();
    // Camera and sprite share x = 100, so the pivot falls on screen column 960. If the camera's
    // position were ignored, it would land on 1060.
    Camera::Main()->GetTransform().SetPosition({100, 0, -10});
    SpriteRenderer* sprite = Sprite("S", 0, nullptr, {100, 50, 0});
    sprite->SetSprite(quodra::Sprite(textures.back(), TextureRect::Whole(textures.back()), {0, 0}));  // pivot at the bottom-left
    // The 10x10 picture becomes 20 wide and 30 high, which gives the 980 and the extra 30 in the
    // expected corners.
    sprite->GetTransform().SetLocalScale({2, 3, 1});
    runtime.Step();
    // Held by reference across both steps: the checks after the flip expect it to show the second
    // frame's vertices.
    const auto& vertices = runtime->Find<RenderSystem>()->Frame().Vertices();
    ASSERT_EQ(vertices.size(), 4u);
    // Top-left first; the list counts pixels down from the top of the screen.
    EXPECT_EQ(vertices[0].position, (Vector2{960, 540 - 50 - 30}));
    EXPECT_EQ(vertices[2].position, (Vector2{980, 540 - 50}));
    EXPECT_EQ(vertices[0].uv, (Vector2{0, 0}));
    EXPECT_EQ(vertices[2].uv, (Vector2{1, 1}));

    sprite->SetFlipX(true);
    runtime.Step();
    // Mirrored about the pivot: the picture now extends to the left, its u reversed.
    EXPECT_EQ(vertices[0].position, (Vector2{940, 540 - 50 - 30}));
    EXPECT_EQ(vertices[0].uv, (Vector2{1, 0}));
}

TEST_F(RenderSystemTest, AMeshDrawsItsMaterialsPictureOverItsQuad) {
    runtime->Install<RenderSystem>();
    auto material = std::make_shared<Material>(MaterialKind::MaskReveal);
    auto main = Texture::Create(40, 20, Color::White());
    material->SetTexture(Material::kMainTex, main);
    auto* mesh = GameObject::Create("Surface")->AddComponent<MeshRenderer>();
    mesh->SetMaterial(material);
    runtime.Step();
    const DrawList& list = runtime->Find<RenderSystem>()->Frame();
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_EQ(list.Commands()[0].texture, main.get());  // nothing painted: the picture itself
    // By default the quad has the picture's size in pixels, centred on the object.
    EXPECT_EQ(list.Vertices()[0].position, (Vector2{940, 530}));
    // A 40x20 picture centred on (960, 540) reaches 20 pixels to each side and 10 up and down,
    // hence (940, 530) to (980, 550).
    EXPECT_EQ(list.Vertices()[2].position, (Vector2{980, 550}));

    material->SetTexture(Material::kMaskTex, RenderTexture::Create(40, 20));
    mesh->SetSize({100, 50});
    // With the pivot at the bottom-left the quad grows right and up from (960, 540): 100 wide
    // gives 1060, 50 high gives a top of 490.
    mesh->SetPivot({0, 0});
    runtime.Step();
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_NE(list.Commands()[0].texture, main.get());  // the composed picture
    EXPECT_EQ(list.Vertices()[0].position, (Vector2{960, 490}));
    EXPECT_EQ(list.Vertices()[2].position, (Vector2{1060, 540}));
}

TEST_F(RenderSystemTest, OverlaysDrawAfterTheWorldInAscendingOrder) {
    RenderSystem& system = runtime->Install<RenderSystem>();
    Sprite("World", 100);
    std::string calls;
    // The name is captured by value because the returned callback outlives this call, while calls
    // is shared so that the callbacks append to one string.
    auto overlay = [&](std::string name) {
        return [&calls, name](DrawList& list) {
            EXPECT_FALSE(list.Commands().empty());  // the world is already in
            calls += name;
        };
    };
    system.AddOverlay(10, overlay("b"));
    // Removed again before the first step, so its "x" must not appear. The handle returned by
    // AddOverlay is what RemoveOverlay takes.
    const int removed = system.AddOverlay(-5, overlay("x"));
    system.AddOverlay(-5, overlay("a"));
    system.AddOverlay(10, overlay("c"));
    int self = 0;
    // The callback captures self by reference and first runs during Step, by which time the handle
    // has been assigned. It removes itself while the overlays are being run, which must not
    // disturb the others: the second frame adds just "abc".
    self = system.AddOverlay(20, [&](DrawList&) {
        calls += "once";
        system.RemoveOverlay(self);
    });
    system.RemoveOverlay(removed);
    runtime.Step();
    // Ascending order puts a (-5) before b and c (both 10), and equal orders keep the order in
    // which they were added.
    EXPECT_EQ(calls, "abconce");
    runtime.Step();
    EXPECT_EQ(calls, "abconceabc");
}

TEST_F(RenderSystemTest, InstallIsPerRuntimeAndEndsWithIt) {
    RenderSystem& system = runtime->Install<RenderSystem>();
    EXPECT_EQ(&runtime->FindOrInstall<RenderSystem>(), &system);
    EXPECT_EQ(RenderSystem::Current(), &system);
    {
        // A second runtime alive at the same time must neither see the outer system nor replace
        // it. The check after this scope confirms that destroying it leaves the outer one
        // findable.
        testing::TestRuntime other;
        EXPECT_EQ(other->Find<RenderSystem>(), nullptr);
        other->Install<RenderSystem>();
        EXPECT_NE(other->Find<RenderSystem>(), &system);
    }
    EXPECT_EQ(runtime->Find<RenderSystem>(), &system);
    runtime->Uninstall<RenderSystem>();
    EXPECT_EQ(runtime->Find<RenderSystem>(), nullptr);
    runtime.Step();  // nothing left behind to run
}

TEST_F(RenderSystemTest, AMissingPictureDrawsNothingAndTheFrameGoesOn) {
    runtime->Install<RenderSystem>();
    // Starts capturing before the load, so an error is seen whether loading or drawing reports it.
    LogCapture log;
    auto* renderer = GameObject::Create("Missing")->AddComponent<SpriteRenderer>();
    // Sprite means the type here despite the fixture's function of that name, because lookup
    // before :: ignores functions.
    renderer->SetSprite(Sprite::Create(Texture::Load("/nonexistent/picture.png")));
    Sprite("Present", 0);
    // Two frames, so that an error repeated per frame would break the count of one below.
    runtime.Step(2);
    EXPECT_EQ(Drawn(), "Present");
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/picture.png"), std::string::npos) << errors[0];
}

TEST_F(RenderSystemTest, LinesDrawRoundFilledShapesInTheirColour) {
    runtime->Install<RenderSystem>();
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {100, 0, 0}});
    line->SetWidth(20.0f);
    line->SetColor({1, 0, 0, 1});
    runtime.Step();
    const DrawList& list = runtime->Find<RenderSystem>()->Frame();
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_EQ(list.Commands()[0].texture, nullptr);
    // Start values beyond any coordinate expected here, so the first vertex replaces all four.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const DrawVertex& v : list.Vertices()) {
        EXPECT_EQ(v.color, (Color{1, 0, 0, 1}));
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    // Caps reach half the width beyond the ends, within a quarter pixel.
    EXPECT_NEAR(left, 960 - 10, 0.25f);
    EXPECT_NEAR(right, 960 + 100 + 10, 0.25f);
    EXPECT_NEAR(top, 540 - 10, 0.25f);
    EXPECT_NEAR(bottom, 540 + 10, 0.25f);
}

TEST_F(RenderSystemTest, AFrameIsDrawnOnlyWhenWhatItShowsChanged) {
    // Matches the size of the offscreen backend created next.
    Screen::Set(320, 240, 96.0f);
    std::unique_ptr<RenderBackend> backend = RenderBackend::Offscreen(320, 240);
    ASSERT_TRUE(backend);
    RenderSystem& system = runtime->Install<RenderSystem>(backend.get());
    SpriteRenderer* sprite = Sprite("a", 0);
    Camera* camera = Camera::Main();
    // Applies one change, runs one frame and reports whether that frame was drawn anew. The auto
    // parameter takes both plain lambdas and the std::function entries of the table.
    auto drawnAfter = [&](auto change) {
        change();
        runtime.Step();
        return system.FrameChanged();
    };
    const auto nothing = [] {};

    EXPECT_TRUE(drawnAfter(nothing));  // the first frame
    EXPECT_FALSE(drawnAfter(nothing));
    EXPECT_FALSE(drawnAfter(nothing));
    // The entries run in order on one scene, so their effects add up. Hiding the sprite comes
    // after the entries that alter it, and the green background set on the way is what the final
    // pixel check reads.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"moved", [&] { sprite->GetTransform().SetPosition({3, 0, 0}); }},
        {"tinted", [&] { sprite->SetColor({1, 0, 0, 1}); }},
        {"a pixel of its texture", [&] { textures[0]->SetPixel(1, 1, Color::Black()); }},
        {"the background", [&] { camera->SetBackgroundColor({0, 1, 0, 1}); }},
        {"hidden", [&] { sprite->GetGameObject().SetActive(false); }},
        {"the window uncovered", [&] { system.Invalidate(); }},
    };
    for (const auto& c : changes) {
        // Each change must cause exactly one new frame: the step right after it, with nothing
        // altered, must report none.
        EXPECT_TRUE(drawnAfter(c.change)) << c.what;
        EXPECT_FALSE(drawnAfter(nothing)) << "after " << c.what;
    }
    // Frames not drawn leave the last one on the screen.
    EXPECT_EQ(backend->ReadFrame()->GetPixel(5, 5), (Color{0, 1, 0, 1}));

    // The backend is local to this test and dies before the fixture's runtime, so the system has
    // to let go of the raw pointer first.
    system.SetBackend(nullptr);
    EXPECT_FALSE(drawnAfter([&] { sprite->GetGameObject().SetActive(true); }));  // nothing to draw into
    Screen::Set(1920, 1080, 96.0f);
}

}  // namespace
}  // namespace quodra
