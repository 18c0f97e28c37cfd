// Mission two of a level, scratch colouring: shows the white picture on the drawing
// surface and the coloured one behind it, starts the scratch area after a short shake,
// and ends with a shake of the coloured picture once the scratch area reports it painted.
// The scene binds the scratch area's m_endMissionEvent to EndLevel and m_endMissionEvent
// here to the sequencer's next mission.
#pragma once

#include "gameplay/IMission.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

#include <memory>

namespace quodra {

class GameObject;
class LevelContent;
class MeshRenderer;
class ScratchArea;
class Sprite;
class SpriteRenderer;

class MissionTwo : public IMission {
public:
    // --- configuration ---
    Ref<SpriteRenderer> m_imageBack;   // the coloured picture, behind the surface, untinted
    Ref<SpriteRenderer> m_imageExtra;  // the level's decoration picture, in front
    Ref<ScratchArea> m_scratchArea;
    // The drawing surface; its material is MaskReveal with "_MainTex" the white picture
    // and "_SplatTex" the mask, so painted areas turn clear and show m_imageBack.
    Ref<MeshRenderer> m_imageDrawing;
    Event<> m_endMissionEvent;

    // Intro shake of the surface's scale (seconds, strength, vibrato, randomness degrees).
    static constexpr float kIntroSeconds = 0.6f;
    static constexpr float kEndSeconds = 1.0f;

    // Shows the level's pictures; after the intro shake the scratch area starts.
    void Setup(std::shared_ptr<const LevelContent> level);
    // The sequencer's start: Setup with the game's level.
    void StartMission(const GameInfo& game) override;
    // The scratch area reported the picture painted: hide the surface, shake the coloured
    // picture, then raise m_endMissionEvent.
    void EndLevel();
    // Stops everything the mission started (shakes, hint, brush sound, stroke), clears the
    // mask and hides the surface and the scratch area.
    void Reset() override;

    const std::shared_ptr<const LevelContent>& GetLevelContent() const { return m_levelContent; }

private:
    void KillShakes();
    void FitSurface(const Sprite& white);

    std::shared_ptr<const LevelContent> m_levelContent;
    Tween m_introShake;
    Tween m_endShake;
};

}  // namespace quodra
