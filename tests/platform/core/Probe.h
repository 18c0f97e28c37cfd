// A component that writes every lifecycle hook it receives to a journal kept outside
// the runtime, so tests can read what happened even after the component is freed.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quodra::testing {

class Journal {
public:
    void Add(std::string line) { m_lines.push_back(std::move(line)); }
    const std::vector<std::string>& Lines() const { return m_lines; }
    // The lines written since the last Take.
    std::vector<std::string> Take() { return std::exchange(m_lines, {}); }
    int Count(std::string_view line) const {
        return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
    }
    // Position of the first occurrence, or -1.
    int IndexOf(std::string_view line) const {
        const auto it = std::find(m_lines.begin(), m_lines.end(), line);
        return it == m_lines.end() ? -1 : static_cast<int>(it - m_lines.begin());
    }

private:
    std::vector<std::string> m_lines;
};

// Journal lines read "<tag>.<Hook>"; the tag defaults to the object's name.
class Probe : public Component {
public:
    explicit Probe(Journal& journal, std::string tag = {}) : m_journal(journal), m_tag(std::move(tag)) {}

    // Extra behaviour run right after the hook is written down.
    std::function<void(Probe&)> onAwake, onEnable, onStart, onUpdate, onDisable, onDestroy;

protected:
    void Awake() override { Hook("Awake", onAwake); }
    void OnEnable() override { Hook("OnEnable", onEnable); }
    void Start() override { Hook("Start", onStart); }
    void Update() override { Hook("Update", onUpdate); }
    void OnDisable() override { Hook("OnDisable", onDisable); }
    void OnDestroy() override { Hook("OnDestroy", onDestroy); }

private:
    void Hook(const char* name, const std::function<void(Probe&)>& extra) {
        m_journal.Add((m_tag.empty() ? Name() : m_tag) + "." + name);
        if (extra) extra(*this);
    }

    Journal& m_journal;
    std::string m_tag;
};

// Shorthand: a new root object carrying one probe.
inline Probe* AddProbed(Journal& journal, std::string name, Transform* parent = nullptr) {
    return GameObject::Create(std::move(name), parent)->AddComponent<Probe>(journal);
}

}  // namespace quodra::testing
