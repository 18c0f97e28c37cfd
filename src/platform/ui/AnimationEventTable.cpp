/*
 * Keeps handlers in registration order, each with a reference to its receiver, and runs those
 * whose name matches an event. Entries are shared so that a call in progress can still hold one
 * the table has dropped.
 */
#include "platform/ui/AnimationEventTable.h"

#include "platform/core/Component.h"

namespace quodra {

void AnimationEventTable::Register(std::string name, Component& receiver, std::function<void()> handler) {
    std::erase_if(m_entries, [](const auto& e) { return !e->receiver; });
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->receiver = Ref<Component>(&receiver);
    entry->handler = std::move(handler);
    m_entries.push_back(std::move(entry));
}

void AnimationEventTable::Unregister(const Component& receiver) {
    std::erase_if(m_entries, [&receiver](const auto& e) {
        const bool gone = !e->receiver || e->receiver.Get() == &receiver;
        // An Invoke under way may hold this entry in its own list, so erasing it is not enough;
        // this flag stops the call.
        if (gone) e->removed = true;
        return gone;
    });
}

bool AnimationEventTable::Invoke(const std::string& name) {
    // Handlers may register or unregister; walk the ones there were when the event came.
    std::vector<std::shared_ptr<Entry>> matching;
    for (const auto& e : m_entries)
        if (e->name == name && e->receiver) matching.push_back(e);
    for (const auto& e : matching)
        if (!e->removed && e->receiver) e->handler();
    return !matching.empty();
}

}  // namespace quodra
