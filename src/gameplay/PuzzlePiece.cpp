/*
 * Measures what is visible of one jigsaw piece, lets the player drag it and fixes it in its
 * correct place. Once SetPivot has hung the piece under its pivot, all movement and scaling act on
 * the pivot, in the board's space. MoveTowards scatters the piece and frees it for dragging on
 * landing; a press, Update and Release then carry it until CorrectSpot snaps it and tells the
 * board. m_canMove is the gate for all of this: it is shut during the scatter and the slide back,
 * and for good once the piece is placed or halted.
 */
#include "gameplay/PuzzlePiece.h"

#include "gameplay/PuzzleCreator.h"
#include "platform/core/FrameTag.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/tween/Timeline.h"
#include "services/HapticManager.h"
#include "services/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace quodra {
namespace {

void PlayPieceSound(const char* id) {
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound(id);
}

void PieceLightImpact() {
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticLightImpact();
}

}  // namespace

// Since For makes each minimum the negative of its maximum, positive maxima also mean that the
// limits are in order, which std::clamp requires.
bool PuzzlePiece::PlayArea::Usable() const {
    return std::isfinite(minWidth) && std::isfinite(maxWidth) && std::isfinite(minHeight) &&
           std::isfinite(maxHeight) && maxWidth > 0.0f && maxHeight > 0.0f;
}

Vector3 PuzzlePiece::PlayArea::Clamp(Vector3 position) const {
    return {std::clamp(position.x, minWidth, maxWidth), std::clamp(position.y, minHeight, maxHeight), position.z};
}

// The width follows from the height through the screen's proportions: at 1920 by 1080 a maxHeight
// of 900 gives 900 * 177.78 / 100 = 1600. A screen height of zero yields values that are not
// finite, which Usable turns down.
PuzzlePiece::PlayArea PuzzlePiece::PlayArea::For(float boardParentLocalY, int screenWidth, int screenHeight) {
    PlayArea area;
    area.maxHeight = boardParentLocalY * static_cast<float>(kPercentOfScreenUsed) / 100.0f;
    area.minHeight = -area.maxHeight;
    const float widthPerHeightPercent = static_cast<float>(screenWidth) * 100.0f / static_cast<float>(screenHeight);
    area.maxWidth = area.maxHeight * widthPerHeightPercent / 100.0f;
    area.minWidth = -area.maxWidth;
    return area;
}

void PuzzlePiece::Awake() { Build(); }

// Can be called repeatedly: m_built is set only once a picture is there, so a call that comes too
// early leaves the work to a later one. Measuring comes first because the collider and the choice
// between shadow and placed both rest on its result.
void PuzzlePiece::Build() {
    if (m_built) return;
    SpriteRenderer* renderer = GetComponent<SpriteRenderer>();
    // The board adds the renderer with its picture first.
    if (!renderer || !renderer->GetSprite() || !renderer->GetSprite()->GetTexture()) return;
    m_built = true;
    m_spriteRenderer = renderer;
    Measure(*renderer);
    FitCollider(*renderer->GetSprite());
    if (HasOpaqueArea()) {
        MakeShadow(*renderer);
    } else {
        // Nothing to see or grab: it counts as placed from the start, so the level can end.
        m_placed = true;
        renderer->SetSortingOrder(PuzzleCreator::kPlacedSortingOrder);
    }
}

void PuzzlePiece::Measure(const SpriteRenderer& renderer) {
    const Sprite& sprite = *renderer.GetSprite();
    m_crop = sprite.Rect();
    // Fractions are dropped here, so a cut 341.33 pixels high is read as 341 rows.
    const int x0 = static_cast<int>(m_crop.x);
    const int y0 = static_cast<int>(m_crop.y);
    const int width = static_cast<int>(m_crop.width);
    const int height = static_cast<int>(m_crop.height);
    const Texture* texture = sprite.GetTexture().get();
    const std::vector<std::uint8_t>& rgba = texture->Rgba();
    const int textureWidth = texture->Width();
    const int textureHeight = texture->Height();
    // The product is taken in size_t so that a large texture cannot overflow an int. On a mismatch
    // no pixel is read, and the piece is treated like one that is wholly transparent.
    if (rgba.size() != static_cast<std::size_t>(textureWidth) * textureHeight * 4) {
        Log::Warning("[PuzzlePiece] the pixels of '" + texture->Name() + "' cannot be read; '" + Name() +
                     "' has nothing to grab");
    } else {
        // Row r of the block is texture row y0 + r (bottom-left origin); the texture keeps
        // its top row first. Columns count across the block read, so a crop that does not
        // start at the left edge still gives indices within the crop.
        for (int row = 0; row < height; ++row) {
            const int y = y0 + row;
            if (y < 0 || y >= textureHeight) continue;
            const std::size_t topDown = static_cast<std::size_t>(textureHeight - 1 - y);
            const std::uint8_t* line = rgba.data() + topDown * static_cast<std::size_t>(textureWidth) * 4;
            int first = -1;
            int last = -1;
            for (int column = 0; column < width; ++column) {
                const int x = x0 + column;
                if (x < 0 || x >= textureWidth) continue;
                // The fourth byte is alpha, and any value above zero counts as visible, so faint
                // edges belong to the area too.
                if (line[static_cast<std::size_t>(x) * 4 + 3] == 0) continue;
                if (first < 0) first = column;
                last = column;
            }
            if (first < 0) continue;
            const float r = static_cast<float>(row);
            m_heightShortest = std::min(m_heightShortest, r);
            m_heightLongest = std::max(m_heightLongest, r);
            m_lengthShortest = std::min(m_lengthShortest, static_cast<float>(first));
            m_lengthLongest = std::max(m_lengthLongest, static_cast<float>(last));
        }
    }
    // These are differences between indices: visible columns 10 to 500 give a width of 490, and a
    // single column gives 0, which FitCollider raises to 1.
    m_newCrop = {m_crop.x, m_crop.y, m_lengthLongest - m_lengthShortest, m_heightLongest - m_heightShortest};
}

void PuzzlePiece::FitCollider(const Sprite& sprite) {
    BoxCollider2D* collider = GetGameObject().AddComponent<BoxCollider2D>();
    m_collider = collider;
    const Vector2 first = sprite.Size();
    if (!HasOpaqueArea()) {
        // The extents never moved: no box to give, and the physics must not see a negative one.
        collider->SetSize(first);
        collider->SetEnabled(false);
        return;
    }
    // A single opaque row or column still gets a box one pixel across.
    const Vector2 size{std::max(m_newCrop.width, 1.0f), std::max(m_newCrop.height, 1.0f)};
    collider->SetSize(size);
    // The sprite's pivot is its top-right corner: this centres the box on the opaque area.
    collider->SetOffset(
        {-(size.x * 0.5f + (first.x - m_lengthLongest)), -(size.y * 0.5f + (first.y - m_heightLongest))});
}

// As a child of the piece the shadow follows every move and scale without further work. It is kept
// in m_shadow because CorrectSpot removes it when the piece lies flat.
void PuzzlePiece::MakeShadow(const SpriteRenderer& renderer) {
    GameObject* shadow = GameObject::Create(kShadowPrefix + GetGameObject().Name(), &GetTransform());
    shadow->GetTransform().SetLocalPosition(kShadowOffset);
    SpriteRenderer* picture = shadow->AddComponent<SpriteRenderer>();
    picture->SetSprite(renderer.GetSprite());
    picture->SetColor({0.0f, 0.0f, 0.0f, 0.4f});
    m_shadow = shadow;
}

void PuzzlePiece::SetPivot(GameObject& pivot) {
    m_pivot = &pivot;
    // Both hang in the board's space; the piece keeps its place there.
    Transform& pivotTransform = pivot.GetTransform();
    // Read before the parent changes. m_pivot is already set, but BoardPosition also checks the
    // actual parent and so still returns the plain local position.
    const Vector3 at = BoardPosition();
    const Vector3 origin = pivotTransform.LocalPosition();
    const Vector3 scale = pivotTransform.LocalScale();
    // The local position is then worked out by hand: a piece at (512, 512) under an unscaled pivot
    // at (256, 342) gets (256, 170). The pivot's scale must not be zero on any axis.
    GetTransform().SetParent(&pivotTransform, false);
    GetTransform().SetLocalPosition(
        {(at.x - origin.x) / scale.x, (at.y - origin.y) / scale.y, (at.z - origin.z) / scale.z});
}

void PuzzlePiece::SetShader(std::shared_ptr<Material> material) {
    if (m_spriteRenderer) m_spriteRenderer->SetMaterial(std::move(material));
}

void PuzzlePiece::SetOriginPosition(Vector3 position) {
    m_originPosition = position;
    GetTransform().SetLocalPosition(position);
}

// Undoes the sum in SetPivot, scale first and then the pivot's position. The pivot's rotation is
// left out, so this holds only while the pivot is not turned.
Vector3 PuzzlePiece::BoardPosition() const {
    const Transform& self = GetTransform();
    const GameObject* pivot = m_pivot.Get();
    if (!pivot || self.Parent() != &pivot->GetTransform()) return self.LocalPosition();
    const Transform& p = pivot->GetTransform();
    const Vector3 local = self.LocalPosition();
    const Vector3 scale = p.LocalScale();
    return Vector3{local.x * scale.x, local.y * scale.y, local.z * scale.z} + p.LocalPosition();
}

// Works before and after SetPivot, when the board is the parent and then the grandparent of the
// piece.
Transform* PuzzlePiece::Board() const {
    if (const GameObject* pivot = m_pivot.Get()) return pivot->GetTransform().Parent();
    return GetTransform().Parent();
}

Vector3 PuzzlePiece::PivotBoardPosition() const {
    return m_pivot ? m_pivot->GetTransform().LocalPosition() : Vector3{};
}

void PuzzlePiece::SetPivotBoardPosition(Vector3 position) {
    if (m_pivot) m_pivot->GetTransform().SetLocalPosition(position);
}

void PuzzlePiece::Start() { ComputePlayArea(); }

void PuzzlePiece::ComputePlayArea() {
    const Transform* board = Board();
    const Transform* holder = board ? board->Parent() : nullptr;
    m_area = PlayArea::For(holder ? holder->LocalPosition().y : 0.0f, Screen::Width(), Screen::Height());
}

// newPosition is where the pivot, and so the middle of the visible area, will land. Without a
// pivot or after Halt nothing happens. An earlier scatter is killed first, as two would pull the
// same pivot in different directions.
void PuzzlePiece::MoveTowards(Vector3 newPosition) {
    if (!m_pivot || m_halted) return;
    PlayPieceSound("fx_puzzle_touch_down");
    Transform& pivot = m_pivot->GetTransform();
    m_scatter.Kill();
    m_canMove = false;
    m_scatter = Tween::Timeline(pivot)
                    .Append(Tween::ShakePosition(pivot, kScatterShakeSeconds,
                                                 {.strength = ShakeSettings::Flat(15.0f),
                                                  .vibrato = 5,
                                                  .randomness = 50.0f,
                                                  .snapping = false,
                                                  .fadeOut = true}))
                    .Append(Tween::MoveLocal(pivot, newPosition, kScatterFlightSeconds)
                                .SetEase(Ease::OutElastic, 0.5f, 2.0f))
                    .Join(Tween::Scale(pivot, kRestingScale, kScatterFlightSeconds))
                    .InsertCallback(kSwooshAt, [] { PlayPieceSound("fx_swoosh"); })
                    .OnComplete([this] {
                        PlayPieceSound("fx_puzzle_touch_up");
                        // Checked again on landing, so that a piece placed or halted in the
                        // meantime is not freed.
                        if (!m_placed && !m_halted) m_canMove = true;
                    });
}

// The depth comes from m_screenPoint, which the press records, so this is meaningful only from a
// press onwards.
Vector3 PuzzlePiece::PointerOnBoard(Vector2 screen) const {
    const Camera* camera = Camera::Main();
    const Transform* board = Board();
    if (!camera || !board) return {};
    return board->InverseTransformPoint(camera->ScreenToWorldPoint({screen.x, screen.y, m_screenPoint.z}));
}

void PuzzlePiece::OnPointerDown(const PointerEventData& event) {
    if (!m_canMove || !m_pivot) return;
    const Camera* camera = Camera::Main();
    if (!camera) return;
    Transform& pivot = m_pivot->GetTransform();
    // A nudge still shaking would fight the held scale.
    Tween::KillAll(pivot);
    PlayPieceSound("fx_puzzle_touch_down");
    pivot.SetLocalScale(Vector3::One());
    // Must come before the offset, since PointerOnBoard uses this depth.
    m_screenPoint = camera->WorldToScreenPoint(pivot.Position());
    // Keeps the piece from jumping under the finger: with the pivot at (300, 200) and the press at
    // (320, 190) the offset is (-20, 10), and a pointer moved to (400, 190) puts the pivot at
    // (380, 200).
    m_offset = PivotBoardPosition() - PointerOnBoard(event.position);
    m_pressed = true;
    PieceLightImpact();
}

void PuzzlePiece::Update() {
    if (!m_pressed) return;
    if (!Input::PointerHeld()) {
        // The press ended without its release reaching this piece: nothing follows any more.
        m_pressed = false;
        return;
    }
    // A scatter begun during a press has the pivot to itself until it lands.
    if (!m_canMove) return;
    SetPivotBoardPosition(PointerOnBoard(Input::PointerPosition()) + m_offset);
    FrameTag::Note("dragging a piece");
}

void PuzzlePiece::OnPointerUp(const PointerEventData&) {
    // CorrectSpot clears m_pressed, so letting go after a snap does not shrink the placed piece
    // again.
    if (!m_pressed) return;
    m_pressed = false;
    if (!m_canMove) return;
    Release();
}

// The pivot is used unchecked because m_pressed is set only where one exists. With unusable limits
// the piece simply stays where it was dropped.
void PuzzlePiece::Release() {
    Transform& pivot = m_pivot->GetTransform();
    pivot.SetLocalScale({kRestingScale, kRestingScale, 1.0f});
    PlayPieceSound("fx_puzzle_touch_up");
    if (!m_area.Usable()) return;
    const Vector3 at = pivot.LocalPosition();
    const Vector3 inside = m_area.Clamp(at);
    if (inside.x == at.x && inside.y == at.y) return;
    // While it slides back the piece can neither be grabbed nor snapped. Dropped at x 1750 with a
    // limit of 1600, it glides to 1600 and is freed there.
    m_canMove = false;
    m_return = Tween::MoveLocal(pivot, inside, kReturnSeconds).OnComplete([this] {
        if (!m_placed && !m_halted) m_canMove = true;
    });
}

void PuzzlePiece::CorrectSpot(Vector3 position) {
    // A piece flying over its own spot during the scatter is therefore not caught, and a second
    // call for a placed piece does nothing.
    if (!m_canMove || !m_pivot) return;
    m_canMove = false;
    m_placed = true;
    m_pressed = false;
    Destroy(m_shadow.Get());
    PlayPieceSound("fx_puzzle_snap2");
    PieceLightImpact();
    Transform& pivot = m_pivot->GetTransform();
    Tween::KillAll(pivot);  // a nudge would leave it off scale 1
    // Started after KillAll, which would otherwise end the snap as well.
    m_snap = Tween::MoveLocal(pivot, position, kSnapSeconds);
    pivot.SetLocalScale(Vector3::One());
    // Placed pieces let the pointer through to loose pieces lying over them.
    if (BoxCollider2D* collider = m_collider.Get()) collider->SetEnabled(false);
    // Comes last because placing the final piece raises the board's end event from inside this
    // call; by then the piece's own state is complete.
    if (PuzzleCreator* board = GetGameObject().GetComponentInParent<PuzzleCreator>())
        board->IsPlaced(GetGameObject());
}

// The flags are set before the tweens are killed, so no completion can free the piece again.
// Nothing here clears m_halted, so a halted piece stays out of play. Killing all tweens on the
// pivot also ends a nudge, which the board started.
void PuzzlePiece::Halt() {
    m_halted = true;
    m_canMove = false;
    m_pressed = false;
    m_scatter.Kill();
    m_return.Kill();
    m_snap.Kill();
    if (m_pivot) Tween::KillAll(m_pivot->GetTransform());
    Tween::KillAll(GetTransform());
}

// The tween callbacks hold a plain pointer to this piece, so they have to be stopped before it
// goes. A second Halt after the board's Reset does no harm.
void PuzzlePiece::OnDestroy() { Halt(); }

}  // namespace quodra
