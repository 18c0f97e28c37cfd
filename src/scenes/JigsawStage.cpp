#include "scenes/JigsawStage.h"

#include "content/ContentLoader.h"
#include "content/PuzzleBoard.h"
#include "gameplay/MissionThree.h"
#include "gameplay/PuzzleCreator.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

#include <memory>
#include <string>

namespace quodra::scenes {
namespace {

constexpr float kPixelsPerUnit = 100.0f;  // the stage's world unit, in picture pixels
// Half the visible height in board units: the board's parent stands this high, as the
// board and its pieces take their play area from it (80 % of it, and as wide as the screen
// allows).
constexpr float kHalfVisibleHeight = 550.0f;
constexpr int kPictureSortingOrder = -1;  // the guide, under the shadows (0) and the pieces (8, 9)

std::shared_ptr<const PuzzleBoard> ReadBoardLayout() {
    AssetSystem* assets = AssetSystem::Current();
    if (!assets) return nullptr;
    std::string error;
    std::shared_ptr<const PuzzleBoard> board = ContentLoader::ReadNow<PuzzleBoard>(*assets, PuzzleBoard::kGuid, error);
    if (!board) Log::Error("The jigsaw's board layout cannot be read (" + error + "): the pieces start in the middle");
    return board;
}

void AddSpots(GameObject& board, PuzzleCreator& creator) {
    const std::shared_ptr<const PuzzleBoard> layout = ReadBoardLayout();
    for (std::size_t i = 0; i < PuzzleBoard::kMinimumSpots || (layout && i < layout->Spots().size()); ++i) {
        const bool laid = layout && i < layout->Spots().size();
        const std::string name = laid ? layout->Spots()[i].name : "Spot" + std::to_string(i + 1);
        GameObject* spot = GameObject::Create(name, &board.GetTransform());
        const Vector2 at = laid ? layout->Spots()[i].position * kPixelsPerUnit : Vector2{};
        spot->GetTransform().SetLocalPosition({at.x, at.y, 0.0f});
        creator.m_spots.emplace_back(spot);
    }
}

}  // namespace

JigsawStage AddJigsaw(Transform& stage, SpriteRenderer& picture) {
    GameObject* object = GameObject::Create("MissionThree", &stage);
    auto* mission = object->AddComponent<MissionThree>();
    picture.SetSortingOrder(kPictureSortingOrder);
    mission->m_imageBack = Ref<SpriteRenderer>(&picture);

    // One unit a picture pixel, as the board's distances, shakes and shadows count.
    GameObject* space = GameObject::Create("JigsawSpace", &stage);
    space->GetTransform().SetLocalScale({1.0f / kPixelsPerUnit, 1.0f / kPixelsPerUnit, 1.0f});
    GameObject* holder = GameObject::Create("BoardHolder", &space->GetTransform());
    holder->GetTransform().SetLocalPosition({0.0f, kHalfVisibleHeight, 0.0f});
    GameObject* board = GameObject::Create(PuzzleCreator::kBoardName, &holder->GetTransform());
    board->GetTransform().SetLocalPosition({0.0f, -kHalfVisibleHeight, 0.0f});
    auto* creator = board->AddComponent<PuzzleCreator>();
    AddSpots(*board, *creator);
    // A light edge on every piece, so a child sees where it ends against the dark guide.
    creator->m_outlineShader = std::make_shared<Material>(MaterialKind::Outline);
    mission->m_puzzleCreator = Ref<PuzzleCreator>(creator);
    space->SetActive(false);
    return {mission, creator, space};
}

}  // namespace quodra::scenes
