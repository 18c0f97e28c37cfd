/*
 * Checks the asynchronous dependency check of CloudServices: its answer, the thread that gives it,
 * and the default app that exists only after a good answer. Check() turns the callback into a
 * plain return value, while the last test uses WaitForCheck instead.
 */
#include "platform/sdk/CloudServices.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace quodra {
namespace {

using testing::TempDir;

struct Answer {
    CloudDependencyStatus status;
    std::thread::id thread;
};

// Blocks until the callback has filled the promise, and would wait forever if no answer came. The
// callback must run only once, as a second set_value throws.
Answer Check(CloudServices& services) {
    std::promise<Answer> answer;
    services.CheckAndFixDependenciesAsync(
        [&](CloudDependencyStatus status) { answer.set_value({status, std::this_thread::get_id()}); });
    return answer.get_future().get();
}

TEST(CloudServicesTest, TheCheckAnswersOnAWorkerThreadAndMakesTheDefaultAppOnlyWhenAvailable) {
    TempDir dir;
    struct Case {
        std::filesystem::path dataDir;
        CloudDependencyStatus status;
    };
    // The first folder and its parent do not exist yet and must be made. The last path lies below
    // a regular file, where no folder can be created.
    const std::vector<Case> cases = {
        {dir.Path() / "made" / "here", CloudDependencyStatus::Available},
        {"", CloudDependencyStatus::UnavailableDisabled},
        {dir.Write("a-file", "x") / "below", CloudDependencyStatus::UnavailableOther},
    };
    for (const Case& c : cases) {
        CloudServices services(c.dataDir);
        EXPECT_EQ(services.DefaultApp(), nullptr);
        Answer answer = Check(services);
        EXPECT_EQ(answer.status, c.status) << c.dataDir;
        EXPECT_NE(answer.thread, std::this_thread::get_id());
        bool available = c.status == CloudDependencyStatus::Available;
        // Read straight after the answer, so the app has to be in place before the callback is
        // called.
        EXPECT_EQ(services.DefaultApp() != nullptr, available) << c.dataDir;
        if (available) {
            EXPECT_TRUE(std::filesystem::is_directory(c.dataDir));
        }
    }
}

TEST(CloudServicesTest, WaitForCheckReturnsOnceTheAnswerHasBeenGiven) {
    TempDir dir;
    CloudServices services(dir.Path() / "data");
    services.WaitForCheck();  // none running: returns at once
    // A plain bool is enough because WaitForCheck orders the worker's write before the read below.
    bool answered = false;    // written on the worker, read after the wait
    services.CheckAndFixDependenciesAsync([&](CloudDependencyStatus) { answered = true; });
    services.WaitForCheck();
    EXPECT_TRUE(answered);
    EXPECT_NE(services.DefaultApp(), nullptr);
}

}  // namespace
}  // namespace quodra
