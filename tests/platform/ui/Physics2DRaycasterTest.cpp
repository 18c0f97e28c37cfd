/*
 * Checks that physics colliders in the world receive pointer events through the same event system
 * as the UI, and which object wins when several lie under the pointer. WorldScene adds a camera
 * and a Physics2DRaycaster to the UI world, and Piece places sprites with colliders in it. Pointer
 * states are fed straight to EventSystem::Process, and a Grip on the object hit writes what it
 * receives into a shared journal, which the tests compare as text. The last test goes the longer
 * way, from mouse input through the runtime's step.
 */
#include "platform/ui/Physics2DRaycaster.h"

#include "UiTestSupport.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/PointerInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::UiWorld;
using Journal = std::vector<std::string>;

// Cuts fractions toward zero, so entries compare as exact text; the positions pressed in these
// tests are whole pixels.
std::string Pixels(Vector2 v) {
    return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
}

// Writes "<object>.<event> <screen position>" for every pointer event, and while dragged
// keeps its object under the pointer's world point, as a jigsaw piece does.
class Grip : public Component,
             public IPointerDownHandler,
             public IPointerUpHandler,
             public IPointerClickHandler,
             public IBeginDragHandler,
             public IDragHandler,
             public IEndDragHandler {
public:
    // The journal is kept by reference and shared by all Grips of a scene, so it records the order
    // of events across objects and must outlive their delivery.
    explicit Grip(Journal& journal) : m_journal(journal) {}
    void OnPointerDown(const PointerEventData& e) override {
        Write("down", e);
        // Remembers where in the piece it was gripped. Pressed at world (220, 100) on a piece at
        // (200, 100), the offset is (-20, 0); without it the piece's centre would jump to the
        // pointer on the first drag.
        m_offset = GetTransform().Position() - WorldPoint(e);
    }
    void OnPointerUp(const PointerEventData& e) override { Write("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Write("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Write("begin", e); }
    void OnDrag(const PointerEventData& e) override {
        Write("drag", e);
        // Pointer at world (520, -100) plus the offset (-20, 0) puts the piece at (500, -100). The
        // offset is three-dimensional, so the piece's own depth is kept as well.
        GetTransform().SetPosition(WorldPoint(e) + m_offset);
    }
    void OnEndDrag(const PointerEventData& e) override { Write("end", e); }

private:
    // The camera is looked up anew for each event and dereferenced, so a scene needs a main camera
    // whenever a Grip gets a press or a drag.
    static Vector3 WorldPoint(const PointerEventData& e) {
        return Camera::Main()->ScreenToWorldPoint({e.position.x, e.position.y, 0.0f});
    }
    void Write(const std::string& what, const PointerEventData& e) {
        m_journal.push_back(Name() + "." + what + " " + Pixels(e.position));
    }

    Journal& m_journal;
    Vector3 m_offset;
};

// The flags are positional: a press sets the first two, a hold only the second and a release only
// the third. All three use the mouse's id, so successive states belong to one pointer and can form
// a tap or a drag.
PointerState Down(Vector2 p) { return {PointerState::MouseId, p, true, true, false, false}; }
PointerState Held(Vector2 p) { return {PointerState::MouseId, p, false, true, false, false}; }
PointerState Up(Vector2 p) { return {PointerState::MouseId, p, false, false, true, false}; }

// The UI world plus a camera at the origin (a screen pixel is a world unit, the screen's
// centre the origin) and the physics raycaster after the canvases.
struct WorldScene : UiWorld {
    // Initialised after the UiWorld base but before the constructor body, so the camera is created
    // with this screen size already in place.
    testing::ScreenScope screen{1920, 1080};
    Camera* camera = nullptr;
    Journal journal;
    WorldScene() {
        camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        ui.Events().AddRaycaster(std::make_shared<Physics2DRaycaster>(*runtime));
    }
    // Holds only while the camera stays at the origin with one pixel per unit: world (220, 100) is
    // pixel (1180, 640).
    static Vector2 ScreenOf(Vector2 world) { return world + Vector2{960, 540}; }

    // A sprite of size x size centred on its object, its box collider at the sprite's size
    // and a Grip.
    BoxCollider2D* Piece(const std::string& name, Vector2 world, float size, int sortingOrder = 0,
                         Transform* parent = nullptr) {
        GameObject* object = GameObject::Create(name, parent);
        object->GetTransform().SetPosition(world);
        // The texture has as many pixels per side as the piece has world units, so a size with a
        // fraction would be cut here.
        auto texture = Texture::Create(static_cast<int>(size), static_cast<int>(size), Color::White());
        SpriteRenderer* renderer = object->AddComponent<SpriteRenderer>();
        renderer->SetSprite(Sprite::Create(texture));
        renderer->SetSortingOrder(sortingOrder);
        // No size is set on the collider here, unlike in the mouse test below, where the object
        // has no sprite and calls SetSize.
        BoxCollider2D* box = object->AddComponent<BoxCollider2D>();
        object->AddComponent<Grip>(journal);
        return box;
    }
    EventSystem& Events() { return ui.Events(); }
};

TEST(Physics2DRaycasterTest, AWorldColliderGetsDownDragAndUpThroughTheEventSystem) {
    WorldScene s;
    BoxCollider2D* piece = s.Piece("Piece", {200, 100}, 100);
    const Vector2 grab = WorldScene::ScreenOf({220, 100});  // 20 right of the piece's centre

    // The 5-pixel move leaves no entry. The jump past the threshold gives begin and drag within
    // one Process call, and the release gives up, click and end in that order, so a click is
    // expected even after a drag.
    s.Events().Process(Down(grab));
    // The pointer is on a collider, which must not count as being over the UI.
    EXPECT_FALSE(s.Events().IsPointerOverUI());
    s.Events().Process(Held(grab + Vector2{5, 0}));  // under the drag threshold
    s.Events().Process(Held(grab + Vector2{300, -200}));
    s.Events().Process(Up(grab + Vector2{300, -200}));
    EXPECT_EQ(s.journal, (Journal{"Piece.down 1180,640", "Piece.begin 1480,440", "Piece.drag 1480,440",
                                  "Piece.up 1480,440", "Piece.click 1480,440", "Piece.end 1480,440"}));
    // The piece followed the pointer, keeping its grip point under it.
    EXPECT_EQ(piece->GetTransform().Position(), (Vector3{500, -100, 0}));

    // Where it was is empty now; where it went is where the next press finds it, with no
    // physics step between.
    s.journal.clear();
    // The piece now spans x 450 to 550, so a press at world (220, 100) hits nothing and adds no
    // entry. Only the press at its new centre, pixel (1460, 440), may show up in the cleared
    // journal.
    s.Events().Process(Down(grab));
    s.Events().Process(Up(grab));
    s.Events().Process(Down(WorldScene::ScreenOf({500, -100})));
    EXPECT_EQ(s.journal, (Journal{"Piece.down 1460,440"}));
}

struct HitCase {
    const char* name;
    std::function<void(WorldScene&)> setup;  // over a piece "Low" at the origin
    Journal expected;                         // a tap at the origin delivers
    // Expected answer of IsPointerOverUI between the press and the release.
    bool overUi;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class WorldHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(WorldHitTest, TheFrontMostColliderUnlessTheUiIsOverIt) {
    const HitCase& c = GetParam();
    WorldScene s;
    // Sorting order 1 leaves room for a case to put a piece above it with 2 or below it with 0.
    s.Piece("Low", {0, 0}, 100, 1);
    // The Alone case has an empty function, and calling an empty std::function throws.
    if (c.setup) c.setup(s);
    const Vector2 tap = WorldScene::ScreenOf({0, 0});
    s.Events().Process(Down(tap));
    // Asked while the button is still down, because the case describes what lies under the pressed
    // pointer.
    EXPECT_EQ(s.Events().IsPointerOverUI(), c.overUi);
    s.Events().Process(Up(tap));
    Journal names;
    // Cuts off the position, which is the same for each event of a tap: "Low.down 960,540" becomes
    // "Low.down".
    for (const std::string& line : s.journal) names.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(names, c.expected);
}

const Journal kLowTapped{"Low.down", "Low.up", "Low.click"};

// The extra pieces sit 10 units to the right and are 100 wide, so they span x -40 to 60 and cover
// the tap at the origin just as Low does. Who gets the tap is therefore decided by order, state or
// layer and not by position. The excluded pieces get order 5, so they would win if they were
// wrongly counted.
INSTANTIATE_TEST_SUITE_P(
    Scenes, WorldHitTest,
    ::testing::Values(
        HitCase{"Alone", {}, kLowTapped, false},
        HitCase{"HigherSortingOrderOnTop",
                [](WorldScene& s) { s.Piece("High", {10, 0}, 100, 2); },
                {"High.down", "High.up", "High.click"},
                false},
        HitCase{"LowerSortingOrderUnderneathThoughMadeLater",
                [](WorldScene& s) { s.Piece("Lower", {10, 0}, 100, 0); },
                kLowTapped,
                false},
        HitCase{"SameOrderLaterInTheHierarchyOnTop",
                [](WorldScene& s) { s.Piece("Later", {10, 0}, 100, 1); },
                {"Later.down", "Later.up", "Later.click"},
                false},
        HitCase{"SameOrderEarlierSiblingUnderneath",
                [](WorldScene& s) {
                    // Made after Low but moved in front of it in the sibling list, which shows
                    // that the place in the hierarchy breaks the tie and not the time of creation.
                    s.Piece("Earlier", {10, 0}, 100, 1)->GetTransform().SetAsFirstSibling();
                },
                kLowTapped,
                false},
        HitCase{"TriggerIsNotHit",
                [](WorldScene& s) { s.Piece("Trigger", {10, 0}, 100, 5)->SetTrigger(true); },
                kLowTapped,
                false},
        HitCase{"DisabledColliderIsNotHit",
                [](WorldScene& s) { s.Piece("Disabled", {10, 0}, 100, 5)->SetEnabled(false); },
                kLowTapped,
                false},
        HitCase{"LayerTheCameraDoesNotSee",
                [](WorldScene& s) {
                    s.Piece("Hidden", {10, 0}, 100, 5)->GetGameObject().SetLayer(3);
                    // Clears bit 3, the layer just given to the piece, and leaves the other bits
                    // set, so Low is still seen.
                    s.camera->SetCullingMask(Camera::kEveryLayer & ~(1u << 3));
                },
                kLowTapped,
                false},
        HitCase{"NoCameraNoWorld", [](WorldScene& s) { s.camera->SetEnabled(false); }, {}, false},
        HitCase{"UiElementOverTheColliderFirst",
                [](WorldScene& s) {
                    // The canvas counts from the bottom-left corner, so (960, 540) is the screen's
                    // centre and lies right over Low at the world origin.
                    s.Box("Button", {960, 540}, {50, 50})->GetGameObject().AddComponent<Grip>(s.journal);
                },
                {"Button.down", "Button.up", "Button.click"},
                true},
        HitCase{"NonInteractableUiStillTakesThePointer",
                [](WorldScene& s) {
                    Image* panel = s.Box("Panel", {960, 540}, {50, 50});
                    // Switches off interaction only. The panel gets no events, yet the pointer
                    // counts as over the UI and Low must not receive the tap through it.
                    panel->GetGameObject().AddComponent<CanvasGroup>()->SetInteractable(false);
                },
                {},
                true},
        HitCase{"UiElsewhere",
                [](WorldScene& s) { s.Box("Button", {100, 100}, {50, 50}); },
                kLowTapped,
                false}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// Here nothing calls Process directly: the UI system reads its pointers through PointerInput::Read
// during the runtime's step, so the path from the input system to the collider is covered too.
TEST(Physics2DRaycasterTest, TheMouseFeedReachesTheWorldInTheInputPhase) {
    testing::TestRuntime runtime;
    testing::ScreenScope screen{1920, 1080};
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    input.SetWindowSize(1920, 1080);
    UiSystem& ui = runtime->Install<UiSystem>(PointerInput::Read);
    ui.Events().AddRaycaster(std::make_shared<Physics2DRaycaster>(*runtime));
    GameObject::Create("Main Camera")->AddComponent<Camera>();
    Journal journal;
    GameObject* piece = GameObject::Create("Piece");
    // The box spans 100 units to each side of the origin, so the press at the screen's centre
    // lands on it.
    piece->AddComponent<BoxCollider2D>()->SetSize({200, 200});
    piece->AddComponent<Grip>(journal);

    // Each mouse action is followed by its own step, so press, move and release arrive in separate
    // frames. The journal is not cleared in between, so the second comparison lists the press
    // again.
    input.MouseDown({960, 540});
    runtime.Step();
    EXPECT_EQ(journal, (Journal{"Piece.down 960,540"}));
    EXPECT_FALSE(ui.Events().IsPointerOverUI());
    input.MouseMove({1000, 540});
    runtime.Step();
    input.MouseUp({1000, 540});
    runtime.Step();
    EXPECT_EQ(journal, (Journal{"Piece.down 960,540", "Piece.begin 1000,540", "Piece.drag 1000,540",
                                "Piece.up 1000,540", "Piece.click 1000,540", "Piece.end 1000,540"}));
    // Pressed exactly at its centre, the piece has a zero offset and moves by the pointer's full
    // 40 pixels.
    EXPECT_EQ(piece->GetTransform().Position(), (Vector3{40, 0, 0}));
    EXPECT_EQ(PhysicsWorld2D::Current()->ColliderCount(), 1u);
}

}  // namespace
}  // namespace quodra
