/*
 * Runs the current gtest test again in a child process and collects its output and exit status.
 * The constructor starts a shell command that sets the role variable, filters for this one test
 * and sends both output streams to a file in the temporary folder. Kill() ends in Wait(), which
 * reaps the child and clears m_pid, so later calls return the stored status.
 */
#include "ChildTest.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace quodra::testing {
namespace {

constexpr const char* kRoleVariable = "QUODRA_TEST_CHILD";

}  // namespace

const char* ChildTest::Role() { return std::getenv(kRoleVariable); }

std::string ChildTest::Quoted(const std::string& text) {
    std::string quoted = "'";
    // A quote cannot be escaped inside single quotes, so it closes them, adds \' and opens them
    // again: it's becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ChildTest::ChildTest(const std::string& role, const std::string& wrapper) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::error_code ec;
    // Resolved here, because in the shell's command /proc/self would mean another process.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const std::string output = (m_folder.Path() / "output.txt").string();
    // exec replaces the shell, so without a wrapper m_pid is the test itself and SIGKILL reaches
    // it directly.
    const std::string command = "exec " + wrapper + " env " + kRoleVariable + "=" + Quoted(role) + " " +
                                Quoted(program) + " " + Quoted("--gtest_filter=" + name) + " >" + Quoted(output) +
                                " 2>&1";
    std::vector<std::string> args = {"/bin/sh", "-c", command};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        ADD_FAILURE() << "the child test could not be started: " << std::strerror(spawned);
        return;
    }
    m_pid = pid;
}

ChildTest::~ChildTest() {
    if (m_pid > 0) Kill();
}

int ChildTest::Wait() {
    if (m_pid <= 0) return m_status;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_status;
}

void ChildTest::Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    Wait();
}

std::string ChildTest::Output() const {
    std::ifstream in(m_folder.Path() / "output.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace quodra::testing
