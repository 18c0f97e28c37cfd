/*
 * Runs frames and keeps every object, component and scene in step with them. Tick calls the phases
 * in a fixed order, and hooks run by one phase leave work in queues (starts, destructions, loads)
 * that a later phase or Tick drains. SyncObject and SyncComponent compare the state flags with the
 * hooks already run and call those that are due, so creation, reparenting, scene activation and
 * destruction all go through them. Destruction first unlinks an object or component and parks it;
 * FlushGraveyard frees it later, so raw pointers held by running loops stay valid until then.
 */
#include "platform/core/Runtime.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/core/Log.h"
#include "platform/core/StartupHooks.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace quodra {
namespace {

// Set by the constructor and again by each Tick, so a runtime that ticks becomes the current one.
Runtime* g_current = nullptr;

// Preorder: a parent comes before its descendants. DestroyObjectNow relies on this, walking
// forward for parent first and backward for children first.
void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.GetTransform().Children()) CollectSubtree(child->GetGameObject(), out);
}

std::vector<GameObject*> Subtree(GameObject& object) {
    std::vector<GameObject*> out;
    CollectSubtree(object, out);
    return out;
}

// A copy, because hooks may add components and Retire erases from the object's own list while a
// caller is still looping. Callers that run hooks must recheck what they take from it.
std::vector<Component*> ComponentsOf(const GameObject& object) {
    std::vector<Component*> out;
    out.reserve(object.Components().size());
    for (const auto& c : object.Components()) out.push_back(c.get());
    return out;
}

}  // namespace

Runtime::Runtime() {
    // The persistent scene stays first in m_scenes, so the destructor unloads it before the
    // others.
    auto persistent = std::make_unique<Scene>("DontDestroyOnLoad", SceneState::Loaded, true);
    m_persistentScene = persistent.get();
    m_scenes.push_back(std::move(persistent));
    auto initial = std::make_unique<Scene>("Untitled", SceneState::Loaded);
    m_activeScene = initial.get();
    m_scenes.push_back(std::move(initial));
    g_current = this;
}

Runtime::~Runtime() {
    // Scenes unload as on quit: every component gets OnDisable and OnDestroy.
    for (std::size_t i = 0; i < m_scenes.size(); ++i) UnloadScene(*m_scenes[i]);
    // Unloading stops only routines that have an owner; those started without one end here.
    m_routines.StopAll();
    // Dead components and objects are freed before the modules, so their destructors still run
    // while the modules exist.
    FlushGraveyard();
    // The modules go while the runtime they may still call (to remove their steps, to
    // find the modules they were built on) is whole.
    for (auto& systems : m_systems) systems.clear();
    m_modules.Clear();
    m_deadModules.clear();
    // A runtime made later may be current by now and must stay so. With A made before B,
    // destroying A leaves B current, while destroying B leaves none until A ticks again.
    if (g_current == this) g_current = nullptr;
}

Runtime& Runtime::Current() {
    // The check vanishes in builds with NDEBUG, so callers that may run without a runtime need
    // CurrentOrNull.
    assert(g_current && "no Runtime exists");
    return *g_current;
}

Runtime* Runtime::CurrentOrNull() { return g_current; }

// ---------------------------------------------------------------- frames

void Runtime::Tick(double realDeltaSeconds) {
    g_current = this;
    // While this is set, LoadScene only queues its load and RetireModule delays the module's
    // destruction.
    m_inFrame = true;
    // Wake requests count for one frame only: whatever still moves must ask again during this
    // Tick, and SecondsUntilNeeded reads the result afterwards.
    m_keepAwake = false;
    m_awakeWithin = std::numeric_limits<double>::infinity();
    realDeltaSeconds = std::max(0.0, realDeltaSeconds);
    m_clock.frame += 1;
    m_clock.unscaledDeltaTime = realDeltaSeconds;
    // At a time scale of 0.5, a real delta of 0.02 s gives 0.01 s of game time. The scale is read
    // here, so a change made later in the frame acts from the next Tick.
    m_clock.deltaTime = realDeltaSeconds * m_clock.timeScale;
    m_clock.realTime += realDeltaSeconds;
    m_clock.gameTime += m_clock.deltaTime;
    // The scheduler holds a reference to this copy, so it must be current before any phase can
    // start or resume a routine.
    m_routineClock = {m_clock.frame, m_clock.gameTime, m_clock.realTime};

    RunSystems(FramePhase::Input);
    RunSystems(FramePhase::Physics);
    // Starts come before updates because RunUpdatePhase skips components that have not started.
    RunStartPhase();
    RunUpdatePhase();
    m_routines.ResumeFrameWaits();
    RunSystems(FramePhase::LateUpdate);
    RunSystems(FramePhase::Tweens);
    RunSystems(FramePhase::Render);
    m_routines.ResumeEndOfFrameWaits();
    RunDeferredDestruction();
    RunSceneSwitch();
    // A newly activated scene's Awake may have destroyed objects (duplicate services):
    // they must not live on into the next frame's Start and Update.
    RunDeferredDestruction();

    // Retire only nulls a component's slot, since a phase may be walking the list by index. The
    // gaps close here, after the phases, and the indices are renumbered because Retire finds a
    // slot by them: in [A, null, B], B moves from 2 to 1.
    std::erase(m_components, nullptr);
    for (std::size_t i = 0; i < m_components.size(); ++i) m_components[i]->m_registryIndex = i;
    FlushGraveyard();
    m_inFrame = false;
}

double Runtime::SecondsUntilNeeded() const {
    // A frame also has work waiting: components to start, objects to destroy, a scene.
    if (m_keepAwake || !m_pendingLoads.empty() || !m_pendingStart.empty() || !m_destroyObjects.empty() ||
        !m_destroyComponents.empty())
        return 0.0;
    const RoutineScheduler::Outlook outlook = m_routines.Look();
    if (outlook.everyFrame) return 0.0;
    // Both values are real seconds, while game seconds must be divided by the time scale first. A
    // game wait due in 1 s at scale 0.5 needs 2 real seconds, so it wins over a real wait of 3 s.
    double seconds = std::min(outlook.realSeconds, m_awakeWithin);
    // Game time stands still at a time scale of 0: such waits never come by waiting.
    if (m_clock.timeScale > 0.0) seconds = std::min(seconds, outlook.gameSeconds / m_clock.timeScale);
    return seconds;
}

Runtime::SystemId Runtime::AddSystem(FramePhase phase, std::function<void()> step, const void* owner) {
    // The counter is raised before use, so the first id is 1 and 0 never names a system. Within a
    // phase, steps run in the order they were added.
    auto system = std::make_shared<System>(System{++m_lastSystemId, owner, std::move(step)});
    m_systems[static_cast<std::size_t>(phase)].push_back(std::move(system));
    return m_lastSystemId;
}

template <class Pred>
void Runtime::RemoveSystemsWhere(Pred matches) {
    for (auto& systems : m_systems)
        std::erase_if(systems, [&matches](const std::shared_ptr<System>& s) {
            if (!matches(*s)) return false;
            // Setting the flag inside the predicate reaches the snapshot too, because both lists
            // share the same System.
            s->removed = true;  // a running phase holds a snapshot
            return true;
        });
}

void Runtime::RemoveSystem(SystemId id) {
    RemoveSystemsWhere([id](const System& s) { return s.id == id; });
}

void Runtime::RemoveSystemsOf(const void* owner) {
    // Systems added without an owner store null, so a null argument would otherwise remove all of
    // them.
    if (owner) RemoveSystemsWhere([owner](const System& s) { return s.owner == owner; });
}

// A step added during its own phase first runs the next time that phase does. The snapshot's
// shared ownership also keeps a step's function alive when the step removes itself.
void Runtime::RunSystems(FramePhase phase) {
    // A snapshot: a step may add or remove systems; the removed ones are skipped.
    const std::vector<std::shared_ptr<System>> systems = m_systems[static_cast<std::size_t>(phase)];
    for (const std::shared_ptr<System>& system : systems)
        if (!system->removed) system->step();
}

// A shared_ptr<void> keeps the deleter of the type it was made from, so the module's real
// destructor runs.
void Runtime::RetireModule(std::shared_ptr<void> module) {
    // Its own step may be what uninstalled it: it dies once the frame is over.
    if (m_inFrame)
        m_deadModules.push_back(std::move(module));
    else
        module.reset();
}

void Runtime::RunStartPhase() {
    while (!m_pendingStart.empty()) {
        std::vector<Component*> batch;
        // Starting may enable further components, which land in the emptied queue and are started
        // by the next round of the outer loop, still in this phase.
        batch.swap(m_pendingStart);
        for (Component* c : batch) {
            // Retire removes a component from m_pendingStart but not from this batch, so one
            // destroyed by an earlier Start is skipped here.
            if (!c->IsAlive()) continue;
            // Cleared before the checks below, or a component disabled now could not be queued
            // again by SyncComponent.
            c->m_startQueued = false;
            if (c->m_started) continue;
            if (!c->m_hooked) continue;  // queued again when it is next enabled
            // Set before the call, so that a component switched off and on inside its own Start is
            // not queued a second time.
            c->m_started = true;
            c->Start();
        }
    }
}

void Runtime::RunUpdatePhase() {
    // Components added during the updates wait for their Start in the next frame.
    const std::size_t count = m_components.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Read by index each time, because an Update may add components and make the vector
        // reallocate, or retire one and leave null in its slot.
        Component* c = m_components[i];
        if (c && c->m_hooked && c->m_started) c->Update();
    }
}

void Runtime::RunDeferredDestruction() {
    // OnDestroy hooks may queue more destructions, so this repeats until both queues stay empty.
    // Swapping each queue out first lets hooks append without disturbing the loop.
    while (!m_destroyObjects.empty() || !m_destroyComponents.empty()) {
        std::vector<Ref<GameObject>> objects;
        objects.swap(m_destroyObjects);
        for (Ref<GameObject>& object : objects)
            if (object) DestroyObjectNow(*object);
        std::vector<Ref<Component>> components;
        components.swap(m_destroyComponents);
        for (Ref<Component>& component : components)
            if (component) DestroyComponentNow(*component);
    }
}

// The locals die in reverse order of declaration: modules, then objects, then components. A
// component's destructor may therefore find its GameObject already gone.
void Runtime::FlushGraveyard() {
    // Destructors of dead components may not touch the runtime's lists; take them out first.
    std::vector<std::unique_ptr<Component>> components;
    components.swap(m_deadComponents);
    std::vector<std::unique_ptr<GameObject>> objects;
    objects.swap(m_deadObjects);
    std::vector<std::shared_ptr<void>> modules;
    modules.swap(m_deadModules);
}

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its builder, and a queued load that is not built yet will
    // use the new one, since the lookup happens at build time.
    m_builders[std::move(name)] = std::move(builder);
}

bool Runtime::HasScene(const std::string& name) const { return m_builders.contains(name); }

bool Runtime::LoadScene(const std::string& name) {
    std::shared_ptr<SceneLoadOperation> operation = LoadSceneAsync(name);
    if (!operation) return false;
    if (m_inFrame) return true;  // the frame's scene switch activates it
    // LoadSceneAsync has just appended this load, so the last entry is the right one even when
    // earlier loads are still queued. AllowSceneActivation is not asked on this path.
    PendingLoad load = std::move(m_pendingLoads.back());
    m_pendingLoads.pop_back();
    BuildHeldScene(load);
    ActivateScene(load);
    return true;
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return nullptr;
    }
    // The process's class-wide hooks see the engine before any scene is built.
    StartupHooks::Process().RunBeforeFirstSceneLoad();
    auto operation = std::make_shared<SceneLoadOperation>(name);
    // The null scene marks the load as not built yet. While any load stays queued, even one whose
    // activation is withheld, SecondsUntilNeeded returns 0.
    m_pendingLoads.push_back({operation, nullptr});
    return operation;
}

std::vector<Scene*> Runtime::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& scene : m_scenes)
        if (scene->IsLoaded()) out.push_back(scene.get());
    return out;
}

void Runtime::RunSceneSwitch() {
    // By index: a builder may request further loads.
    for (std::size_t i = 0; i < m_pendingLoads.size(); ++i)
        if (!m_pendingLoads[i].scene) BuildHeldScene(m_pendingLoads[i]);
    // The first allowed load activates; later ones wait for the next switch.
    for (std::size_t i = 0; i < m_pendingLoads.size(); ++i) {
        // A load that is not allowed yet keeps its place and its held scene, and does not block
        // the ones behind it.
        if (!m_pendingLoads[i].operation->AllowSceneActivation()) continue;
        PendingLoad load = std::move(m_pendingLoads[i]);
        m_pendingLoads.erase(m_pendingLoads.begin() + static_cast<std::ptrdiff_t>(i));
        ActivateScene(load);
        break;
    }
}

void Runtime::BuildHeldScene(PendingLoad& load) {
    auto scene = std::make_unique<Scene>(load.operation->SceneName(), SceneState::Held);
    load.scene = scene.get();
    m_scenes.push_back(std::move(scene));
    Scene* previous = m_buildingScene;
    // Roots made by the builder go into this scene through SceneForNewRoots. As it is only Held,
    // SyncComponent wakes nothing in it yet. The previous value is put back afterwards because a
    // builder may itself load a scene outside a frame.
    m_buildingScene = load.scene;
    m_builders.at(load.scene->Name())();
    m_buildingScene = previous;
    load.operation->m_progress = 0.9f;
}

void Runtime::ActivateScene(PendingLoad& load) {
    for (std::size_t i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i]->IsLoaded() && !m_scenes[i]->IsPersistent()) UnloadScene(*m_scenes[i]);
    // Only scenes unloaded above are dropped; the persistent scene and those held for other
    // pending loads remain.
    std::erase_if(m_scenes, [](const auto& s) { return s->State() == SceneState::Unloaded; });
#ifdef __GLIBC__
    // What the old scene held (its full-screen pictures, megabytes each) goes back to the
    // system now rather than staying in the allocator's free lists.
    malloc_trim(0);
#endif

    Scene& scene = *load.scene;
    scene.m_state = SceneState::Loaded;
    m_activeScene = &scene;
    // Every Awake and OnEnable of the scene now; the Starts follow in the next start phase.
    const std::vector<GameObject*> roots = scene.m_roots;
    // Walks a copy, since Awake may add, move or destroy roots. Components added to the scene from
    // now on wake through RegisterComponent, because the scene already counts as loaded.
    for (GameObject* root : roots)
        if (root->IsAlive()) SyncObject(*root);
    load.operation->m_progress = 1.0f;
    // Set before the event is raised, so its handlers already see a finished load.
    load.operation->m_done = true;
    load.operation->OnCompleted.Raise();
}

void Runtime::UnloadScene(Scene& scene) {
    // Changed first, so that CreateObject marks new roots here as dying and no component in the
    // scene can be woken any more. Both branches below take the root off m_roots, which is what
    // ends the loop.
    scene.m_state = SceneState::Unloaded;
    // Objects that destruction hooks create in this scene are born dying and go too.
    while (!scene.m_roots.empty()) {
        GameObject& root = *scene.m_roots.front();
        if (root.m_destroying)
            RetireTree(root);  // never woke, so there are no hooks to run
        else
            DestroyObjectNow(root);
    }
    if (m_activeScene == &scene) m_activeScene = nullptr;
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
    if (object.GetTransform().Parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '" + object.Name() + "'");
        return;
    }
    if (object.m_scene == m_persistentScene) return;
    const bool wasLoaded = object.m_scene->IsLoaded();
    // The root lists and the scene pointers of the whole subtree change together;
    // DetachFromParentOrScene later looks for a root in the list of the scene it points to.
    std::erase(object.m_scene->m_roots, &object);
    m_persistentScene->m_roots.push_back(&object);
    SetSceneOfSubtree(object, *m_persistentScene);
    // Taken out of a scene still being built or held: it runs from now on.
    if (!wasLoaded) SyncObject(object);
}

Scene& Runtime::SceneForNewRoots() {
    if (m_buildingScene) return *m_buildingScene;
    // Happens after the active scene was unloaded and before another took its place.
    if (!m_activeScene) {
        auto scene = std::make_unique<Scene>("Untitled", SceneState::Loaded);
        m_activeScene = scene.get();
        m_scenes.push_back(std::move(scene));
    }
    return *m_activeScene;
}

// ---------------------------------------------------------------- objects

GameObject* Runtime::CreateObject(std::string name, Transform* parent) {
    Scene& scene = parent ? parent->GetGameObject().GetScene() : SceneForNewRoots();
    std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name), scene));
    GameObject* object = owned.get();
    object->m_registryIndex = m_objects.size();
    m_objects.push_back(std::move(owned));
    if (parent) {
        GameObject& parentObject = parent->GetGameObject();
        object->m_transform.m_parent = parent;
        parent->m_children.push_back(&object->m_transform);
        // Copied directly, as nothing has to be woken yet: components added later are synced by
        // RegisterComponent.
        object->m_activeInHierarchy = parentObject.m_activeInHierarchy;
        object->m_destroying = parentObject.m_destroying;  // born into a dying tree
    } else {
        scene.m_roots.push_back(object);
        object->m_destroying = scene.State() == SceneState::Unloaded;
    }
    return object;
}

void Runtime::RegisterComponent(Component& component) {
    component.m_registryIndex = m_components.size();
    m_components.push_back(&component);
    // On a running object, Awake and OnEnable happen before this returns. In a held scene or on an
    // inactive object they wait for a later SyncObject.
    SyncComponent(component);
}

bool Runtime::ShouldRun(const Component& c) const {
    const GameObject& object = *c.m_gameObject;
    return c.m_enabled && !c.m_destroying && !object.m_destroying && object.m_activeInHierarchy &&
           object.m_scene->IsLoaded();
}

// Safe to repeat: it acts only on the difference between the flags and the hooks already run.
// Awake needs a running object but not an enabled component, so a disabled one still wakes,
// without OnEnable or Start.
void Runtime::SyncComponent(Component& c) {
    const GameObject& object = *c.m_gameObject;
    const bool objectRuns = !object.m_destroying && object.m_activeInHierarchy && object.m_scene->IsLoaded();
    if (objectRuns && !c.m_awoken && !c.m_destroying) {
        c.m_awoken = true;
        c.Awake();
    }
    // Hooks below may change anything; decide from the state as it is now.
    const bool run = c.m_awoken && ShouldRun(c);
    if (run && !c.m_hooked) {
        // Each flag is set before its hook, because hooks can re-enter this method. A component
        // that disables itself in OnEnable is then seen as hooked and gets its OnDisable.
        c.m_hooked = true;
        if (!c.m_started && !c.m_startQueued) {
            c.m_startQueued = true;
            m_pendingStart.push_back(&c);
        }
        c.OnEnable();
    } else if (!run && c.m_hooked) {
        c.m_hooked = false;
        m_routines.StopAllOwnedBy(&c);
        c.OnDisable();
    }
}

void Runtime::SyncObject(GameObject& object) {
    const Transform* parent = object.m_transform.Parent();
    // Parents are settled before their children, which read this value. An object active by itself
    // under an inactive parent comes out inactive.
    object.m_activeInHierarchy = object.m_activeSelf && (!parent || parent->GetGameObject().m_activeInHierarchy);
    for (Component* c : ComponentsOf(object))
        if (c->IsAlive() && c->m_gameObject == &object) SyncComponent(*c);
    const std::vector<Transform*> children = object.m_transform.Children();
    for (Transform* child : children) {
        GameObject& childObject = child->GetGameObject();
        // An earlier hook may have destroyed this child or moved it elsewhere; SetParent has then
        // already synced it in its new place.
        if (childObject.IsAlive() && child->Parent() == &object.m_transform) SyncObject(childObject);
    }
}

void Runtime::Destroy(GameObject& object) {
    // The flag keeps an object from being queued twice. Queued outside a frame, it goes in the
    // next Tick.
    if (object.m_destroyQueued || object.m_destroying) return;
    object.m_destroyQueued = true;
    m_destroyObjects.emplace_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component.m_destroyQueued || component.m_destroying) return;
    component.m_destroyQueued = true;
    m_destroyComponents.emplace_back(&component);
}

// The hooks run and the object leaves the lists before this returns, but its memory stays until
// FlushGraveyard.
void Runtime::DestroyImmediate(GameObject& object) { DestroyObjectNow(object); }
void Runtime::DestroyImmediate(Component& component) { DestroyComponentNow(component); }

void Runtime::DestroyObjectNow(GameObject& root) {
    if (!root.IsAlive() || root.m_destroying) return;
    std::vector<GameObject*> subtree = Subtree(root);
    // The whole tree is marked before any hook runs. ShouldRun is then false throughout, so the
    // syncs below call OnDisable where it is due and never wake anything, and objects created
    // under the tree are born dying.
    for (GameObject* object : subtree) object->m_destroying = true;
    // OnDisable parent first, as for a deactivation; then OnDestroy children first.
    for (GameObject* object : subtree)
        for (Component* c : ComponentsOf(*object)) SyncComponent(*c);
    // For A with children B and D, and C under B, OnDisable goes A, B, C, D and OnDestroy goes D,
    // C, B, A.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        for (Component* c : ComponentsOf(**it)) {
            if (!c->IsAlive() || c->m_destroying) continue;
            c->m_destroying = true;
            // A component that never woke, such as one in a held scene, gets no OnDestroy.
            if (c->m_awoken) c->OnDestroy();
        }
    // The hooks may have added objects or components under the tree: they go with it.
    RetireTree(root);
}

void Runtime::RetireTree(GameObject& root) {
    DetachFromParentOrScene(root);
    // The subtree is collected afresh, so it includes what hooks added since the first walk.
    // Components go before their object, whose list they are taken from.
    for (GameObject* object : Subtree(root)) {
        for (Component* c : ComponentsOf(*object)) Retire(*c);
        Retire(*object);
    }
}

void Runtime::DestroyComponentNow(Component& c) {
    if (!c.IsAlive() || c.m_destroying) return;
    // Makes ShouldRun false, so the sync below runs OnDisable if the component was hooked.
    c.m_destroying = true;
    SyncComponent(c);
    if (c.m_awoken) c.OnDestroy();
    Retire(c);
}

void Runtime::Retire(Component& c) {
    if (!c.IsAlive()) return;
    c.MarkDestroyed();
    // SyncComponent stops routines before OnDisable; this also ends any that OnDisable or
    // OnDestroy started.
    m_routines.StopAllOwnedBy(&c);
    // Its memory goes at the frame's end; the start queue must not outlive it.
    if (c.m_startQueued) std::erase(m_pendingStart, &c);
    if (c.m_registryIndex < m_components.size() && m_components[c.m_registryIndex] == &c)
        m_components[c.m_registryIndex] = nullptr;
    auto& list = c.m_gameObject->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Ownership moves to the graveyard instead of being freed, since the component may be
        // further up the call stack.
        m_deadComponents.push_back(std::move(*it));
        list.erase(it);
    }
}

void Runtime::Retire(GameObject& object) {
    if (!object.IsAlive()) return;
    object.MarkDestroyed();
    const std::size_t index = object.m_registryIndex;
    assert(index < m_objects.size() && m_objects[index].get() == &object);
    m_deadObjects.push_back(std::move(m_objects[index]));
    // The last object fills the gap, so removal needs no shifting but m_objects does not keep
    // creation order. Retiring index 1 of 5 moves the object at 4 to 1 and updates its index.
    if (index + 1 != m_objects.size()) {
        m_objects[index] = std::move(m_objects.back());
        m_objects[index]->m_registryIndex = index;
    }
    m_objects.pop_back();
}

// An attached object is listed either by its parent or, as a root, by its scene. Afterwards it is
// in neither, so the caller must relink or retire it.
void Runtime::DetachFromParentOrScene(GameObject& object) {
    Transform& t = object.m_transform;
    if (t.m_parent) {
        std::erase(t.m_parent->m_children, &t);
        t.m_parent = nullptr;
    } else {
        std::erase(object.m_scene->m_roots, &object);
    }
}

void Runtime::SetSceneOfSubtree(GameObject& object, Scene& scene) {
    object.m_scene = &scene;
    for (Transform* child : object.m_transform.Children()) SetSceneOfSubtree(child->GetGameObject(), scene);
}

void Runtime::SetParent(GameObject& child, Transform* parent, bool worldPositionStays) {
    Transform& t = child.m_transform;
    if (t.m_parent == parent) return;
    if (child.m_destroying) return;
    // A cycle would make the recursive walks over children endless.
    if (parent && (parent == &t || parent->IsChildOf(t))) {
        Log::Error("Cannot make '" + parent->GetGameObject().Name() + "' the parent of its own ancestor '" +
                   child.Name() + "'");
        return;
    }
    // World values depend on the old parent, so they are read before the link is cut.
    const Vector3 position = t.Position();
    const float rotation = t.Rotation();
    const Vector3 scale = t.LossyScale();

    // A child takes its new parent's scene; one made a root stays in the scene it was in.
    Scene& scene = parent ? parent->GetGameObject().GetScene() : *child.m_scene;
    DetachFromParentOrScene(child);
    t.m_parent = parent;
    if (parent)
        parent->m_children.push_back(&t);
    else
        scene.m_roots.push_back(&child);
    SetSceneOfSubtree(child, scene);

    if (worldPositionStays) {
        t.SetPosition(position);
        t.SetRotation(rotation);
        const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 3 gives a local scale of 2. Under a parent
        // scale of 0 the result is 0, which avoids a division by zero.
        auto divide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        t.m_localScale = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                          divide(scale.z, parentScale.z)};
    }
    // The new parent may be inactive or in another scene, so hooks may be due. They run last and
    // see the finished tree and placement.
    SyncObject(child);
}

}  // namespace quodra
