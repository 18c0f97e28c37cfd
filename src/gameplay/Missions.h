// Runs one level on the game stage: given a GameInfo by the game screen it places the
// stage, shows the world's backdrop, resets the three missions and plays them in order
// (dot-to-dot, scratch colouring, jigsaw), each after a short pause. When the jigsaw's
// finale has started (FinishedMission) it records the level, ends onboarding, sends the
// level-complete attribution event and raises OnEndMission.
//
// The missions report their ends through events bound in the scene:
//   MissionOne::OnEndMission   -> NextMission(1)
//   mission two's end          -> NextMission(2)
//   mission three's end        -> FinishedMission()
//   OnStartLevel / OnEndMission -> the game screen
// Without a mission three, the third start only shows the jigsaw board's object.
#pragma once

#include "content/GameInfo.h"
#include "gameplay/IMission.h"
#include "gameplay/MissionOne.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector.h"

#include <optional>

namespace quodra {

class SpriteRenderer;

class Missions : public Component {
public:
    static constexpr Vector3 kStagePosition{1200.0f, 540.0f, 0.0f};   // world units, while a level plays
    static constexpr Vector3 kBackPosition{1200.0f, -2226.0f, 0.0f};  // world units, out of sight
    static constexpr const char* kGameplay = "main";                  // the attribution event's gameplay

    // Configuration (scene): the stage backdrop; the three missions; the jigsaw board's
    // object, shown only while mission three runs.
    Ref<SpriteRenderer> m_background;
    Ref<MissionOne> m_missionOne;
    Ref<IMission> m_missionTwo;
    Ref<IMission> m_missionThree;  // may stay empty: the third start then only shows the board
    Ref<GameObject> m_puzzleCreator;
    float m_timeBeforeNextMission = 0.2f;  // game seconds before each mission starts

    Event<> OnStartLevel;  // a level starts from its first mission
    Event<> OnEndMission;  // the level is over (raised once per FinishedMission)

    // Keeps game, places the stage, copies the world's tint and the outline's starting
    // alpha, shows the backdrop, resets the missions and starts the level.
    void Setup(const GameInfo& game);
    // Raises OnStartLevel and starts mission one after the pause. Nothing without a level.
    void StartLevel();
    // currentMission has just ended: the next one starts after the pause (never in this call).
    void NextMission(int currentMission);
    // Records the loaded level as complete and raises OnEndMission.
    void FinishedMission();
    // Cancels a mission start still waiting for its pause, then resets mission one, two
    // and three in that order.
    void Reset();
    void MoveBack();

    // --- state ---
    const std::optional<GameInfo>& LoadedGameInfo() const { return m_loadedGameInfo; }
    Color TintColor() const { return m_color; }
    float Transparency() const { return m_transparency; }
    bool IsMissionStartPending() const { return m_pendingStarts > 0; }

protected:
    void OnDisable() override;  // its routines stop with it

private:
    Routine StartNextMission(int mission);
    void SetBoardShown(bool shown);

    std::optional<GameInfo> m_loadedGameInfo;
    Color m_color = Color::White();
    float m_transparency = 0.0f;
    int m_pendingStarts = 0;
};

}  // namespace quodra
