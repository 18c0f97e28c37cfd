// The scene and component runtime: owns every object, the loaded scenes, the clocks and
// the routines and its engine modules, and runs one frame per Tick. One Runtime is current
// at a time (the game has one; each test makes its own), reached through Runtime::Current().
//
// Order of a frame (Tick):
//   1. clocks advance (game time by delta x time scale, real time by delta)
//   2. systems of FramePhase::Input, then FramePhase::Physics
//   3. Start for components enabled since the last start phase
//   4. Update
//   5. routines waiting for the next frame, seconds or a condition
//   6. systems of FramePhase::LateUpdate, FramePhase::Tweens, FramePhase::Render
//   7. routines waiting for the end of the frame
//   8. deferred destruction (Destroy)
//   9. scene switch: a requested or allowed scene load activates, and what its Awake
//      steps destroyed goes at once
//
// Engine modules (Install<T>, Find<T>): at most one of each type. A module that works
// every frame adds its own steps (AddSystem with itself as owner); uninstalling it removes
// them at once and destroys it at the end of the frame (at once outside a frame). When the
// runtime goes, the scenes unload first, then the modules go, the last installed first.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/ModuleSlot.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoadOperation.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace quodra {

enum class FramePhase { Input, Physics, LateUpdate, Tweens, Render, Count };

// Time of the current frame. Seconds.
struct FrameClock {
    std::uint64_t frame = 0;          // frames ticked so far; the current frame's number
    double gameTime = 0.0;            // scaled by timeScale
    double realTime = 0.0;            // unscaled
    double deltaTime = 0.0;           // game seconds of this frame
    double unscaledDeltaTime = 0.0;   // real seconds of this frame
    double timeScale = 1.0;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime made last and still alive. Current() requires one.
    static Runtime& Current();
    static Runtime* CurrentOrNull();

    // --- frames and time ---
    void Tick(double realDeltaSeconds);
    const FrameClock& Clock() const { return m_clock; }
    void SetTimeScale(double scale) { m_clock.timeScale = scale < 0.0 ? 0.0 : scale; }
    bool InFrame() const { return m_inFrame; }

    int TargetFrameRate() const { return m_targetFrameRate; }  // -1: as fast as possible

    // --- idling: the host may sleep between frames while nothing changes ---
    // Called by whatever changes the screen by itself over time (a running tween, a live
    // particle, a playing animation, a load on its way) in each frame it does so: the next
    // frame is then wanted at once.
    void KeepAwake() { m_keepAwake = true; }
    // The same for what moves gently without end (a figure breathing on its card, a card's
    // idle bob): the next frame is wanted within seconds, not at once, so a screen where
    // nothing else moves is drawn at kAmbientRate.
    static constexpr double kAmbientRate = 30.0;  // frames a second
    void KeepAwakeWithin(double seconds) { m_awakeWithin = std::min(m_awakeWithin, seconds); }
    // Real seconds the host may wait before the next frame is needed: 0 when something
    // kept the runtime awake in the last frame (KeepAwakeWithin's seconds when only that was
    // asked), a routine waits for frames or a condition,
    // or a frame has work queued (a scene load, components to start, objects to destroy);
    // else the time to the soonest timed routine; infinity
    // when nothing waits. Updates of components do not count: the host's idle frames run them.
    double SecondsUntilNeeded() const;
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }
    // While the first screen is still being dressed, the host leaves what can wait (opening
    // the audio device, which may take a tenth of a second) until it is on the screen.
    bool FirstScreenPending() const { return m_firstScreenPending; }
    void SetFirstScreenPending(bool pending) { m_firstScreenPending = pending; }
    void RequestQuit() { m_quitRequested = true; }
    bool QuitRequested() const { return m_quitRequested; }

    // A per-frame step of an engine module (input, physics, tweens, drawing). A step
    // removed during its phase is not called again, not even later in that phase.
    using SystemId = std::uint64_t;
    SystemId AddSystem(FramePhase phase, std::function<void()> step, const void* owner = nullptr);
    void RemoveSystem(SystemId id);
    void RemoveSystemsOf(const void* owner);

    // --- engine modules ---
    // Null when none of this type is installed.
    template <class T>
    T* Find() const {
        return m_modules.Find<T>();
    }
    // Makes a module and installs it in place of one of its type installed before (which
    // is uninstalled first). T is built from (Runtime&, args...) when it takes a runtime,
    // else from (args...).
    template <class T, class... Args>
    T& Install(Args&&... args) {
        Uninstall<T>();
        if constexpr (std::is_constructible_v<T, Runtime&, Args&&...>)
            return m_modules.Put(std::make_unique<T>(*this, std::forward<Args>(args)...));
        else
            return m_modules.Put(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // The module of this type, installed first (with these arguments) when there is none.
    template <class T, class... Args>
    T& FindOrInstall(Args&&... args) {
        if (T* existing = Find<T>()) return *existing;
        return Install<T>(std::forward<Args>(args)...);
    }
    template <class T>
    void Uninstall() {
        T* module = Find<T>();
        if (!module) return;
        RemoveSystemsOf(module);
        RetireModule(m_modules.Take<T>());
    }

    // --- scenes ---
    // The first load of a registered scene in the process runs StartupHooks::Process()
    // before anything of that scene is built.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Builds the scene and makes it replace the current one: at once outside a frame,
    // at the frame's scene switch inside one. False (with an error line) if unknown.
    bool LoadScene(const std::string& name);
    // Null (with an error line) if no scene has that name.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    Scene* ActiveScene() const { return m_activeScene; }
    Scene& PersistentScene() { return *m_persistentScene; }
    std::vector<Scene*> LoadedScenes() const;
    // Moves a root object (with its children) to the scene that survives scene loads.
    void DontDestroyOnLoad(GameObject& object);

    // --- objects ---
    GameObject* CreateObject(std::string name, Transform* parent);
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(GameObject& object);
    void DestroyImmediate(Component& component);
    void SetParent(GameObject& child, Transform* parent, bool worldPositionStays);
    std::size_t ObjectCount() const { return m_objects.size(); }

    // First active and enabled component of type T in the loaded scenes, in creation order.
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : m_components)
            if (c && c->IsActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : m_components)
            if (c && c->IsActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    RoutineScheduler& Routines() { return m_routines; }

private:
    friend class Component;
    friend class GameObject;

    struct System {
        SystemId id;
        const void* owner;
        std::function<void()> step;
        bool removed = false;
    };

    struct PendingLoad {
        std::shared_ptr<SceneLoadOperation> operation;
        Scene* scene = nullptr;  // built and held, once built
    };

    void RunSystems(FramePhase phase);
    template <class Pred>
    void RemoveSystemsWhere(Pred matches);
    void RunStartPhase();
    void RunUpdatePhase();
    void RunDeferredDestruction();
    void RunSceneSwitch();
    void BuildHeldScene(PendingLoad& load);
    void ActivateScene(PendingLoad& load);
    void UnloadScene(Scene& scene);
    void FlushGraveyard();
    void RetireModule(std::shared_ptr<void> module);

    void RegisterComponent(Component& component);
    void SyncObject(GameObject& object);
    void SyncComponent(Component& component);
    bool ShouldRun(const Component& component) const;
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void RetireTree(GameObject& root);
    void Retire(Component& component);
    void Retire(GameObject& object);
    void DetachFromParentOrScene(GameObject& object);
    void SetSceneOfSubtree(GameObject& object, Scene& scene);
    Scene& SceneForNewRoots();

    FrameClock m_clock;
    RoutineScheduler::Clock m_routineClock;
    RoutineScheduler m_routines{m_routineClock};
    int m_targetFrameRate = -1;
    bool m_firstScreenPending = false;
    bool m_quitRequested = false;
    bool m_inFrame = false;
    bool m_keepAwake = true;  // the first frame is always wanted
    double m_awakeWithin = std::numeric_limits<double>::infinity();  // KeepAwakeWithin, this frame

    std::array<std::vector<std::shared_ptr<System>>, static_cast<std::size_t>(FramePhase::Count)> m_systems;
    SystemId m_lastSystemId = 0;
    ModuleSlot m_modules;
    std::vector<std::shared_ptr<void>> m_deadModules;  // uninstalled during this frame

    std::map<std::string, SceneBuilder> m_builders;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_activeScene = nullptr;
    Scene* m_persistentScene = nullptr;
    Scene* m_buildingScene = nullptr;
    std::vector<PendingLoad> m_pendingLoads;

    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Component*> m_components;  // all components, creation order; null = retired
    std::vector<Component*> m_pendingStart;
    std::vector<Ref<GameObject>> m_destroyObjects;
    std::vector<Ref<Component>> m_destroyComponents;
    std::vector<std::unique_ptr<GameObject>> m_deadObjects;
    std::vector<std::unique_ptr<Component>> m_deadComponents;
};

// Shorthands on the current runtime.
inline void Destroy(GameObject* object) { if (IsAlive(object)) Runtime::Current().Destroy(*object); }
inline void Destroy(Component* component) { if (IsAlive(component)) Runtime::Current().Destroy(*component); }
inline void DestroyImmediate(GameObject* object) {
    if (IsAlive(object)) Runtime::Current().DestroyImmediate(*object);
}
inline void DestroyImmediate(Component* component) {
    if (IsAlive(component)) Runtime::Current().DestroyImmediate(*component);
}
inline void DontDestroyOnLoad(GameObject* object) {
    if (IsAlive(object)) Runtime::Current().DontDestroyOnLoad(*object);
}
template <class T>
T* FindObjectOfType() {
    Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? runtime->FindObjectOfType<T>() : nullptr;
}

}  // namespace quodra
