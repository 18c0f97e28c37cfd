// Shared set-up of the physics tests: a runtime whose frames make exactly one physics
// step, boxes and trigger spots, and a component that writes down every trigger
// callback its object gets.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/ITrigger2DHandler.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/TestRuntime.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quodra::testing {

using Journal = std::vector<std::string>;

// Writes "<object>.<enter|stay|exit> <other object>" and then runs the hook, if any.
class TriggerLog : public Component, public ITrigger2DHandler {
public:
    using Hook = std::function<void(const std::string& callback, BoxCollider2D& other)>;

    explicit TriggerLog(Journal& journal, Hook hook = {}) : m_journal(journal), m_hook(std::move(hook)) {}

    void OnTriggerEnter2D(BoxCollider2D& other) override { Write("enter", other); }
    void OnTriggerStay2D(BoxCollider2D& other) override { Write("stay", other); }
    void OnTriggerExit2D(BoxCollider2D& other) override { Write("exit", other); }

private:
    void Write(const std::string& callback, BoxCollider2D& other) {
        m_journal.push_back(Name() + "." + callback + " " + other.Name());
        if (m_hook) m_hook(callback, other);
    }

    Journal& m_journal;
    Hook m_hook;
};

// A runtime with its physics world; Step() runs one frame of exactly one fixed step.
class PhysicsScene {
public:
    PhysicsScene() : world(PhysicsWorld2D::For(*runtime)) {}

    void Step(int frames = 1) { runtime.Step(frames, world.Settings().fixedStep); }

    // A plain box collider (no body) on a new object at a world position.
    BoxCollider2D* Box(const std::string& name, Vector2 position, Vector2 size, Transform* parent = nullptr) {
        GameObject* object = GameObject::Create(name, parent);
        object->GetTransform().SetPosition(position);
        BoxCollider2D* box = object->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        return box;
    }
    // A trigger box on a kinematic body, as the jigsaw's spots are.
    BoxCollider2D* Spot(const std::string& name, Vector2 position, Vector2 size) {
        BoxCollider2D* box = Box(name, position, size);
        box->SetTrigger(true);
        box->GetGameObject().AddComponent<Rigidbody2D>();
        return box;
    }
    TriggerLog* Log(BoxCollider2D* box, TriggerLog::Hook hook = {}) {
        return box->GetGameObject().AddComponent<TriggerLog>(journal, std::move(hook));
    }

    // Everything written since the last call.
    Journal Take() { return std::exchange(journal, {}); }

    TestRuntime runtime;
    PhysicsWorld2D& world;
    Journal journal;
};

}  // namespace quodra::testing
