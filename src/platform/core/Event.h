// A multicast event: handlers are called synchronously, in the order they subscribed.
//
// Usage rules:
// - Raising an event without subscribers does nothing.
// - A handler may subscribe or unsubscribe anything during a raise. A handler removed
//   during a raise is not called later in that raise; one added is called from the
//   next raise on.
// - Member handlers subscribed with Subscribe(object, &Type::Method) are removed the
//   same way; the same handler subscribed twice is called twice, and each Unsubscribe
//   removes its most recent subscription.
// - A subscription made for a scene Object (a member handler of a component, or a
//   function given with its owner) ends by itself when that object is destroyed: it is
//   never called again and leaves the list at the next raise or subscription. Forgetting
//   to unsubscribe is no longer a crash; unsubscribing stays the way to stop earlier.
#pragma once

#include "platform/core/Object.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace quodra {

// Identifies one subscription made with a plain function; 0 is none.
using EventToken = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Subscribe(Handler handler) { return Add(std::move(handler), {}, nullptr); }

    // A function that runs only while its owner lives (a lambda capturing a component).
    EventToken Subscribe(const Object* owner, Handler handler) {
        return Add(std::move(handler), {}, owner ? owner->Life() : nullptr);
    }

    template <class T>
    void Subscribe(T* object, void (T::*method)(Args...)) {
        std::shared_ptr<const ObjectLife> life;
        if constexpr (std::is_base_of_v<Object, T>) life = object->Life();
        Add([object, method](Args... args) { (object->*method)(args...); }, MakeKey(object, method), std::move(life));
    }

    void Unsubscribe(EventToken token) {
        RemoveLast([token](const Entry& e) { return e.token == token; });
    }

    template <class T>
    void Unsubscribe(T* object, void (T::*method)(Args...)) {
        const MemberKey key = MakeKey(object, method);
        // A dead subscriber's entry may have the same key as a live one at its address.
        RemoveLast([&key](const Entry& e) { return e.key == key && e.Live(); });
    }

    void Raise(Args... args) const {
        // Handlers may change the list, or destroy the event itself: walk a copy of what
        // lived when the raise began, and touch nothing of this event after a call.
        std::vector<std::shared_ptr<Entry>> snapshot;
        snapshot.reserve(m_entries.size());
        for (const std::shared_ptr<Entry>& entry : m_entries)
            if (entry->Live()) snapshot.push_back(entry);
        if (snapshot.size() != m_entries.size()) m_entries = snapshot;
        for (const std::shared_ptr<Entry>& entry : snapshot)
            if (entry->Live()) entry->handler(args...);
    }

    bool HasSubscribers() const { return SubscriberCount() != 0; }
    std::size_t SubscriberCount() const {
        std::size_t live = 0;
        for (const auto& entry : m_entries) live += entry->Live() ? 1 : 0;
        return live;
    }
    void Clear() {
        for (auto& entry : m_entries) entry->removed = true;
        m_entries.clear();
    }

private:
    struct MemberKey {
        const void* object = nullptr;
        std::array<unsigned char, 2 * sizeof(void*) + sizeof(std::ptrdiff_t)> method{};
        bool operator==(const MemberKey&) const = default;
    };

    struct Entry {
        EventToken token = 0;
        MemberKey key;
        Handler handler;
        std::shared_ptr<const ObjectLife> life;  // null: not tied to an object
        bool removed = false;
        bool Live() const { return !removed && (!life || life->alive); }
    };

    EventToken Add(Handler handler, MemberKey key, std::shared_ptr<const ObjectLife> life) {
        DropDead();
        auto entry = std::make_shared<Entry>();
        entry->token = ++m_lastToken;
        entry->key = key;
        entry->handler = std::move(handler);
        entry->life = std::move(life);
        m_entries.push_back(std::move(entry));
        return m_lastToken;
    }

    void DropDead() const {
        std::erase_if(m_entries, [](const std::shared_ptr<Entry>& e) { return !e->Live(); });
    }

    template <class T>
    static MemberKey MakeKey(T* object, void (T::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(MemberKey::method));
        MemberKey key;
        key.object = object;
        std::memcpy(key.method.data(), &method, sizeof(method));
        return key;
    }

    template <class Pred>
    void RemoveLast(Pred matches) {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            if (matches(**it)) {
                (*it)->removed = true;
                m_entries.erase(std::next(it).base());
                return;
            }
        }
    }

    mutable std::vector<std::shared_ptr<Entry>> m_entries;  // raising drops the dead
    EventToken m_lastToken = 0;
};

}  // namespace quodra
