// Runs the startup scene: dresses the splash from today's seasonal theme, then, with the
// splash on the screen, starts three things side by side: the service stack (launch
// tracking, stored settings, attribution, analytics), the content provider, and, once the
// provider has finished, the background load of the main scene. The main scene takes over
// when the stack is ready and it has been loading for the minimum time (4 s of real time).
//
// Flags: _initStackReady (the stack is ready), _sceneLoadReady (the scene has loaded for
// the minimum time); LoadingCompleted allows the activation once both are set, so the later
// of the two completions switches the scene.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "startup/SeasonLook.h"

#include <functional>
#include <memory>
#include <string>

namespace quodra {

class GameObject;
class RawImage;
class RectTransform;
class SceneLoadOperation;

class StartupSceneController : public Component {
public:
    // Configuration: the splash canvas and its background, and the places the theme's
    // pieces take under the canvas (each inactive until its piece has loaded).
    Ref<RectTransform> m_canvas;
    Ref<RawImage> m_background;
    Ref<GameObject> m_mascot;   // gets the mascot's animation, UI-drawn
    Ref<GameObject> m_logo;     // a RawImage
    Ref<GameObject> m_scenery;  // a RawImage; stays hidden for a theme without scenery
    // The game's name in the logo's place: shown from the first frame, while the theme's
    // pictures decode, and kept when the theme has no logo that loads.
    Ref<GameObject> m_fallbackTitle;
    // The services the stack starts (save manager, sound, haptics, and the content
    // provider when it lives with them). They wake after the first frame; the stack waits
    // for them, so that the save manager's version check has run before the launch is
    // recorded, and the provider's start waits for it when it is not awake elsewhere.
    Ref<GameObject> m_services;
    std::string m_mainScene = "Main";
    double m_minimumLoadSeconds = 4.0;  // real time

    bool InitStackReady() const { return _initStackReady; }
    bool SceneLoadReady() const { return _sceneLoadReady; }
    bool SplashShown() const { return m_splashShown; }
    const std::shared_ptr<SceneLoadOperation>& SceneLoad() const { return _sceneLoadOP; }

    // Allows the main scene's activation once both flags are set; otherwise does nothing.
    void LoadingCompleted();
    // The content provider's completion: starts the main scene's load, once however often
    // the provider reports.
    void ContentProviderReady();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Routine ShowSplashThenStart();
    void DressSplash(const SeasonLook::Pictures& pictures);
    void PlayMascot(const std::shared_ptr<const AnimationTemplate>& mascot);
    void StartContentProvider();
    Routine InitStack(std::function<void()> completion);
    Routine LoadMainScene(std::function<void()> completion);

    bool _initStackReady = false;
    bool _sceneLoadReady = false;
    std::shared_ptr<SceneLoadOperation> _sceneLoadOP;
    bool m_sceneLoadStarted = false;
    bool m_splashShown = false;
    std::unique_ptr<SeasonLook> m_look;
};

}  // namespace quodra
