// A player that goes through the screens by itself, through the real input path, as a
// child would (--autoplay): on the home screen it opens the centred world (waiting while
// the downloadable worlds come down, passing over a download card that has failed), on
// the level grid it picks the first picture not yet finished (or the first one), and
// once a level has ended it takes the next-level button, on into the next world after a
// world's last picture. The level itself is played by the stage's AutoPlayer.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/Vector.h"

#include <string>

namespace quodra {

class GameObject;
class InputSystem;

class ScreenPlayer : public Component {
public:
    float m_pause = 0.6f;            // real seconds between two of its taps
    float m_levelEndPause = 2.5f;    // real seconds it watches the finale before going on

    int WorldsOpened() const { return m_worldsOpened; }
    int LevelsStarted() const { return m_levelsStarted; }
    int NextLevels() const { return m_nextLevels; }

protected:
    void Start() override;

private:
    Routine Play();
    Routine Tap(InputSystem& input, Vector2 at);
    bool OnHome(InputSystem& input, Routine& step);
    bool OnLevelGrid(InputSystem& input, Routine& step);
    bool OnGame(InputSystem& input, Routine& step);
    static bool Settled(const std::string& viewId);
    static Vector2 ScreenOf(const GameObject& element);

    int m_worldsOpened = 0;
    int m_levelsStarted = 0;
    int m_nextLevels = 0;
    double m_levelEndSeen = -1.0;  // real time the end-of-level buttons were first seen
};

}  // namespace quodra
