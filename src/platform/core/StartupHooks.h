// Class-wide start-up hooks: functions that run once per process, before its first scene
// loads (the first Runtime::LoadScene or LoadSceneAsync of a registered scene runs them,
// ahead of that scene's builder). They run in the order registered. A type that needs
// one registers it through its own static function, called before the host starts.
//
// Usage rules:
// - Main thread only.
// - A hook registered while the hooks run runs in the same pass, after the others.
// - A hook registered after that moment has missed it: it runs at once, with a warning.
// - Process() is the registry the runtime uses; a registry of one's own (tests) runs
//   when told to.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quodra {

class StartupHooks {
public:
    using Hook = std::function<void()>;

    // The process's registry, the one Runtime runs.
    static StartupHooks& Process();

    // name: says in the log whose hook came late.
    void RegisterBeforeFirstSceneLoad(std::string name, Hook hook);
    // Runs the hooks registered so far, once; later calls do nothing.
    void RunBeforeFirstSceneLoad();
    // Whether the hooks have run (or are running).
    bool HaveRun() const { return m_state != State::Waiting; }
    std::size_t Count() const { return m_hooks.size(); }

private:
    struct Entry {
        std::string name;
        Hook hook;
    };

    enum class State { Waiting, Running, Done };

    std::vector<Entry> m_hooks;
    State m_state = State::Waiting;
};

}  // namespace quodra
