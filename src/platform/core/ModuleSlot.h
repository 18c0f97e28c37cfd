// The engine modules of one Runtime (drawing, input, assets, UI, tweens, ...): at most one
// of each type, owned by the slot and destroyed in the reverse order of installation, so
// a module installed while another was being built (the content facility installs the
// asset system) outlives the one that needed it.
//
// Usage rules:
// - Find is one indexed read: cheap enough for every frame.
// - A module being destroyed is no longer found, while the ones installed before it are.
// - Take only runs the bookkeeping: the caller decides when the taken module dies.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quodra {

class ModuleSlot {
public:
    ModuleSlot() = default;
    ~ModuleSlot() { Clear(); }
    ModuleSlot(const ModuleSlot&) = delete;
    ModuleSlot& operator=(const ModuleSlot&) = delete;

    // Null when none of this type is installed.
    template <class T>
    T* Find() const {
        const std::size_t type = TypeIndex<T>();
        return type < m_byType.size() ? static_cast<T*>(m_byType[type]) : nullptr;
    }

    // Puts the module in, which must be the only one of its type (Take the old one first).
    template <class T>
    T& Put(std::unique_ptr<T> module) {
        T& placed = *module;
        const std::size_t type = TypeIndex<T>();
        if (m_byType.size() <= type) m_byType.resize(type + 1, nullptr);
        m_byType[type] = &placed;
        m_order.push_back({type, Owned(module.release(), [](void* p) { delete static_cast<T*>(p); })});
        return placed;
    }

    // Takes the module of this type out of the slot and hands it over; null when none.
    template <class T>
    std::shared_ptr<void> Take() {
        return TakeType(TypeIndex<T>());
    }

    // Destroys every module, the last installed first.
    void Clear();

    bool Empty() const { return m_order.empty(); }

private:
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    struct Entry {
        std::size_t type;
        Owned module;
    };

    // Small dense numbers, one per module type, the same for every slot of the process.
    static std::size_t NextTypeIndex();
    template <class T>
    static std::size_t TypeIndex() {
        static const std::size_t index = NextTypeIndex();
        return index;
    }

    std::shared_ptr<void> TakeType(std::size_t type);

    std::vector<void*> m_byType;  // by TypeIndex; null = none
    std::vector<Entry> m_order;   // installation order
};

}  // namespace quodra
