// Runs the main scene: keeps the screen awake, plays with one finger at a time, opens the
// home view ("menu"), or the game view on the level a StartLevelRequest names, and puts
// today's seasonal background behind it (behind the home screens only: the game stage has
// the world's own backdrop). While it is active it
// owns the loading spinner that the screens ask for through the Broadcaster.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "startup/SeasonLook.h"

#include <memory>

#include <vector>

namespace quodra {

class GameObject;
class RawImage;
class Spinner;
struct StartLevelRequest;

class MainSceneController : public Component {
public:
    // Configuration.
    Ref<Spinner> m_loader;
    Ref<RawImage> m_background;
    Ref<GameObject> m_sceneryLayer;  // the world scenery of the home screen and level grid
    // Pictures that cover the whole screen when they show an opaque picture (the world
    // scenery, the world picture behind the home screen's strip): the seasonal background
    // under them is not drawn.
    std::vector<Ref<RawImage>> m_coveringPictures;

    // Shows (true) or hides (false) the spinner.
    void ToggleLoader(bool display);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ShowSeasonalBackground();
    void PlayLevel(const StartLevelRequest& request);

    std::unique_ptr<SeasonLook> m_look;
};

}  // namespace quodra
