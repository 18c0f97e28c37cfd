/*
 * Keeps one entry per guid, so that many cards asking for the same animation share a single load.
 * The first Get starts the load, later ones queue in the entry or are answered from it, and
 * ReleaseAll gives back one load per entry. The map is the entry's lasting owner; the load's
 * callback has only a weak pointer, which is how clearing the map drops the answers still due.
 */
#include "screens/WorldCardAnimations.h"

#include "platform/anim/SkeletonLoader.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/Log.h"

namespace quodra {

WorldCardAnimations::~WorldCardAnimations() { ReleaseAll(); }

void WorldCardAnimations::Get(const std::string& guid, Answer answer) {
    auto found = m_entries.find(guid);
    if (found != m_entries.end()) {
        // An entry whose load failed stays done without an animation: later calls get no answer
        // and start no new load until ReleaseAll.
        Entry& entry = *found->second;
        if (!entry.done) entry.waiting.push_back(std::move(answer));
        else if (entry.animation && answer) answer(entry.animation);
        return;
    }
    AssetSystem* assets = AssetSystem::Current();
    if (!assets) return;
    auto entry = std::make_shared<Entry>();
    entry->waiting.push_back(std::move(answer));
    m_entries.emplace(guid, entry);
    std::weak_ptr<Entry> weak = entry;
    SkeletonLoader::LoadAsync(*assets, guid, [weak, guid](const AssetResult<const AnimationTemplate>& result) {
        const std::shared_ptr<Entry> held = weak.lock();
        if (!held) return;  // released meanwhile
        held->done = true;
        if (result.Succeeded()) held->animation = result.asset;
        else Log::Warning("[WorldCell] The card animation " + guid + " is left out: " + result.error);
        // Moved out first, so an answer that calls Get or ReleaseAll cannot change the list being
        // walked.
        std::vector<Answer> waiting = std::move(held->waiting);
        for (Answer& answer : waiting)
            if (answer && held->animation) answer(held->animation);
    });
}

void WorldCardAnimations::ReleaseAll() {
    AssetSystem* assets = AssetSystem::Current();
    for (const auto& [guid, entry] : m_entries)
        if (assets) assets->Release(guid);
    m_entries.clear();
}

}  // namespace quodra
