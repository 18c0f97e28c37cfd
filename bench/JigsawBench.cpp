// Jigsaw costs. Building the board of a 1024x1024 picture: six pieces cut, each measured
// over its pixels, fitted with a collider, a shadow, a correct spot and a pivot, and sent
// flying (what mission three's start pays in one frame). And a frame while the child drags
// one piece with five loose ones on the board: the input, the pointer's raycast, the
// physics step with the spots' overlap callbacks, the tweens and the frame drawn by the
// software renderer at 1920x1080.
#include "content/ContentReader.h"
#include "content/LevelContent.h"
#include "gameplay/PuzzleCreator.h"
#include "gameplay/PuzzlePiece.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Physics2DRaycaster.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/UiSystem.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>

namespace quodra {
namespace {

constexpr int kSide = 1024;
constexpr double kFrame = 1.0 / 60.0;

// Opaque inside a disc (about 79 % of it), so the corner pieces have clear margins.
std::shared_ptr<Texture> DiscPicture() {
    auto picture = Texture::Create(kSide, kSide, Color::Clear());
    std::vector<std::uint8_t>& rgba = picture->MutableRgba();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = x - kSide / 2.0f, dy = y - kSide / 2.0f;
            if (dx * dx + dy * dy >= kSide * kSide / 4.0f) continue;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSide + x) * 4];
            p[0] = static_cast<std::uint8_t>(x / 4);
            p[1] = static_cast<std::uint8_t>(y / 4);
            p[2] = 128;
            p[3] = 255;
        }
    picture->MarkChanged();
    return picture;
}

std::shared_ptr<const LevelContent> DiscLevel() {
    const std::string color = "00000000-0000-0000-0000-000000000020";
    const std::string other = "00000000-0000-0000-0000-000000000021";
    ContentReader::Textures textures{{color, DiscPicture()}, {other, Texture::Create(4, 4, Color::White())}};
    const auto picture = [](const std::string& guid) {
        return nlohmann::json{{"texture", guid}, {"pixelsPerUnit", 1}};
    };
    const nlohmann::json document = {{"chipImage", picture(other)},
                                     {"colorImage", picture(color)},
                                     {"whiteImage", picture(other)},
                                     {"dottedImage", picture(other)},
                                     {"lineImages", {picture(other)}},
                                     {"levelTemplate", {{"waypoints", {{0, 0}, {1, 1}}}}},
                                     {"puzzleCuttingType", static_cast<int>(PuzzleCuttingTypes::SixPieceLandscape)}};
    ContentReader reader("bench level", textures);
    return LevelContent::Read(document, reader);
}

// The board as the game lays it out: a space of one unit per picture pixel (scale 0.01
// under a stage of 100 pixels a unit), its parent at half the visible height, six spots.
struct Board {
    explicit Board(Runtime& runtime, RenderBackend* backend) {
        runtime.Install<PhysicsWorld2D>(Physics2DSettings{.fixedStep = kFrame});
        runtime.Install<RenderSystem>(backend);
        input = &runtime.FindOrInstall<InputSystem>();
        input->SetWindowSize(1920, 1080);
        UiSystem& ui = runtime.Install<UiSystem>(PointerInput::Read);
        ui.Events().AddRaycaster(std::make_shared<Physics2DRaycaster>(runtime));
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->GetTransform().SetLocalPosition({0, 0, -10});
        Camera* camera = cameraObject->AddComponent<Camera>();
        camera->SetOrthographicSize(5.4f);
        camera->SetMarkedMain(true);
        GameObject* space = GameObject::Create("JigsawSpace");
        space->GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
        GameObject* holder = GameObject::Create("Holder", &space->GetTransform());
        holder->GetTransform().SetLocalPosition({0, 550, 0});
        GameObject* boardObject = GameObject::Create("PuzzlePieces", &holder->GetTransform());
        boardObject->GetTransform().SetLocalPosition({0, -550, 0});
        creator = boardObject->AddComponent<PuzzleCreator>();
        const Vector2 places[] = {{-700, 300}, {-700, 0}, {-700, -300}, {700, 300}, {700, 0}, {700, -300}};
        for (int i = 0; i < 6; ++i) {
            GameObject* spot = GameObject::Create("Spot" + std::to_string(i + 1), &boardObject->GetTransform());
            spot->GetTransform().SetLocalPosition({places[i].x, places[i].y, 0});
            creator->m_spots.push_back(spot);
        }
    }
    PuzzleCreator* creator = nullptr;
    InputSystem* input = nullptr;
};

void BM_BuildJigsaw(benchmark::State& state) {
    Screen::Set(1920, 1080, 96.0f);
    Runtime runtime;
    Board board(runtime, nullptr);
    const auto level = DiscLevel();
    runtime.Tick(kFrame);
    for (auto _ : state) {
        board.creator->Setup(level);
        state.PauseTiming();
        board.creator->Reset();
        runtime.Tick(kFrame);  // the reset's objects go
        state.ResumeTiming();
    }
    board.creator->Setup(level);
    state.counters["colliders"] = static_cast<double>(PhysicsWorld2D::For(runtime).ColliderCount());
}
BENCHMARK(BM_BuildJigsaw)->Unit(benchmark::kMillisecond);

// Arg 1: drawn by the software renderer; 0: the same frame with the draw list built only.
void BM_DragFrame(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    auto backend = RenderBackend::Offscreen(1920, 1080);
    if (!backend && draw) {
        state.SkipWithError("no software renderer");
        return;
    }
    Screen::Set(1920, 1080, 96.0f);
    Runtime runtime;
    Board board(runtime, draw ? backend.get() : nullptr);
    board.creator->Setup(DiscLevel());
    for (int i = 0; i < 240; ++i) runtime.Tick(kFrame);  // the scatter
    const PuzzlePiece* piece = board.creator->Pieces().front()->GetComponent<PuzzlePiece>();
    const Vector3 grip = board.creator->GetTransform().InverseTransformPoint(piece->Collider()->Bounds().Center());
    const Vector2 at{960.0f + grip.x, 540.0f + grip.y};
    board.input->MouseDown(at);
    runtime.Tick(kFrame);
    if (!piece->Held()) {
        state.SkipWithError("the piece was not grabbed");
        return;
    }
    const std::uint64_t stepsBefore = PhysicsWorld2D::For(runtime).StepCount();
    float angle = 0.0f;
    for (auto _ : state) {
        // Round a circle of 60 pixels about the grip, far from the piece's own place.
        angle += 0.05f;
        board.input->MouseMove({at.x + 60.0f * std::cos(angle), at.y + 60.0f * std::sin(angle)});
        runtime.Tick(kFrame);
    }
    state.counters["loose"] = static_cast<double>(board.creator->Pieces().size());
    const auto steps = static_cast<double>(PhysicsWorld2D::For(runtime).StepCount() - stepsBefore);
    state.counters["steps/frame"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    state.counters["held"] = piece->Held() ? 1 : 0;
}
BENCHMARK(BM_DragFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
