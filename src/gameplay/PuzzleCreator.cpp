/*
 * Turns the level's square picture into loose rectangles and keeps the list of those not yet
 * placed; when that list runs empty the mission ends. Setup settles the play area and the starting
 * spots first, because each piece reads its spot's position the moment it is sent there. From then
 * on Update counts idle time and nudges, while the pieces report back through IsPlaced. Cutting
 * and SolvedPosition agree only through the names of the cuts, so a new name must suit both. Reset
 * belongs before another Setup, which empties the list without destroying the old objects.
 */
#include "gameplay/PuzzleCreator.h"

#include "content/LevelContent.h"
#include "gameplay/CorrectSpotPuzzlePiece.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/EventSystem.h"
#include "services/ListUtils.h"
#include "services/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace quodra {
namespace {

bool Has(std::string_view name, std::string_view text) { return name.find(text) != std::string_view::npos; }

// Thirds of the side in floats can end a hair off the texture's edge (2/3 + 1/3 of 1024);
// the last row or column is made to end on it. A rectangle really outside is left for the sprite to report.
TextureRect TrimRounding(TextureRect rect, const Texture& texture) {
    constexpr float kRounding = 0.01f;  // pixels
    const float w = static_cast<float>(texture.Width());
    const float h = static_cast<float>(texture.Height());
    // Only an edge within a hundredth of a pixel of the texture's is moved; a left-hand cut ending
    // at 512 of 1024 keeps its width.
    if (std::fabs(rect.x + rect.width - w) < kRounding) rect.width = w - rect.x;
    if (std::fabs(rect.y + rect.height - h) < kRounding) rect.height = h - rect.y;
    return rect;
}

// Decides which branch SolvedPosition takes; a type not named here is laid out as portrait.
bool IsLandscape(PuzzleCuttingTypes type) {
    return type == PuzzleCuttingTypes::SixPieceLandscape || type == PuzzleCuttingTypes::FivePieceLandscapeTop ||
           type == PuzzleCuttingTypes::FivePieceLandscapeBottom;
}

}  // namespace

// Rectangles are measured upwards, so the top row starts at two thirds: in a 1024 picture the
// landscape TopLeft is x 0, y 682.67, 512 wide and 341.33 high. Portrait columns take their width
// from the picture's height, and the big portrait pieces their height from its width, which fits
// only a square picture.
std::vector<PuzzleCreator::Cut> PuzzleCreator::Cutting(PuzzleCuttingTypes type, float width, float height) {
    const float third = height / 3.0f;
    const float half = width * 0.5f;
    const float W = width;
    switch (type) {
        case PuzzleCuttingTypes::SixPieceLandscape:
            return {{"TopRight", {half, 2 * third, half, third}}, {"TopLeft", {0, 2 * third, half, third}},
                    {"MidRight", {half, third, half, third}},     {"BottomRight", {half, 0, half, third}},
                    {"MidLeft", {0, third, half, third}},         {"BottomLeft", {0, 0, half, third}}};
        case PuzzleCuttingTypes::FivePieceLandscapeTop:
            return {{"BigTop", {0, 2 * third, W, third}},     {"MidRight", {half, third, half, third}},
                    {"BottomRight", {half, 0, half, third}},  {"MidLeft", {0, third, half, third}},
                    {"BottomLeft", {0, 0, half, third}}};
        case PuzzleCuttingTypes::FivePieceLandscapeBottom:
            return {{"TopRight", {half, 2 * third, half, third}}, {"TopLeft", {0, 2 * third, half, third}},
                    {"MidRight", {half, third, half, third}},     {"MidLeft", {0, third, half, third}},
                    {"BigBottom", {0, 0, W, third}}};
        case PuzzleCuttingTypes::SixPiecePortrait:
            return {{"TopRight", {2 * third, half, third, half}}, {"BottomRight", {2 * third, 0, third, half}},
                    {"TopMid", {third, half, third, half}},       {"TopLeft", {0, half, third, half}},
                    {"BottomMid", {third, 0, third, half}},       {"BottomLeft", {0, 0, third, half}}};
        case PuzzleCuttingTypes::FivePiecePortraitRight:
            return {{"TopLeft", {0, half, third, half}},   {"TopMid", {third, half, third, half}},
                    {"BottomLeft", {0, 0, third, half}},   {"BottomMid", {third, 0, third, half}},
                    {"BigRight", {2 * third, 0, third, W}}};
        case PuzzleCuttingTypes::FivePiecePortraitLeft:
            return {{"TopRight", {2 * third, half, third, half}}, {"BottomRight", {2 * third, 0, third, half}},
                    {"TopMid", {third, half, third, half}},       {"BottomMid", {third, 0, third, half}},
                    {"BigLeft", {0, 0, third, W}}};
    }
    return {};
}

// Works out the corner from the piece's own size, with the origin at the picture's centre. In a
// 1024 picture a landscape piece is 512 by 341.33, so w is also half the picture: TopRight goes to
// (512, 512), MidLeft to (0, 170.67) and BottomLeft to (0, -170.67).
Vector3 PuzzleCreator::SolvedPosition(PuzzleCuttingTypes type, std::string_view name, Vector2 size) {
    const float w = size.x;
    const float h = size.y;
    Vector3 at{0.0f, 0.0f, 1.0f};
    if (IsLandscape(type)) {
        // The Big names are tested first because they also contain Top or Bottom. BigTop is 1024
        // wide, so half its width gives 512, where the plain Top rule would give 1024.
        at.x = Has(name, "Big") ? w / 2 : Has(name, "Right") ? w : 0.0f;
        at.y = Has(name, "BigTop")      ? w / 2
               : Has(name, "BigBottom") ? h - w / 2
               : Has(name, "Top")       ? w
               : Has(name, "Mid")       ? w - h
                                        : w - 2 * h;
    } else {
        // The same sums with the sides exchanged: a portrait piece is 341.33 by 512, so the right
        // edges of the three columns lie at 512, 170.67 and -170.67. BigLeft has only its width to
        // go by for x, and half of 341.33 gives the same -170.67.
        at.x = Has(name, "BigRight")  ? h / 2
               : Has(name, "BigLeft") ? -w / 2
               : Has(name, "Right")   ? h
               : Has(name, "Mid")     ? h - w
                                      : h - 2 * w;
        at.y = Has(name, "Big") ? h / 2 : Has(name, "Top") ? h : 0.0f;
    }
    return at;
}

void PuzzleCreator::Setup(std::shared_ptr<const LevelContent> level) {
    const auto& picture = level ? level->ColorImage() : nullptr;
    if (!picture || !picture->GetTexture()) {
        Log::Warning("[PuzzleCreator] no coloured picture to cut; the board stays empty");
        return;
    }
    m_level = std::move(level);
    m_tex = picture->GetTexture();
    m_spotsNumber.clear();
    for (int i = 0; i < kStartingSpots; ++i) m_spotsNumber.push_back(i);
    m_puzzlePiecesList.clear();

    // The parent's height gives the limits, by the same formula the pieces use for themselves, so
    // a starting spot and a dropped piece are held to the same area.
    const Transform* holder = GetTransform().Parent();
    m_area = PuzzlePiece::PlayArea::For(holder ? holder->LocalPosition().y : 0.0f, Screen::Width(), Screen::Height());
    ClampSpots();

    const PuzzleCuttingTypes type = m_level->PuzzleCuttingType();
    for (const Cut& cut : Cutting(type, static_cast<float>(m_tex->Width()), static_cast<float>(m_tex->Height())))
        MakePiece(cut, type);
    // A rectangle with nothing to see counts as placed at once (only after all are made, so
    // that an early one does not end the level while the others are still to come).
    std::vector<Ref<GameObject>> empty;
    // Gathered in a list of their own because IsPlaced erases from m_puzzlePiecesList, which would
    // break a loop running over it. If no piece has anything to see, the end event is raised
    // within Setup.
    for (const Ref<GameObject>& piece : m_puzzlePiecesList) {
        const PuzzlePiece* p = piece ? piece->GetComponent<PuzzlePiece>() : nullptr;
        if (p && p->Placed()) empty.push_back(piece);
    }
    for (const Ref<GameObject>& piece : empty)
        if (piece) IsPlaced(*piece);
}

void PuzzleCreator::ClampSpots() {
    // A play area that is not finite and positive (no screen height) would send them to NaN.
    if (!m_area.Usable()) return;
    // Only x and y are limited; a spot keeps its depth, and one already inside is not written to.
    for (const Ref<GameObject>& spot : m_spots) {
        if (!spot) continue;
        Transform& t = spot->GetTransform();
        const Vector3 at = t.LocalPosition();
        const Vector3 inside = m_area.Clamp(at);
        if (inside.x != at.x || inside.y != at.y) t.SetLocalPosition(inside);
    }
    MoveSpotsClearOfControls();
}

void PuzzleCreator::MoveSpotsClearOfControls() {
    const EventSystem* events = EventSystem::Current();
    const Camera* camera = Camera::Main();
    if (!events || !camera) return;
    // Only a hit on the user interface counts; a collider of the scene under the spot does not
    // push it away.
    const auto underControl = [&](const Transform& t) {
        const Vector3 screen = camera->WorldToScreenPoint(t.Position());
        const EventSystem::Hit hit = events->Raycast({screen.x, screen.y});
        return hit && hit.ui;
    };
    constexpr int kSteps = 8;
    for (const Ref<GameObject>& spot : m_spots) {
        if (!spot) continue;
        Transform& t = spot->GetTransform();
        const Vector3 from = t.LocalPosition();
        for (int step = 1; step <= kSteps && underControl(t); ++step) {
            // Each step scales the original place, not the last one, so the steps are even: a spot
            // at x 800 tries 750, then 700, and ends at 400 at the latest, even if a control still
            // covers it. Moving towards the middle cannot leave the play area, which is symmetric
            // about it.
            const float keep = 1.0f - 0.5f * static_cast<float>(step) / kSteps;  // at most half way in
            t.SetLocalPosition({from.x * keep, from.y * keep, from.z});
        }
    }
}

// The order matters: the piece is measured from its sprite, the correct spot is set up from the
// finished piece, and the pivot is placed from that spot before the piece is hung under it. Moving
// the pivot afterwards would carry the piece along.
void PuzzleCreator::MakePiece(const Cut& cut, PuzzleCuttingTypes type) {
    Transform& board = GetTransform();
    // Made straight in the board's space: the board's space is the picture's, whatever the
    // scale of the stage above it.
    GameObject* object = GameObject::Create(cut.name, &board);
    SpriteRenderer* renderer = object->AddComponent<SpriteRenderer>();
    // The sprite's pivot is its top-right corner at one pixel per unit, which is what
    // SolvedPosition and the collider's offset count on.
    renderer->SetSprite(Sprite(m_tex, TrimRounding(cut.rect, *m_tex), {1.0f, 1.0f}, 1.0f));
    renderer->SetSortingOrder(kPieceSortingOrder);
    PuzzlePiece* piece = object->AddComponent<PuzzlePiece>();
    piece->Build();
    piece->SetOriginPosition(SolvedPosition(type, cut.name, renderer->GetSprite()->Size()));

    GameObject* spotObject = GameObject::Create(cut.name, &board);
    spotObject->AddComponent<CorrectSpotPuzzlePiece>()->Setup(*object);
    GameObject* pivot = GameObject::Create(cut.name + PuzzlePiece::kPivotSuffix, &board);
    const Vector3 spot = spotObject->GetTransform().LocalPosition();
    const BoxCollider2D* spotBox = spotObject->GetComponent<BoxCollider2D>();
    const Vector2 offset = spotBox ? spotBox->Offset() : Vector2{};
    // The pivot goes to the centre of the spot's box, so that scaling and shaking work about the
    // middle and not the corner. A spot at (512, 512) with an offset of (-256, -170) gives (256,
    // 342).
    pivot->GetTransform().SetLocalPosition({spot.x + offset.x, spot.y + offset.y, 0.0f});
    piece->SetPivot(*pivot);
    piece->SetShader(m_outlineShader);
    if (!piece->Placed()) SendToStartingSpot(*piece);
    // Pieces with nothing to see are listed too; Setup takes them out once all are made.
    m_puzzlePiecesList.push_back(object);
}

void PuzzleCreator::SendToStartingSpot(PuzzlePiece& piece) {
    if (m_spotsNumber.empty()) return;
    const int k = RandomSource::Range(0, static_cast<int>(m_spotsNumber.size()));
    const int index = m_spotsNumber[static_cast<std::size_t>(k)];
    // Taking the index out keeps two pieces from sharing a spot. With five pieces one index is
    // left over.
    m_spotsNumber.erase(m_spotsNumber.begin() + k);
    const GameObject* spot =
        index < static_cast<int>(m_spots.size()) ? m_spots[static_cast<std::size_t>(index)].Get() : nullptr;
    if (!spot) {
        Log::Warning("[PuzzleCreator] starting spot " + std::to_string(index) + " is missing; '" +
                     piece.GetGameObject().Name() + "' stays in its place");
        return;
    }
    // The spot and the piece's pivot are both children of the board, so the local position can be
    // passed on unchanged.
    piece.MoveTowards(spot->GetTransform().LocalPosition());
}

// A nudge starts the count again, so an untouched board is nudged about every seven seconds. A
// finger held down clears it each frame, so a long drag is not idle time.
void PuzzleCreator::Update() {
    m_timeOfInactivity += static_cast<float>(Time::DeltaTime());
    if (m_timeOfInactivity > kTimeOfInactivityAccepted) {
        m_timeOfInactivity = 0.0f;
        Nudge();
    }
    if (Input::PointerPressed() || Input::PointerHeld() || Input::PointerReleased()) m_timeOfInactivity = 0.0f;
}

void PuzzleCreator::Nudge() {
    if (m_puzzlePiecesList.empty()) return;
    const Ref<GameObject> piece = ListUtils::Random(m_puzzlePiecesList);
    const PuzzlePiece* p = piece ? piece->GetComponent<PuzzlePiece>() : nullptr;
    const Ref<GameObject> pivot = p ? p->Pivot() : nullptr;
    if (!pivot) return;
    m_nudged = pivot;
    // The pivot is shaken, not the piece, so the picture swells about its middle and its position
    // stays as it was.
    m_nudge = Tween::ShakeScale(pivot->GetTransform(), kNudgeSeconds,
                                {.strength = ShakeSettings::Flat(0.2f), .vibrato = 2, .randomness = 20.0f,
                                 .fadeOut = true});
}

void PuzzleCreator::IsPlaced(GameObject& piece) {
    const auto it = std::find(m_puzzlePiecesList.begin(), m_puzzlePiecesList.end(), &piece);
    // This also keeps a second report of the same piece from raising the end event again.
    if (it == m_puzzlePiecesList.end()) return;
    m_puzzlePiecesList.erase(it);
    // Raised last, when the list is already empty, so a listener may call Reset or Setup from
    // here.
    if (m_puzzlePiecesList.empty()) m_endMissionEvent.Raise();
}

void PuzzleCreator::Reset() {
    if (!GetGameObject().ActiveInHierarchy()) return;
    // Stop first: the objects go only at the end of the frame, and a tween or a snap
    // must not act for them until then.
    for (PuzzlePiece* piece : GetGameObject().GetComponentsInChildren<PuzzlePiece>(true)) piece->Halt();
    m_nudge.Kill();
    m_nudged.Reset();
    m_puzzlePiecesList.clear();
    DestroyMade(GetTransform());
}

// Correct spots bear the cut's name, such as TopLeft, and so are destroyed, while starting spots
// are kept and only searched for children. A piece hangs under its pivot and goes with it.
void PuzzleCreator::DestroyMade(Transform& parent) {
    const std::vector<Transform*> children = parent.Children();
    for (Transform* child : children) {
        GameObject& object = child->GetGameObject();
        if (!object.ActiveSelf() || object.IsBeingDestroyed()) continue;
        const std::string_view name = object.Name();
        if (Has(name, kSpotName) || Has(name, kBoardName))
            DestroyMade(*child);
        else
            Destroy(&object);
    }
}

}  // namespace quodra
