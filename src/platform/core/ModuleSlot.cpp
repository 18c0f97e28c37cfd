#include "platform/core/ModuleSlot.h"

#include <atomic>

namespace quodra {

std::size_t ModuleSlot::NextTypeIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

std::shared_ptr<void> ModuleSlot::TakeType(std::size_t type) {
    if (type >= m_byType.size() || !m_byType[type]) return nullptr;
    m_byType[type] = nullptr;
    for (auto it = m_order.begin(); it != m_order.end(); ++it) {
        if (it->type != type) continue;
        std::shared_ptr<void> taken = std::move(it->module);
        m_order.erase(it);
        return taken;
    }
    return nullptr;
}

void ModuleSlot::Clear() {
    // One at a time from the back: a module's destructor may still find those before it,
    // and may even take one of them out.
    while (!m_order.empty()) {
        Entry last = std::move(m_order.back());
        m_order.pop_back();
        m_byType[last.type] = nullptr;
        last.module.reset();
    }
}

}  // namespace quodra
