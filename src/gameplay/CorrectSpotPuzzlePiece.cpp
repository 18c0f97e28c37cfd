#include "gameplay/CorrectSpotPuzzlePiece.h"

#include "gameplay/PuzzleCreator.h"
#include "gameplay/PuzzlePiece.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

namespace quodra {

void CorrectSpotPuzzlePiece::Setup(GameObject& piece) {
    PuzzlePiece* puzzlePiece = piece.GetComponent<PuzzlePiece>();
    BoxCollider2D* pieceBox = piece.GetComponent<BoxCollider2D>();
    BoxCollider2D* box = GetGameObject().AddComponent<BoxCollider2D>();
    if (pieceBox) {
        box->SetSize(pieceBox->Size());
        box->SetOffset(pieceBox->Offset());
    }
    box->SetTrigger(true);
    box->SetEnabled(pieceBox && pieceBox->Enabled());
    GetGameObject().AddComponent<Rigidbody2D>();
    Vector3 at = puzzlePiece ? puzzlePiece->GetOriginPosition() : piece.GetTransform().LocalPosition();
    at.z += kDepth;
    GetTransform().SetLocalPosition(at);
}

void CorrectSpotPuzzlePiece::Consider(BoxCollider2D& other) {
    GameObject& object = other.GetGameObject();
    if (object.Name() != GetGameObject().Name()) return;
    PuzzlePiece* piece = object.GetComponent<PuzzlePiece>();
    const BoxCollider2D* box = GetComponent<BoxCollider2D>();
    if (!piece || !box) return;
    const Vector3 spot = GetTransform().LocalPosition();
    const Vector3 corner = piece->BoardPosition();
    if (Vector3::Distance(corner, spot) > kAcceptedDistance) return;
    // The centre of the spot's box, in the board's space (the spot is a child of the board).
    const Vector3 scale = GetTransform().LocalScale();
    piece->CorrectSpot({spot.x + box->Offset().x * scale.x, spot.y + box->Offset().y * scale.y, spot.z});
    // A scattering piece starts on its own spot: only a piece actually placed drops below
    // the loose ones.
    if (!piece->Placed()) return;
    if (SpriteRenderer* renderer = object.GetComponent<SpriteRenderer>())
        renderer->SetSortingOrder(PuzzleCreator::kPlacedSortingOrder);
    if (Transform* pivot = object.GetTransform().Parent()) pivot->SetLocalScale(Vector3::One());
}

}  // namespace quodra
