/*
 * Plays the level of one GameInfo and gives its content back when the player moves on. Open hands
 * the level to missionManager; from there the player restarts it, goes to the next one or returns
 * to the grid. m_loadedGameInfo says which contents are in use, so they are released through it
 * before it is replaced or reset. Music changes by fading one shared group volume down and up
 * again, and a close with music on is completed only at the end of that fade.
 */
#include "screens/GameView.h"

#include "content/DataProvider.h"
#include "content/GameInfo.h"
#include "content/World.h"
#include "frame/UIManager.h"
#include "gameplay/Missions.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "services/HapticManager.h"
#include "services/SoundManager.h"
#include "startup/Broadcaster.h"
#include "storage/Player.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quodra {
namespace {

// Equal within the engine's float tolerance: a millionth of the larger value, or a few of
// the smallest positive float near zero.
bool Approximately(float a, float b) {
    // Against 0 the relative part is no help: 0.01 is not below 1e-6 * 0.01, so only a value that
    // is practically 0 matches. Against 1 the tolerance is about a millionth.
    const float scale = std::max(std::abs(a), std::abs(b));
    return std::abs(a - b) < std::max(1e-6f * scale, 8.0f * std::numeric_limits<float>::denorm_min());
}

float FrameSeconds() { return static_cast<float>(Runtime::Current().Clock().deltaTime); }

void OpenView(const std::string& id, std::any parameters = {}) {
    if (UIManager* views = UIManager::Instance()) views->OpenView(id, std::move(parameters));
}

}  // namespace

void GameView::Start() { ToggleButtons(false); }

void GameView::Open(std::any parameters) {
    // Passed without a move, because the parameters are read again below.
    BaseView::Open(parameters);
    m_closing = false;
    m_nextLevelPending = false;
    if (missionManager) missionManager->Reset();
    std::shared_ptr<const GameInfo> game;
    // any_cast matches the exact type only: a shared_ptr to a non-const GameInfo fits neither
    // branch and ends in the error below.
    if (const auto* shared = std::any_cast<std::shared_ptr<const GameInfo>>(&parameters))
        game = *shared;
    else if (const auto* plain = std::any_cast<GameInfo>(&parameters))
        game = std::make_shared<const GameInfo>(*plain);
    // Also reached when the caller passes a null shared_ptr.
    if (!game) {
        Log::Error("[Game] Require a valid GameInfo.");
        OpenView("menu");
        return;
    }
    m_loadedGameInfo = game;
    if (missionManager) missionManager->Setup(*game);
    OpenAnimated(nullptr);
}

void GameView::OpenComplete() {
    BaseView::OpenComplete();
    if (Settings::Music()) StartFade(kHomeMusic, kGameMusic, false);
}

// Releases the level content but not the world's. With music on, the base completion is left to
// the fade, which calls BaseView::CloseComplete by its qualified name and so does not come back
// into this override. The game info can be reset at once, since the fade only works with sound
// names.
void GameView::CloseComplete() {
    if (m_loadedGameInfo) UnloadLevelContent(*m_loadedGameInfo);
    if (Settings::Music())
        StartFade(kGameMusic, kHomeMusic, true);  // the close completes when the home music is back
    else
        BaseView::CloseComplete();
    if (missionManager) missionManager->Reset();
    m_loadedGameInfo.reset();
}

void GameView::ToggleButtons(bool display) {
    // The return button ignores display: it depends on the finished onboarding alone.
    if (returnButton) returnButton->SetActive(Player::FinishedOnBoarding());
    if (resetButton) resetButton->SetActive(display);
    if (nextLevelButton) nextLevelButton->SetActive(display);
}

void GameView::LevelIsStarting() { ToggleButtons(false); }

void GameView::LevelIsOver() { ToggleButtons(true); }

void GameView::PressFeedback() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound("fx_click");
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticSelection();
}

void GameView::OnReturnButtonClicked() {
    if (Busy()) return;
    PressFeedback();
    std::shared_ptr<const World> world;
    std::shared_ptr<const RuntimeAsset<WorldContent>> worldContent;
    // Copied before the close begins, because CloseComplete resets m_loadedGameInfo; the
    // callback's shared pointers keep both objects alive. Without a loaded game the grid gets two
    // nulls.
    if (m_loadedGameInfo) {
        world = m_loadedGameInfo->World();
        worldContent = m_loadedGameInfo->WorldContentAsset();
    }
    m_closing = true;
    // The level grid takes the world's content over: it is not given back here.
    CloseAnimated([world, worldContent] { OpenView("levelSelection", std::make_pair(world, worldContent)); });
}

void GameView::OnResetLevelButtonClicked() {
    if (Busy() || !missionManager) return;
    PressFeedback();
    // The level is started again without another Setup, so the one already loaded is replayed.
    missionManager->Reset();
    missionManager->StartLevel();
}

void GameView::OnNextLevelButtonClicked() {
    if (Busy() || !m_loadedGameInfo) return;
    PressFeedback();
    DataProvider* provider = DataProvider::Instance();
    if (!provider) {
        Log::Error("[Game] No content provider: there is no next level");
        return;
    }
    Broadcaster::RequestToggleLoader(true);
    m_nextLevelPending = true;
    // The answer may come after this view is gone. The loader is therefore switched off before the
    // Ref is tested, or it would stay on the screen.
    Ref<GameView> self(this);
    provider->GetNextLevel(m_loadedGameInfo, [self](std::shared_ptr<const GameInfo> next, std::exception_ptr) {
        Broadcaster::RequestToggleLoader(false);
        if (!self) return;
        self->m_nextLevelPending = false;
        // Only next decides: a null one leads home, whatever exception came with it.
        if (next) {
            self->GoToNextLevel(next);
            return;
        }
        // Nothing follows: both contents go back before the home screen opens.
        if (self->m_loadedGameInfo) {
            self->UnloadLevelContent(*self->m_loadedGameInfo);
            self->UnloadWorldContent(*self->m_loadedGameInfo);
        }
        self->m_loadedGameInfo.reset();
        OpenView("menu");
    });
}

// current refers to the object held by m_loadedGameInfo, so both releases have to come before that
// pointer is replaced.
void GameView::GoToNextLevel(const std::shared_ptr<const GameInfo>& next) {
    const GameInfo& current = *m_loadedGameInfo;
    // A world of one level wraps to itself: its contents are the ones in play.
    if (next->LevelContentAsset()->AssetReference().AssetGUID() !=
        current.LevelContentAsset()->AssetReference().AssetGUID())
        UnloadLevelContent(current);
    // The next level of the same world shares its World pointer, so only the level content is
    // released. For another World object the content is released only if its GUID differs as well.
    if (next->World() != current.World() && next->WorldContentAsset()->AssetReference().AssetGUID() !=
                                                current.WorldContentAsset()->AssetReference().AssetGUID())
        UnloadWorldContent(current);
    m_loadedGameInfo = next;
    if (missionManager) missionManager->Setup(*next);
}

void GameView::UnloadLevelContent(const GameInfo& game) {
    if (DataProvider* provider = DataProvider::Instance())
        provider->ReleaseAsset(game.LevelContentAsset()->AssetReference());
}

void GameView::UnloadWorldContent(const GameInfo& game) {
    if (DataProvider* provider = DataProvider::Instance())
        provider->ReleaseAsset(game.WorldContentAsset()->AssetReference());
}

// One fade at a time: two would pull the same group volume in opposite directions. The names are
// taken by value because the coroutines use them over many frames, long after the caller has
// returned.
void GameView::StartFade(std::string from, std::string to, bool closeIt) {
    if (m_fading) StopRoutine(m_fade);
    // Set before the start, so that a routine that finishes at once can still clear it.
    m_fading = true;
    m_fade = StartRoutine(FadeOutMusic(std::move(from), std::move(to), closeIt));
}

Routine GameView::FadeOutMusic(std::string musicOne, std::string musicTwo, bool closeIt) {
    while (true) {
        SoundManager* sound = SoundManager::Instance();
        if (!sound) break;
        const float volume = sound->GetGroupVolume(kMusicGroup);
        // At silence the old track stops and FadeInMusic takes over, including the flag and the
        // close; co_return skips the lines after the loop, so the close is not completed twice.
        if (Approximately(volume, 0.0f)) {
            sound->StopSound(musicOne);
            co_await FadeInMusic(std::move(musicTwo), closeIt);
            co_return;
        }
        // The step follows the frame time, so the fade lasts equally long at any frame rate.
        // Clamping at 0 gives the exact value that the test above waits for.
        sound->SetGroupVolume(kMusicGroup, std::max(0.0f, volume - kFadeSpeed * FrameSeconds()));
        co_await NextFrame();
    }
    // Reached only when there is no sound manager: a pending close is still completed.
    m_fading = false;
    if (closeIt) BaseView::CloseComplete();
}

Routine GameView::FadeInMusic(std::string musicTwo, bool closeIt) {
    // The new track starts while the group is silent and becomes audible as the loop raises the
    // volume.
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySound(musicTwo, musicTwo == kHomeMusic ? kHomeMusicVolume : 1.0f, 1.0f);
    while (true) {
        SoundManager* sound = SoundManager::Instance();
        const float volume = sound ? sound->GetGroupVolume(kMusicGroup) : 1.0f;
        // A missing sound manager ends the loop like a finished fade, so the close below is not
        // held up.
        if (!sound || Approximately(volume, 1.0f)) break;
        sound->SetGroupVolume(kMusicGroup, std::min(1.0f, volume + kFadeSpeed * FrameSeconds()));
        co_await NextFrame();
    }
    m_fading = false;
    if (closeIt) BaseView::CloseComplete();
}

}  // namespace quodra
