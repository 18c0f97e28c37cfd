/*
 * Points the process-wide resource root at a test's folder for the life of the object and steps
 * its runtime by hand. Nested objects must end in reverse order, as each restores the root it
 * found.
 */
#include "support/TestRuntime.h"

#include "platform/core/Resources.h"
#include "support/TestPaths.h"

namespace quodra::testing {

TestRuntime::TestRuntime(std::filesystem::path resourceRoot) : m_previousRoot(Resources::Root()) {
    Resources::SetRoot(resourceRoot.empty() ? BuiltResources() : std::move(resourceRoot));
}

TestRuntime::~TestRuntime() { Resources::SetRoot(m_previousRoot); }

void TestRuntime::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) m_runtime.Tick(dt);
}

std::filesystem::path TestRuntime::BuiltResources() {
    return std::filesystem::path(QUODRA_TEST_ASSETS_DIR) / "resources";
}

}  // namespace quodra::testing
