// The running test again, in a child process of the same program running this test alone,
// told its role by an environment variable: for tests that kill a process at a moment of
// their choosing, or give it a small disk of its own (PrivateTmpfs).
//
//   TEST(DownloadKillTest, Something) {
//       if (const char* role = ChildTest::Role()) return RunAsChild(role);
//       ChildTest child("download");
//       ... wait for a moment, then child.Kill() ...
//   }
#pragma once

#include "support/TempDir.h"

#include <sys/types.h>

#include <string>

namespace quodra::testing {

class ChildTest {
public:
    // The role this process was started with; null when no test started it.
    static const char* Role();

    // Starts the current test in a child with that role. wrapper: shell words put before
    // the child's command (which they get as their arguments), e.g. "unshare -rm".
    explicit ChildTest(const std::string& role, const std::string& wrapper = "");
    // A child still running is killed.
    ~ChildTest();
    ChildTest(const ChildTest&) = delete;
    ChildTest& operator=(const ChildTest&) = delete;

    bool Started() const { return m_pid > 0 || m_status != -1; }
    // Waits for the child to end; its exit status, or -1 when it was killed or never ran.
    int Wait();
    // SIGKILL, as a phone does to an app it closes, and waits for it.
    void Kill();
    // Everything the child wrote to stdout and stderr so far.
    std::string Output() const;

    // Shell quoting for the words of a wrapper.
    static std::string Quoted(const std::string& text);

private:
    TempDir m_folder;  // the child's output
    pid_t m_pid = -1;
    int m_status = -1;
};

}  // namespace quodra::testing
