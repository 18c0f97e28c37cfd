// Mission three of a level, the jigsaw: shows the coloured picture darkened on the board
// as a guide and lets the board build and scatter the pieces. When the board reports every
// piece placed it plays the finale (sparks, then the picture's full-colour shake, or the
// level's own skeletal end animation in front of the world's environment animation) and
// raises m_endMissionEvent; from then on a tap outside the screen's buttons plays it again.
//
// The scene binds the board's end event to IsFinished and m_endMissionEvent to the
// sequencer's FinishedMission. Reset stops everything the mission started: the end
// routine, the background's reaction, the picture's shake and the board's pieces.
#pragma once

#include "content/GameInfo.h"
#include "gameplay/IMission.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"

#include <memory>
#include <optional>
#include <string>

namespace quodra {

class AnimationTemplate;
class GameObject;
class PuzzleCreator;
class SkeletonAnimation;
class SpriteRenderer;

class MissionThree : public IMission {
public:
    static constexpr Color kGuideColor{0.23f, 0.23f, 0.23f, 0.9f};
    static constexpr const char* kSparks = "Sparks_Explosion";
    static constexpr const char* kIdle = "Idle";
    static constexpr float kEndPause = 1.0f;  // game seconds between the last piece and the finale
    static constexpr double kSparksSeconds = 1.7;  // a burst's longest life
    // Drawn over the board's placed (8) and loose (9) pieces, the environment behind the figure.
    static constexpr int kBackgroundSortingOrder = 10;
    static constexpr int kForegroundSortingOrder = 11;

    // --- configuration ---
    Ref<SpriteRenderer> m_imageBack;  // the picture on the board
    // The dot-to-dot's outline, which rims the picture: it goes with the picture when the
    // finale's figure takes the picture's place (may stay empty).
    Ref<SpriteRenderer> m_pictureOutline;
    Ref<PuzzleCreator> m_puzzleCreator;
    Event<> m_endMissionEvent;

    // Shows the darkened guide and builds the board; starts loading the finale's animations.
    void Setup(const GameInfo& game);
    void StartMission(const GameInfo& game) override { Setup(game); }
    // Every piece is placed (bound to the board's end event): the finale follows in 1 s.
    void IsFinished();
    void Reset() override;

    // The finale's skeletons when they are at hand (Setup loads the level's and the world's
    // own in the background); either may be null.
    void UseAnimations(std::shared_ptr<const AnimationTemplate> endAnimation,
                       std::shared_ptr<const AnimationTemplate> environmentAnimation);

    // The two forms of the finale; PlayFinale picks the level's.
    void PlayBackgroundEndAnimation();
    void PlaySkeletonEndAnimation();
    void PlayFinale();

    // --- state ---
    bool IsOver() const { return m_isOver; }
    bool IsPlaying() const { return m_isPlaying; }  // the picture's finale shake runs
    GameObject* Foreground() const { return m_animationForeground.Get(); }
    GameObject* Background() const { return m_animationBackground.Get(); }
    const std::optional<GameInfo>& LoadedGameInfo() const { return m_loadedGameInfo; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    Routine EndRoutine();
    Routine OnClickBackgroundAnimation();
    void Sparks();
    void LoadAnimations(const GameInfo& game);
    void LoadAnimation(const std::string& guid, std::shared_ptr<const AnimationTemplate> MissionThree::*slot);
    void ReleaseAnimations();
    void StopShake();
    GameObject* MakeInstance(const std::shared_ptr<const AnimationTemplate>& skeleton, bool environment);

    Ref<GameObject> m_animationForeground;
    Ref<GameObject> m_animationBackground;
    std::optional<GameInfo> m_loadedGameInfo;
    bool m_isOver = false;
    bool m_isPlaying = false;
    double m_sparksUntil = -1.0;  // game time the last burst of sparks has died by
    Tween m_shake;
    RoutineId m_endRoutine{};
    RoutineId m_reaction{};
    // The finale's skeletons, loaded while the child plays; held until Reset.
    std::shared_ptr<const AnimationTemplate> m_endAnimation;
    std::shared_ptr<const AnimationTemplate> m_environmentAnimation;
    std::vector<std::string> m_heldAnimations;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quodra
