/*
 * Sequences a level's three missions and records the level once the last one ends. Setup stores
 * the level, clears the stage and starts mission one; each NextMission call then schedules its
 * successor through StartNextMission, which waits before starting it. FinishedMission closes the
 * chain by saving progress and telling listeners. Starts are routines, so Reset and disabling the
 * component both cancel one that is still waiting.
 */
#include "gameplay/Missions.h"

#include "analytics/AttributionManager.h"
#include "content/Level.h"
#include "content/World.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "storage/Player.h"

#include <string>

namespace quodra {

void Missions::Setup(const GameInfo& game) {
    m_loadedGameInfo = game;
    GetTransform().SetPosition(kStagePosition);
    m_color = game.World()->TintColor();
    m_transparency = game.WorldContent().Transparency();
    if (m_background) m_background->SetSprite(game.WorldContent().EnvironmentBackground());
    // Reset has to precede StartLevel, since it stops all routines and would cancel the new
    // level's first start.
    Reset();
    StartLevel();
}

void Missions::StartLevel() {
    if (!m_loadedGameInfo) {
        Log::Warning("[Missions] StartLevel without a level; nothing starts");
        return;
    }
    OnStartLevel.Raise();
    if (IsActiveAndEnabled()) StartRoutine(StartNextMission(1));
}

// Takes the number of the mission that has just ended: 1 schedules mission two, 2 schedules
// mission three.
void Missions::NextMission(int currentMission) {
    if (IsActiveAndEnabled()) StartRoutine(StartNextMission(currentMission + 1));
}

Routine Missions::StartNextMission(int mission) {
    ++m_pendingStarts;
    // A wait of 0 still waits for the next frame: a mission never starts inside the call
    // that raised the previous one's end.
    co_await WaitSeconds(m_timeBeforeNextMission);
    --m_pendingStarts;
    if (!m_loadedGameInfo) co_return;
    // The mission receives a local copy, so its reference stays valid even if the stored level is
    // replaced during the call.
    const GameInfo game = *m_loadedGameInfo;
    switch (mission) {
        case 3:
            SetBoardShown(true);
            if (m_missionThree) m_missionThree->StartMission(game);
            break;
        case 2:
            if (m_missionTwo) {
                m_missionTwo->StartMission(game);
            } else {
                Log::Warning("[Missions] No mission two on the stage");
            }
            break;
        case 1:
            // Mission one hides the board, then shares the default start. Any number other than 2
            // or 3 also starts mission one, but leaves the board as it is.
            SetBoardShown(false);
            [[fallthrough]];
        default:
            if (m_missionOne) m_missionOne->Setup(game.LevelContentAsset()->Asset(), m_color, m_transparency);
            break;
    }
}

void Missions::FinishedMission() {
    if (!m_loadedGameInfo) {
        Log::Warning("[Missions] FinishedMission without a level; nothing recorded");
        return;
    }
    // The IDs are copied because a listener of OnEndMission may set up another level, and the
    // tracking call after it must still name this one.
    const std::string worldID = m_loadedGameInfo->World()->ID();
    const std::string levelID = m_loadedGameInfo->Level()->ID();
    // Progress is saved before the event, so listeners already find the level complete.
    Player::MarkLevelAsComplete(worldID, levelID);
    if (!Player::FinishedOnBoarding()) Player::MarkOnBoardingFinished();
    SetBoardShown(false);
    OnEndMission.Raise();
    AttributionManager::TrackEvent_Level_Complete(kGameplay, worldID, levelID);
}

void Missions::Reset() {
    // The pending start belongs to the level being left.
    StopAllRoutines();
    // A stopped routine never reaches its own decrement, so the count is cleared by hand.
    m_pendingStarts = 0;
    if (m_missionOne) m_missionOne->Reset();
    if (m_missionTwo) m_missionTwo->Reset();
    if (m_missionThree) m_missionThree->Reset();
}

// Disabling ends the waiting routines without their decrement, so the count would otherwise stay
// too high.
void Missions::OnDisable() { m_pendingStarts = 0; }

void Missions::MoveBack() { GetTransform().SetPosition(kBackPosition); }

void Missions::SetBoardShown(bool shown) {
    if (m_puzzleCreator) m_puzzleCreator->SetActive(shown);
}

}  // namespace quodra
