// A headless Runtime for tests: frames advance by a fixed step, no test ever sleeps,
// and the built-in resources point at a folder the test controls.
#pragma once

#include "platform/core/Runtime.h"

#include <filesystem>

namespace quodra::testing {

class TestRuntime {
public:
    // Resources come from the build's baked assets unless resourceRoot is given.
    explicit TestRuntime(std::filesystem::path resourceRoot = {});
    ~TestRuntime();

    Runtime& operator*() { return m_runtime; }
    Runtime* operator->() { return &m_runtime; }

    // Runs frames of dt seconds each (both clocks).
    void Step(int frames = 1, double dt = 1.0 / 60.0);

    static std::filesystem::path BuiltResources();

private:
    std::filesystem::path m_previousRoot;
    Runtime m_runtime;
};

}  // namespace quodra::testing
