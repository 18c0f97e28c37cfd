// The game screen (view "game"): opened with the level to play, it hands the level to the
// mission sequencer, cross-fades the music from the home theme to the game theme and back,
// and offers three buttons: back to the level grid, play the picture again, and on to the
// next picture. It gives the level's and the world's contents back to the data provider
// when it leaves them.
//
// Leaving never lets work run on: one music fade at a time (a new one stops the old one),
// taps are ignored while the screen closes or a next level loads, and a content is given
// back only when the level that follows does not use it.
#pragma once

#include "frame/BaseView.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <any>
#include <memory>
#include <string>

namespace quodra {

class GameInfo;
class GameObject;
class Missions;

class GameView : public BaseView {
public:
    static constexpr const char* kViewId = "game";
    static constexpr const char* kMusicGroup = "Music";
    static constexpr const char* kHomeMusic = "music_home";
    static constexpr const char* kGameMusic = "music_game";
    static constexpr float kHomeMusicVolume = 0.5f;  // the home screen's own factor
    static constexpr float kFadeSpeed = 2.0f;        // group volume per second

    // Configuration: the three buttons (their clicks bound to the handlers below) and the
    // game stage's sequencer.
    Ref<GameObject> returnButton;
    Ref<GameObject> resetButton;
    Ref<GameObject> nextLevelButton;
    Ref<Missions> missionManager;

    // Opens on the level given as a GameInfo (or a shared pointer to one); anything else
    // logs "[Game] Require a valid GameInfo." and opens "menu".
    void Open(std::any parameters) override;

    void OnReturnButtonClicked();
    void OnResetLevelButtonClicked();
    void OnNextLevelButtonClicked();
    // The sequencer's start and end of a level.
    void LevelIsStarting();
    void LevelIsOver();
    // The return button shows once onboarding is finished; the other two when display.
    void ToggleButtons(bool display);

    const std::shared_ptr<const GameInfo>& LoadedGameInfo() const { return m_loadedGameInfo; }
    bool IsFadingMusic() const { return m_fading; }

protected:
    void Start() override;
    void OpenComplete() override;
    void CloseComplete() override;

private:
    bool Busy() const { return m_closing || m_nextLevelPending; }
    void PressFeedback();
    void StartFade(std::string from, std::string to, bool closeIt);
    Routine FadeOutMusic(std::string musicOne, std::string musicTwo, bool closeIt);
    Routine FadeInMusic(std::string musicTwo, bool closeIt);
    void UnloadLevelContent(const GameInfo& game);
    void UnloadWorldContent(const GameInfo& game);
    void GoToNextLevel(const std::shared_ptr<const GameInfo>& next);

    std::shared_ptr<const GameInfo> m_loadedGameInfo;
    RoutineId m_fade{};
    bool m_fading = false;
    bool m_closing = false;
    bool m_nextLevelPending = false;
};

}  // namespace quodra
