/*
 * Follows the availability check of the cloud services from the component that asks to the answer
 * it receives. The component asks in its first frame, a worker does the check, and the answer
 * waits in the main thread's queue until a later frame delivers it. The tests use that gap: one
 * looks at the state before and after delivery, the other removes the component in between.
 */
#include "startup/CloudServicesInitializer.h"

#include "platform/app/AppPaths.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/sdk/CloudServices.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

// Points AppPaths at a folder for one test.
class DataDirScope {
public:
    // The folder is a process-wide setting. Undoing it in the destructor also covers a test that a
    // failed ASSERT leaves early.
    explicit DataDirScope(const std::filesystem::path& dir) { AppPaths::Configure(dir); }
    ~DataDirScope() { AppPaths::Configure(std::nullopt); }
    // A copy would clear the setting when it died, while the first scope was still in use.
    DataDirScope(const DataDirScope&) = delete;
    DataDirScope& operator=(const DataDirScope&) = delete;
};

TEST(CloudServicesInitializerTest, TheAnswerReachesTheComponentOnTheMainThreadAndOnlyAvailableKeepsTheApp) {
    TempDir dir;
    struct Case {
        const char* name;
        std::filesystem::path dataDir;
        bool available;
        Lines errors;
    };
    // The second folder cannot be created because its parent is a regular file, which makes the
    // check fail without any faked service.
    const std::vector<Case> cases = {
        {"writable folder", dir.Path() / "data", true, {}},
        {"folder under a file",
         dir.Write("plain-file", "x") / "data",
         false,
         {"[Cloud] Some dependencies of the cloud services could not be resolved (status 2); "
          "the game goes on without them"}},
    };
    for (const Case& c : cases) {
        // Declared before the runtime, so it is destroyed after it and the folder stays set for as
        // long as the runtime lives.
        DataDirScope data(c.dataDir);
        testing::TestRuntime runtime;
        auto* initializer = GameObject::Create("Cloud")->AddComponent<CloudServicesInitializer>();
        LogCapture log;
        runtime.Step();  // Start asks the layer
        CloudServices* cloud = runtime->Find<CloudServices>();
        ASSERT_NE(cloud, nullptr) << c.name;
        // Waits for the worker only. It does not run the queue, so the state between answer and
        // delivery can be checked without a race.
        cloud->WaitForCheck();
        // Answered on the worker, but not yet brought over.
        EXPECT_EQ(initializer->m_cloudApp, nullptr) << c.name;
        EXPECT_EQ(runtime->Find<MainThreadQueue>()->Pending(), 1u) << c.name;

        runtime.Step();
        EXPECT_EQ(initializer->m_cloudApp != nullptr, c.available) << c.name;
        if (c.available) {
            EXPECT_EQ(initializer->m_cloudApp, cloud->DefaultApp()) << c.name;
            EXPECT_EQ(initializer->m_cloudApp->dataDir, c.dataDir) << c.name;
        }
        EXPECT_EQ(log.Messages(LogLevel::Error), c.errors) << c.name;
        // The instance is registered whether or not the services are available.
        EXPECT_EQ(CloudServicesInitializer::Instance(), initializer) << c.name;
    }
}

TEST(CloudServicesInitializerTest, AnAnswerForAComponentThatHasGoneIsDropped) {
    // Each way the component can go while the worker runs; under ASan an answer written
    // through a freed component fails here.
    enum class Gone { ObjectDestroyed, SceneUnloaded, RuntimeEnded };
    struct Case {
        const char* name;
        Gone how;
    };
    const Case cases[] = {
        {"object destroyed", Gone::ObjectDestroyed},
        {"scene unloaded", Gone::SceneUnloaded},
        {"runtime ended", Gone::RuntimeEnded},
    };
    TempDir dir;
    DataDirScope data(dir.Path() / "data");
    for (const Case& c : cases) {
        LogCapture log;
        // Held by pointer so that one case can end the runtime in the middle of the test.
        auto runtime = std::make_unique<testing::TestRuntime>();
        // Turns false when the component goes, which lets the test confirm the removal without
        // touching freed memory.
        Ref<CloudServicesInitializer> initializer;
        (*runtime)->RegisterScene("Start", [&] {
            initializer = GameObject::Create("Cloud")->AddComponent<CloudServicesInitializer>();
        });
        (*runtime)->RegisterScene("Next", [] {});
        (*runtime)->LoadScene("Start");
        runtime->Step();  // Start: the worker is on its way
        ASSERT_TRUE(initializer) << c.name;
        CloudServices* cloud = (*runtime)->Find<CloudServices>();
        ASSERT_NE(cloud, nullptr) << c.name;
        switch (c.how) {
            case Gone::ObjectDestroyed: DestroyImmediate(&initializer->GetGameObject()); break;
            case Gone::SceneUnloaded: (*runtime)->LoadScene("Next"); break;
            case Gone::RuntimeEnded: runtime.reset(); break;
        }
        EXPECT_FALSE(initializer) << c.name;
        // When the runtime has ended, the cloud pointer is dangling too, so nothing in this block
        // may run.
        if (runtime) {
            // A frame first: it frees what was destroyed, and the answer usually comes after.
            runtime->Step();
            cloud->WaitForCheck();
            runtime->Step();
            // The answer was taken off the queue and dropped, not left waiting for a component
            // that will never return.
            EXPECT_EQ((*runtime)->Find<MainThreadQueue>()->Pending(), 0u) << c.name;
            EXPECT_EQ(CloudServicesInitializer::Instance(), nullptr) << c.name;
        }
        EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << c.name;
    }
}

}  // namespace
}  // namespace quodra
