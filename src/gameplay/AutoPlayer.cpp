#include "gameplay/AutoPlayer.h"

#include "gameplay/MissionOne.h"
#include "gameplay/MissionThree.h"
#include "gameplay/PuzzleCreator.h"
#include "gameplay/PuzzlePiece.h"
#include "gameplay/ScratchArea.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"

#include <cmath>
#include <optional>

namespace quodra {

void AutoPlayer::Start() { StartRoutine(Play()); }

Vector2 AutoPlayer::ScreenOf(Vector3 world) const {
    const Vector3 screen = m_camera->WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

bool AutoPlayer::Painting() const {
    // Once the picture is finished the area stops listening (and stays set up).
    return m_scratchArea && m_scratchArea->IsSetUp() && m_scratchArea->IsActiveAndEnabled();
}

Routine AutoPlayer::Play() {
    while (true) {
        // A new level (the next one, or the same again) gets its finale tapped too.
        if (m_tappedFinale && m_missionThree && !m_missionThree->IsOver()) m_tappedFinale = false;
        InputSystem* input = Runtime::Current().Find<InputSystem>();
        const bool chipReady = m_missionOne && m_missionOne->m_button && m_missionOne->m_button->ActiveInHierarchy() &&
                               m_missionOne->CanPress();
        if (input && m_camera && chipReady) {
            co_await TapChip(*input);
        } else if (input && m_camera && Painting()) {
            co_await PaintRow(*input);
        } else if (PuzzlePiece* piece = input && m_camera ? LoosePiece() : nullptr) {
            co_await DragPiece(*input, *piece);
        } else if (input && m_camera && m_missionThree && m_missionThree->IsOver() && !m_tappedFinale) {
            co_await TapFinale(*input);
        } else {
            co_await NextFrame();
        }
    }
}

Routine AutoPlayer::TapChip(InputSystem& input) {
    const Vector2 at = ScreenOf(m_missionOne->m_button->GetTransform().Position());
    input.MouseDown(at);
    co_await NextFrame();
    input.MouseUp(at);
    ++m_taps;
    co_await NextFrame();
    co_await WaitSeconds(m_tapPause);
}

Routine AutoPlayer::PaintRow(InputSystem& input) {
    // Rows from the top of the picture down, left to right and back, with a small wave: a
    // child's scribble that still covers the picture.
    const Vector3 centre = m_scratchArea->GetTransform().Position();
    const int rows = std::max(1, static_cast<int>(2.0f * m_pictureHalfSide / m_rowSpacing) + 1);
    const int row = m_row++ % rows;
    const float y = centre.y + m_pictureHalfSide - row * m_rowSpacing;
    const float from = row % 2 == 0 ? -m_pictureHalfSide : m_pictureHalfSide;
    const float direction = from < 0.0f ? 1.0f : -1.0f;
    const int steps = std::max(1, static_cast<int>(2.0f * m_pictureHalfSide / m_step));
    const auto point = [&](int i) {
        const float x = centre.x + from + direction * i * m_step;
        const float wave = 0.25f * m_rowSpacing * std::sin(0.9f * static_cast<float>(i + row));
        return ScreenOf({x, y + wave, centre.z});
    };
    input.MouseDown(point(0));
    co_await NextFrame();
    for (int i = 1; i <= steps; ++i) {
        if (!Painting()) break;
        input.MouseMove(point(i));
        co_await NextFrame();
    }
    input.MouseUp(point(steps));
    ++m_strokes;
    co_await NextFrame();
}

std::optional<Vector2> AutoPlayer::GripOn(const PuzzlePiece& piece) const {
    // Where a finger touches the piece itself rather than a button over it: its middle if
    // it can, else the first point of a grid over its box.
    const EventSystem* events = EventSystem::Current();
    const GameObject& object = piece.GetGameObject();
    const auto touches = [&](Vector2 at) { return !events || events->Raycast(at).object == &object; };
    const Vector2 middle = ScreenOf(piece.Pivot() ? piece.Pivot()->GetTransform().Position() : piece.GetTransform().Position());
    if (touches(middle)) return middle;
    if (!piece.Collider()) return std::nullopt;
    const Bounds2D box = piece.Collider()->Bounds();
    constexpr int kGrid = 6;
    for (int j = 1; j < kGrid; ++j)
        for (int i = 1; i < kGrid; ++i) {
            const Vector2 at = ScreenOf({box.min.x + (box.max.x - box.min.x) * i / kGrid,
                                         box.min.y + (box.max.y - box.min.y) * j / kGrid, 0.0f});
            if (touches(at)) return at;
        }
    return std::nullopt;
}

PuzzlePiece* AutoPlayer::LoosePiece() const {
    if (!m_puzzleCreator || !m_puzzleCreator->IsActiveAndEnabled()) return nullptr;
    for (const Ref<GameObject>& object : m_puzzleCreator->Pieces()) {
        auto* piece = object ? object->GetComponent<PuzzlePiece>() : nullptr;
        if (piece && piece->CanMove() && !piece->Placed()) return piece;
    }
    return nullptr;
}

Routine AutoPlayer::DragPiece(InputSystem& input, PuzzlePiece& piece) {
    Ref<PuzzlePiece> held = &piece;
    Ref<GameObject> pivot = piece.Pivot();
    Transform* board = piece.GetTransform().Parent() ? piece.GetTransform().Parent()->Parent() : nullptr;
    if (!pivot || !board) co_return;
    // The pivot's place: the solved corner plus the collider's offset from it, on the board.
    const Vector3 origin = piece.GetOriginPosition();
    const Vector2 offset = piece.Collider() ? piece.Collider()->Offset() : Vector2{};
    const Vector3 goal = board->TransformPoint({origin.x + offset.x, origin.y + offset.y, 0.0f});
    const std::optional<Vector2> grip = GripOn(piece);
    if (!grip) {  // nothing of it can be touched this frame
        co_await NextFrame();
        co_return;
    }
    // The grip stays where it is on the piece while the piece moves.
    const Vector2 from = *grip;
    const Vector2 to = ScreenOf(goal) + (from - ScreenOf(pivot->GetTransform().Position()));
    input.MouseDown(from);
    co_await NextFrame();
    // A child's path: eased along the line, bowed to one side.
    const Vector2 across{-(to.y - from.y) * 0.15f, (to.x - from.x) * 0.15f};
    for (int i = 1; i <= m_dragFrames; ++i) {
        if (!held || held->Placed()) break;
        const float t = static_cast<float>(i) / static_cast<float>(m_dragFrames);
        const float eased = t * t * (3.0f - 2.0f * t);
        const float bow = 4.0f * t * (1.0f - t);
        input.MouseMove(from + (to - from) * eased + across * bow);
        co_await NextFrame();
    }
    input.MouseUp(to);
    ++m_drags;
    co_await NextFrame();
    co_await WaitSeconds(m_tapPause);
}

Routine AutoPlayer::TapFinale(InputSystem& input) {
    m_tappedFinale = true;
    // The middle of the finished picture: nothing of the screen's controls is there.
    const Vector2 at = ScreenOf(m_missionThree->GetTransform().Position());
    input.MouseDown(at);
    co_await NextFrame();
    input.MouseUp(at);
    co_await NextFrame();
}

}  // namespace quodra
