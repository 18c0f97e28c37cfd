// One draggable piece of the jigsaw. The board (PuzzleCreator) makes it from a rectangle
// of the coloured picture; on creation it measures the opaque area of that rectangle, fits
// its collider to it and casts a shadow. It shakes, flies to a starting spot and shrinks
// to 0.7; the child drags it by its pivot; dropped outside the play area it slides back in;
// brought near its own place it is snapped there by its spot (CorrectSpotPuzzlePiece).
//
// Objects, all under the board ("PuzzlePieces"), whose space has one unit per picture pixel:
//   "<name>_PP"            the pivot: every move and scale acts on it
//     "<name>"             this piece: SpriteRenderer (pivot at the top-right corner), BoxCollider2D
//       "Shadow of <name>" the same picture in translucent black, (+30, -30) off
// Positions and distances here are in the board's space; the pointer goes through the main
// camera into the world and from there into the board's space.
//
// States: scattering (3.5 s, no input) -> resting (scale 0.7) <-> held (scale 1) ->
// returning (0.2 s, no input) -> resting ... -> placed (no input, no shadow, scale 1, the
// collider off so loose pieces above it can be grabbed).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"

#include <limits>
#include <memory>

namespace quodra {

class BoxCollider2D;
class GameObject;
class Material;
class PuzzleCreator;
class SpriteRenderer;
class Transform;

class PuzzlePiece : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    static constexpr int kPercentOfScreenUsed = 80;
    static constexpr float kScatterShakeSeconds = 1.5f;
    static constexpr float kScatterFlightSeconds = 2.0f;
    static constexpr float kSwooshAt = 1.0f;         // seconds from the scatter's start
    static constexpr float kRestingScale = 0.7f;
    static constexpr float kReturnSeconds = 0.2f;
    static constexpr float kSnapSeconds = 0.5f;
    static constexpr Vector3 kShadowOffset{30.0f, -30.0f, 0.0f};  // board pixels
    static constexpr const char* kShadowPrefix = "Shadow of ";
    static constexpr const char* kPivotSuffix = "_PP";

    // The board's play area: half its height is the local y of the board's parent, times
    // 80 %, and its width follows the screen's width to height. Board space.
    struct PlayArea {
        float minWidth = 0.0f;
        float maxWidth = 0.0f;
        float minHeight = 0.0f;
        float maxHeight = 0.0f;
        // Finite and positive: a minimised window (no height) gives none to clamp into.
        bool Usable() const;
        // x and y brought into the area, z kept.
        Vector3 Clamp(Vector3 position) const;
        static PlayArea For(float boardParentLocalY, int screenWidth, int screenHeight);
    };

    // Measures the sprite renderer's picture, fits the collider and makes the shadow. Runs
    // on Awake; the board calls it at once as well, so it also works on an inactive board.
    // Only the first call does anything.
    void Build();

    // Keeps the pivot (a child of the board) and hangs the piece under it where it stands.
    void SetPivot(GameObject& pivot);
    // The renderer's material (the board's outline material; null draws the plain picture).
    void SetShader(std::shared_ptr<Material> material);
    // Where the top-right corner belongs, board space (z 1); also placed there now.
    void SetOriginPosition(Vector3 position);
    Vector3 GetOriginPosition() const { return m_originPosition; }
    // The scatter to a starting spot (board space): shake, elastic flight, shrink to 0.7.
    void MoveTowards(Vector3 newPosition);
    // Snaps the piece into place: `position` (board space) is where its pivot goes. Ignored
    // while the piece cannot move; afterwards it never moves again.
    void CorrectSpot(Vector3 position);
    // Stops everything the piece started (tweens, a drag) for good; the board calls it
    // before it destroys the piece.
    void Halt();

    bool CanMove() const { return m_canMove; }
    bool Placed() const { return m_placed; }
    bool Held() const { return m_pressed; }
    // Whether the rectangle has any pixel with alpha above 0.
    bool HasOpaqueArea() const { return m_heightLongest >= m_heightShortest && m_lengthLongest >= m_lengthShortest; }
    // The sprite's rectangle in its texture, pixels.
    TextureRect Crop() const { return m_crop; }
    // Column (length) and row (height) indices, within the crop, of the outermost opaque
    // pixels; the starting values (largest float, 0) when there is none.
    float LengthShortest() const { return m_lengthShortest; }
    float LengthLongest() const { return m_lengthLongest; }
    float HeightShortest() const { return m_heightShortest; }
    float HeightLongest() const { return m_heightLongest; }
    // x, y of the crop; width and height the spans between the outermost opaque pixels.
    TextureRect NewCrop() const { return m_newCrop; }
    // The play area for the pivot, board space; not finite when the screen has no height.
    const PlayArea& Area() const { return m_area; }
    // The piece's own position (its picture's top-right corner) in the board's space.
    Vector3 BoardPosition() const;

    Ref<GameObject> Pivot() const { return m_pivot; }
    Ref<GameObject> Shadow() const { return m_shadow; }
    Ref<BoxCollider2D> Collider() const { return m_collider; }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Measure(const SpriteRenderer& renderer);
    void FitCollider(const Sprite& sprite);
    void MakeShadow(const SpriteRenderer& renderer);
    void ComputePlayArea();
    void Release();
    Transform* Board() const;
    // The pointer's point in the board's space at the depth taken at the press.
    Vector3 PointerOnBoard(Vector2 screen) const;
    void SetPivotBoardPosition(Vector3 position);
    Vector3 PivotBoardPosition() const;

    Vector3 m_originPosition;
    Ref<SpriteRenderer> m_spriteRenderer;
    Ref<BoxCollider2D> m_collider;
    Ref<GameObject> m_shadow;
    Ref<GameObject> m_pivot;
    TextureRect m_crop;
    TextureRect m_newCrop;
    float m_lengthShortest = std::numeric_limits<float>::max();
    float m_lengthLongest = 0.0f;
    float m_heightShortest = std::numeric_limits<float>::max();
    float m_heightLongest = 0.0f;
    PlayArea m_area;
    Vector3 m_screenPoint;
    Vector3 m_offset;
    Tween m_scatter;
    Tween m_return;
    Tween m_snap;
    bool m_built = false;
    bool m_canMove = false;
    bool m_pressed = false;  // a press accepted on this piece and not yet released
    bool m_placed = false;
    bool m_halted = false;
};

}  // namespace quodra
