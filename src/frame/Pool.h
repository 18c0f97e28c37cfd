// Keeps inactive, ready-made copies of templates so that objects that come and go often
// (the dots of the dot-to-dot mission) are reused instead of rebuilt.
//
// Each kind is a template whose root carries a Poolable; its pool id names the kind.
// Per kind the pool keeps a list: entry 0 is the template object (an inactive instance
// of the template kept under the pool, never handed out), then the idle copies, oldest
// first. Handed-out copies are in no list. A copy cycles: idle (inactive, under the
// pool) -> GetObject (active, top level, PoolInit) -> PoolObject (PoolRelease, inactive,
// under the pool, at the end of the list).
#pragma once

#include "frame/IdList.h"
#include "frame/PoolItem.h"
#include "frame/Poolable.h"
#include "base/SingletonMB.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class Pool : public SingletonMB<Pool> {
public:
    Pool() = default;
    explicit Pool(std::vector<PoolItem> items) : m_pooledItems(std::move(items)) {}

    // Configuration: registered in this order when the pool starts.
    std::vector<PoolItem> m_pooledItems;

    // Makes the template object of objectTemplate and adds it to its kind's list (for a
    // kind already known it joins the list after the existing entries), then makes
    // amount idle copies named after the template object: "Dot 0", "Dot 1"...
    void RegisterObject(const Template& objectTemplate, int amount);
    bool IsRegistered(std::string_view poolId) const;

    // Entry 0 of the kind's list. For an unknown id, logs "<id> type is not registered
    // in pool" and returns null.
    Poolable* GetTemplate(std::string_view poolId) const;
    // Hands out the oldest idle copy, or else (unless onlyPooled) a new copy named with
    // the name it was built with, a space and the pool-wide counter. An idle copy is
    // moved to the top level of its scene keeping its world placement (a new one stands
    // where its template puts a top-level object), activated, then gets PoolInit.
    // Null for an unknown id (same line as GetTemplate) or when onlyPooled finds no
    // idle copy.
    Poolable* GetObject(std::string_view poolId, bool onlyPooled = false);
    // Takes a copy back: appended to its list, PoolRelease, deactivated and put under
    // the pool keeping its local placement. A copy already in the list is left alone; a
    // copy of an unknown kind is destroyed at once.
    void PoolObject(Poolable* object);
    // Destroys the kind's idle copies at once and forgets the kind. The template object
    // and the copies handed out are left as they are.
    void DestroyPool(std::string_view poolId);

    // The kind's list as it stands (template object first, then the idle copies oldest
    // first; destroyed entries read as null); empty for an unknown id.
    std::vector<Poolable*> PooledObjects(std::string_view poolId) const;

protected:
    void Awake() override;

private:
    struct PooledList {
        Template source;  // what entry 0 was built from; new copies are built from it
        std::vector<Ref<Poolable>> entries;
    };

    Poolable* Build(const Template& objectTemplate);
    Transform& Storage();

    std::shared_ptr<PoolIds> m_ids;
    std::map<std::string, PooledList, std::less<>> m_pooledObjects;
    std::int32_t m_indexClones = 0;
    // Inactive child where template objects live and new copies are built, so that no
    // hook of theirs runs before a copy is handed out.
    Ref<GameObject> m_storage;
};

}  // namespace quodra
