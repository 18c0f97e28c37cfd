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
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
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

    EventToken Subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>();
        entry->token = ++m_lastToken;
        entry->handler = std::move(handler);
        m_entries.push_back(std::move(entry));
        return m_lastToken;
    }

    template <class T>
    void Subscribe(T* object, void (T::*method)(Args...)) {
        auto entry = std::make_shared<Entry>();
        entry->token = ++m_lastToken;
        entry->key = MakeKey(object, method);
        entry->handler = [object, method](Args... args) { (object->*method)(args...); };
        m_entries.push_back(std::move(entry));
    }

    void Unsubscribe(EventToken token) {
        RemoveLast([token](const Entry& e) { return e.token == token; });
    }

    template <class T>
    void Unsubscribe(T* object, void (T::*method)(Args...)) {
        const MemberKey key = MakeKey(object, method);
        RemoveLast([&key](const Entry& e) { return e.key == key; });
    }

    void Raise(Args... args) const {
        // Handlers may change the list; walk only what existed when the raise began.
        const std::size_t count = m_entries.size();
        std::vector<std::shared_ptr<Entry>> snapshot(m_entries.begin(), m_entries.begin() + count);
        for (const std::shared_ptr<Entry>& entry : snapshot)
            if (!entry->removed) entry->handler(args...);
    }

    bool HasSubscribers() const { return !m_entries.empty(); }
    std::size_t SubscriberCount() const { return m_entries.size(); }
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
        bool removed = false;
    };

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

    std::vector<std::shared_ptr<Entry>> m_entries;
    EventToken m_lastToken = 0;
};

}  // namespace quodra
