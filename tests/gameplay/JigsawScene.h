// A small stage for the jigsaw tests, laid out as the game lays out the board, on a
// headless runtime with the real input path (input system -> event system -> world
// raycaster -> the pieces' colliders):
//
//   "Main Camera"                 orthographic size 5.4: 100 screen pixels a world unit
//   "Stage"
//     "JigsawSpace"               scale 0.01: one unit is one picture pixel
//       "Holder"                  local y 550 (half the visible height there)
//         "PuzzlePieces"          PuzzleCreator, local (0, -550): the picture's centre
//           "Spot1".."Spot6"      the starting spots, at x = -/+600, y = 300, 0, -300
//
// So on the 1920x1080 screen a board point (x, y) is the screen pixel (960 + x, 540 + y).
// Frames are 1/64 s (exact binary sums) with one physics step each.
#pragma once

#include "content/ContentReader.h"
#include "content/LevelContent.h"
#include "gameplay/PuzzleCreator.h"
#include "gameplay/PuzzlePiece.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFixtures.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Physics2DRaycaster.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTestSupport.h"
#include "services/RandomSource.h"
#include "services/SoundManager.h"
#include "support/TestRuntime.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quodra::testing {

inline constexpr double kJigsawFrame = 1.0 / 64.0;

// A size x size picture whose pixel (x, y) (bottom-left origin) is opaque red when
// `opaque` says so, clear otherwise.
inline std::shared_ptr<Texture> JigsawPicture(int size, const std::function<bool(int, int)>& opaque) {
    auto texture = Texture::Create(size, size, Color::Clear());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (opaque(x, y)) texture->SetPixel(x, y, {1.0f, 0.0f, 0.0f, 1.0f});
    return texture;
}

inline std::shared_ptr<Texture> OpaquePicture(int size) {
    return JigsawPicture(size, [](int, int) { return true; });
}

// A level whose coloured picture is `color`, cut as `type`.
inline std::shared_ptr<const LevelContent> JigsawLevel(std::shared_ptr<Texture> color, PuzzleCuttingTypes type) {
    const std::string colorGuid = "00000000-0000-0000-0000-000000000010";
    const std::string otherGuid = "00000000-0000-0000-0000-000000000011";
    ContentReader::Textures textures{{colorGuid, std::move(color)}, {otherGuid, Texture::Create(4, 4, Color::White())}};
    const auto picture = [](const std::string& guid) {
        return nlohmann::json{{"texture", guid}, {"pixelsPerUnit", 1}};
    };
    const nlohmann::json document = {{"chipImage", picture(otherGuid)},
                                     {"colorImage", picture(colorGuid)},
                                     {"whiteImage", picture(otherGuid)},
                                     {"dottedImage", picture(otherGuid)},
                                     {"lineImages", {picture(otherGuid)}},
                                     {"levelTemplate", {{"waypoints", {{0, 0}, {1, 1}}}}},
                                     {"puzzleCuttingType", static_cast<int>(type)}};
    ContentReader reader("jigsaw level", textures);
    return LevelContent::Read(document, reader);
}

struct JigsawScene {
    static constexpr float kHolderY = 550.0f;

    TestRuntime runtime;
    ScreenScope screen{1920, 1080};
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    UiSystem& ui = runtime->Install<UiSystem>(PointerInput::Read);
    PhysicsWorld2D& physics = runtime->Install<PhysicsWorld2D>(Physics2DSettings{.fixedStep = kJigsawFrame});
    Ref<Camera> camera;
    Ref<GameObject> holder;
    Ref<PuzzleCreator> board;
    std::vector<Ref<GameObject>> spots;
    int ended = 0;
    std::function<void()> onEnd;  // also called from inside the end event

    explicit JigsawScene(const char* boardName = PuzzleCreator::kBoardName) {
        RandomSource::Seed(7);
        input.SetWindowSize(1920, 1080);
        ui.Events().AddRaycaster(std::make_shared<Physics2DRaycaster>(*runtime));
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->GetTransform().SetLocalPosition({0.0f, 0.0f, -10.0f});
        camera = cameraObject->AddComponent<Camera>();
        camera->SetOrthographicSize(5.4f);
        camera->SetMarkedMain(true);

        GameObject* stage = GameObject::Create("Stage");
        GameObject* space = GameObject::Create("JigsawSpace", &stage->GetTransform());
        space->GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
        holder = GameObject::Create("Holder", &space->GetTransform());
        holder->GetTransform().SetLocalPosition({0.0f, kHolderY, 0.0f});
        GameObject* boardObject = GameObject::Create(boardName, &holder->GetTransform());
        boardObject->GetTransform().SetLocalPosition({0.0f, -kHolderY, 0.0f});
        board = boardObject->AddComponent<PuzzleCreator>();
        const Vector2 places[] = {{-600, 300}, {-600, 0}, {-600, -300}, {600, 300}, {600, 0}, {600, -300}};
        for (int i = 0; i < 6; ++i) {
            GameObject* spot = GameObject::Create("Spot" + std::to_string(i + 1), &boardObject->GetTransform());
            spot->GetTransform().SetLocalPosition({places[i].x, places[i].y, 0.0f});
            spots.push_back(spot);
        }
        board->m_spots = spots;
        board->m_endMissionEvent.Subscribe([this] {
            ++ended;
            if (onEnd) onEnd();
        });
        Frame();
    }

    // The sound service with the pieces' four sounds, made in memory (no device). They
    // loop, so a sound once played stays playing whatever pace the mixer runs at: what is
    // playing tells which sounds have been played so far.
    SoundManager* AddSounds() {
        AudioDevice::Close();
        SoundManager* sounds = GameObject::Create("Sound")->AddComponent<SoundManager>();
        for (const char* id : {"fx_puzzle_touch_down", "fx_puzzle_touch_up", "fx_swoosh", "fx_puzzle_snap2"}) {
            SoundAsset asset;
            asset.id = id;
            asset.clip = AudioClip::FromSamples(id, AudioFixtures::Tone(440.0, 0.1, 0.25f, 48000, 2));
            asset.soundGroup = "Effects";
            asset.loop = true;
            sounds->m_soundList.push_back(asset);
        }
        Frame();
        return sounds;
    }

    void Setup(std::shared_ptr<Texture> picture, PuzzleCuttingTypes type) {
        board->Setup(JigsawLevel(std::move(picture), type));
    }
    // Setup, then the 3.5 s scatter and a frame to spare: every piece can be moved.
    void SetupAndScatter(std::shared_ptr<Texture> picture, PuzzleCuttingTypes type) {
        Setup(std::move(picture), type);
        Seconds(PuzzlePiece::kScatterShakeSeconds + PuzzlePiece::kScatterFlightSeconds);
        Frame();
    }

    void Frame(int frames = 1) { runtime.Step(frames, kJigsawFrame); }
    void Seconds(double seconds) { Frame(static_cast<int>(seconds / kJigsawFrame + 0.5)); }

    static Vector2 ScreenOf(Vector3 boardPoint) { return {960.0f + boardPoint.x, 540.0f + boardPoint.y}; }

    Transform& BoardTransform() const { return board->GetTransform(); }
    GameObject* Pivot(const std::string& name) const {
        Transform* t = BoardTransform().Find(name + PuzzlePiece::kPivotSuffix);
        return t ? &t->GetGameObject() : nullptr;
    }
    PuzzlePiece* Piece(const std::string& name) const {
        GameObject* pivot = Pivot(name);
        if (!pivot || pivot->GetTransform().ChildCount() == 0) return nullptr;
        return pivot->GetTransform().GetChild(0)->GetGameObject().GetComponent<PuzzlePiece>();
    }
    // The correct spot: the direct child of the board named like the piece.
    GameObject* CorrectSpot(const std::string& name) const {
        Transform* t = BoardTransform().Find(name);
        return t ? &t->GetGameObject() : nullptr;
    }
    // The centre of the piece's collider, board space.
    Vector3 GripOf(const PuzzlePiece& piece) const {
        const Vector3 world = piece.Collider()->Bounds().Center();
        return BoardTransform().InverseTransformPoint(world);
    }

    void Down(Vector3 boardPoint) {
        input.MouseDown(ScreenOf(boardPoint));
        Frame();
    }
    void MoveTo(Vector3 boardPoint) {
        input.MouseMove(ScreenOf(boardPoint));
        Frame();
    }
    void Up(Vector3 boardPoint) {
        input.MouseUp(ScreenOf(boardPoint));
        Frame();
    }
    // Presses the piece at its grip and moves the pointer so that its corner (scale 1 once
    // held) lands on cornerTo; the press stays down for one more frame, so a physics step
    // sees the piece there while it is held.
    Vector3 Grab(PuzzlePiece& piece, Vector3 cornerTo) {
        const Vector3 grip = GripOf(piece);
        Down(grip);
        const Vector3 corner = piece.BoardPosition();
        const Vector3 to = grip + (cornerTo - corner);
        MoveTo(to);
        Frame();
        return to;
    }
    // Grab, then lift the pointer where it is.
    void DragAndDrop(PuzzlePiece& piece, Vector3 cornerTo) { Up(Grab(piece, cornerTo)); }
    // Where the piece's corner must go to be placed: its spot's position.
    Vector3 PlaceOf(const std::string& name) const { return CorrectSpot(name)->GetTransform().LocalPosition(); }
};

}  // namespace quodra::testing
