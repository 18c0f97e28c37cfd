// The named handlers that a clip's events call. C++ cannot call a method by its name, so
// a component registers a function under the event's name on the player of its object;
// the handler goes away with the component that registered it.
#pragma once

#include "platform/core/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quodra {

class Component;

class AnimationEventTable {
public:
    void Register(std::string name, Component& receiver, std::function<void()> handler);
    void Unregister(const Component& receiver);
    // Calls every handler of a live receiver registered under the name, in registration
    // order; one unregistered by an earlier handler is not called. False when there is none.
    bool Invoke(const std::string& name);

private:
    struct Entry {
        std::string name;
        Ref<Component> receiver;
        std::function<void()> handler;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
};

}  // namespace quodra
