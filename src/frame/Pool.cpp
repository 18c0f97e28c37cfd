/*
 * Builds objects from templates, parks the idle ones and hands them out again. Awake registers the
 * configured items; RegisterObject builds the template object, then sends each further copy
 * through PoolObject, the path a returned copy also takes. GetObject takes from the front of the
 * idle copies and PoolObject appends at the end, so reuse is first in, first out. New objects come
 * from Build, under an inactive storage object. Hooks of the pooled objects can run during these
 * calls, so lists are updated before them and liveness is checked after.
 */
#include "frame/Pool.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <algorithm>

namespace quodra {
namespace {

void LogNotRegistered(std::string_view poolId) { Log::Info(std::string(poolId) + " type is not registered in pool"); }

}  // namespace

void Pool::Awake() {
    SingletonMB<Pool>::Awake();
    m_ids = IdList::Load<PoolIds>();  // logs when missing
    // Without the id list the configured items are not registered.
    if (!m_ids) return;
    m_indexClones = 0;
    m_pooledObjects.clear();
    for (const PoolItem& item : m_pooledItems) RegisterObject(item.m_template, item.m_amount);
}

void Pool::RegisterObject(const Template& objectTemplate, int amount) {
    Poolable* templateObject = Build(objectTemplate);
    if (!templateObject) return;
    GameObject& object = templateObject->GetGameObject();
    if (!objectTemplate.Name().empty()) object.SetName(objectTemplate.Name());
    object.SetActive(false);

    // The kind is the id the built object reports, not the template's name, so two templates with
    // the same id share one list.
    const std::string poolId = templateObject->GetPoolId();
    auto [it, isNew] = m_pooledObjects.try_emplace(poolId);
    // A later template for a known kind does not replace source: copies built on demand in
    // GetObject still come from the first.
    if (isNew) it->second.source = objectTemplate;
    it->second.entries.emplace_back(templateObject);

    if (amount < 0) {
        Log::Warning("[Pool] Amount " + std::to_string(amount) + " of '" + poolId + "' is negative; no copies made");
        return;
    }
    const std::string baseName = object.Name();
    for (int i = 0; i < amount; ++i) {
        Poolable* copy = Build(objectTemplate);
        if (!copy) return;
        copy->GetGameObject().SetName(baseName + " " + std::to_string(i));
        // Appends the copy and moves it out of storage to sit directly under the pool. PoolRelease
        // therefore runs once on a copy before its first PoolInit.
        PoolObject(copy);
    }
}

bool Pool::IsRegistered(std::string_view poolId) const { return m_pooledObjects.contains(poolId); }

Poolable* Pool::GetTemplate(std::string_view poolId) const {
    auto it = m_pooledObjects.find(poolId);
    if (it == m_pooledObjects.end()) {
        LogNotRegistered(poolId);
        return nullptr;
    }
    // The list has at least one entry: RegisterObject adds one on creating the kind, and GetObject
    // removes only from index 1 on. The result is still null if the template object was destroyed.
    return it->second.entries.front().Get();
}

Poolable* Pool::GetObject(std::string_view poolId, bool onlyPooled) {
    auto it = m_pooledObjects.find(poolId);
    if (it == m_pooledObjects.end()) {
        LogNotRegistered(poolId);
        return nullptr;
    }
    std::vector<Ref<Poolable>>& entries = it->second.entries;
    // A copy destroyed while idle (say, with its scene) is dropped, never handed out.
    entries.erase(std::remove_if(entries.begin() + 1, entries.end(), [](const Ref<Poolable>& e) { return !e; }),
                  entries.end());

    Poolable* result = nullptr;
    if (entries.size() > 1) {
        result = entries[1].Get();
        // Taken off the list before activation, so a hook that calls the pool cannot get the same
        // copy. With [template, A, B], A goes out and [template, B] remains.
        entries.erase(entries.begin() + 1);
    } else if (!onlyPooled) {
        result = Build(it->second.source);
        if (result) {
            GameObject& fresh = result->GetGameObject();
            // The counter is shared by the kinds and advances only here: if one kind's new copy
            // takes 0, the next copy built on demand, of whatever kind, takes 1.
            fresh.SetName(fresh.Name() + " " + std::to_string(m_indexClones));
            ++m_indexClones;
            // Placed as if built at the top level: where the template puts it, not
            // offset by the pool.
            fresh.GetTransform().SetParent(nullptr, false);
        }
    }
    if (!result) return nullptr;

    GameObject& object = result->GetGameObject();
    object.GetTransform().SetParent(nullptr, true);
    object.SetActive(true);
    // Its own start-up hooks have just run and may have removed it.
    if (!result->IsAlive()) return nullptr;
    result->PoolInit();
    // PoolInit may destroy the object too, so callers must expect null even for a registered kind.
    return result->IsAlive() ? result : nullptr;
}

void Pool::PoolObject(Poolable* object) {
    if (!quodra::IsAlive(object)) {
        Log::Warning("[Pool] Cannot take back an object that has been destroyed");
        return;
    }
    auto it = m_pooledObjects.find(object->GetPoolId());
    if (it == m_pooledObjects.end()) {
        DestroyImmediate(&object->GetGameObject());
        return;
    }
    std::vector<Ref<Poolable>>& entries = it->second.entries;
    // A copy already listed stops here, so it is not entered twice and PoolRelease does not run
    // again.
    if (std::find(entries.begin(), entries.end(), object) != entries.end()) return;
    // Listed before PoolRelease runs, so a nested PoolObject call from that hook ends at the check
    // above.
    entries.emplace_back(object);
    object->PoolRelease();
    // If the hook destroyed the object, its entry reads as null and the next GetObject for this
    // kind drops it.
    if (!object->IsAlive()) return;
    GameObject& released = object->GetGameObject();
    released.SetActive(false);
    released.GetTransform().SetParent(&GetTransform(), false);
}

void Pool::DestroyPool(std::string_view poolId) {
    auto it = m_pooledObjects.find(poolId);
    if (it == m_pooledObjects.end()) return;
    // A copy: destruction hooks may come back to the pool.
    const std::vector<Ref<Poolable>> entries = it->second.entries;
    // Runs from newest to oldest and stops short of the template object: with 3 entries, i is 2,
    // then 1.
    for (std::size_t i = entries.size(); i-- > 1;)
        if (Poolable* copy = entries[i].Get()) DestroyImmediate(&copy->GetGameObject());
    // Looked up again: the hooks may have changed the map.
    if (auto again = m_pooledObjects.find(poolId); again != m_pooledObjects.end()) m_pooledObjects.erase(again);
}

std::vector<Poolable*> Pool::PooledObjects(std::string_view poolId) const {
    std::vector<Poolable*> out;
    if (auto it = m_pooledObjects.find(poolId); it != m_pooledObjects.end())
        for (const Ref<Poolable>& entry : it->second.entries) out.push_back(entry.Get());
    return out;
}

Poolable* Pool::Build(const Template& objectTemplate) {
    Transform& storage = Storage();
    GameObject* root = objectTemplate.Instantiate(&storage);
    if (!root) {
        Log::Error("[Pool] Template '" + objectTemplate.Name() + "' built no object; it cannot be pooled");
        return nullptr;
    }
    // Whatever parent the template gave the root, it ends up under storage with its local
    // placement kept.
    if (root->GetTransform().Parent() != &storage) root->GetTransform().SetParent(&storage, false);
    Poolable* poolable = root->GetComponent<Poolable>();
    if (!poolable) {
        Log::Error("[Pool] Template '" + objectTemplate.Name() + "' has no Poolable on its root; it cannot be pooled");
        // Destroyed here because no list refers to it yet; it would otherwise stay in storage.
        DestroyImmediate(root);
        return nullptr;
    }
    return poolable;
}

Transform& Pool::Storage() {
    // Made on first use, and again if the earlier one has been destroyed. It is deactivated before
    // Build puts anything under it.
    if (!m_storage) {
        GameObject* storage = GetGameObject().GetRuntime().CreateObject("Templates", &GetTransform());
        storage->SetActive(false);
        m_storage = storage;
    }
    return m_storage->GetTransform();
}

}  // namespace quodra
