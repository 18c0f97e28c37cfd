/*
 * Starts the game through a shell and collects its stdout and stderr over one pipe. Start builds
 * the command line and spawns it, ReadMore appends what the pipe yields to m_output, and Wait
 * drains the pipe before it takes the exit status. m_pid stays set until Wait has reaped the
 * child, so after a successful Start a Wait must follow, directly or through Run, Stop or the
 * destructor, before the next Start can succeed.
 */
#include "support/GameProcess.h"

#include "support/TestPaths.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace quodra::testing {
namespace {

namespace fs = std::filesystem;

// Nothing can be escaped inside single quotes, so a quote in the text closes them, adds an escaped
// one and opens them again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

GameProcess::GameProcess() {
    // Some clients refuse a runtime folder that others may read.
    ::mkdir((Home() / "xdg-runtime").c_str(), 0700);
    fs::create_directories(Home() / "tmp");
}

GameProcess::~GameProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Reaps the killed child, so it has ended before m_home removes its folder.
        Wait();
    }
}

GameProcess::Result GameProcess::Run(const std::string& args, const std::string& wrapper) {
    if (!Start(args, wrapper)) return {-1, m_output};
    return Wait();
}

bool GameProcess::Start(const std::string& args, const std::string& wrapper) {
    if (m_pid > 0) return false;  // one run at a time: its output stays as it is
    m_output.clear();
    const std::string home = Home().string();
    const bool ownContent = args.find("--content-url") != std::string::npos;
    const std::string content = ownContent ? "" : "--content-url " + std::string(kUnreachableContentUrl) + " ";
    // exec hands the shell's process on to env, which hands it to the command after it. Without a
    // wrapper m_pid is thus the game's own process, and signals reach it directly. wrapper and
    // args stay unquoted so that the shell splits them into words.
    const std::string command = "cd " + Quoted(home) + " && exec env HOME=" + Quoted(home) +
                                " XDG_DATA_HOME=" + Quoted(home + "/xdg-data") +
                                " XDG_CACHE_HOME=" + Quoted(home + "/xdg-cache") +
                                " XDG_CONFIG_HOME=" + Quoted(home + "/xdg-config") +
                                " XDG_STATE_HOME=" + Quoted(home + "/xdg-state") +
                                " XDG_RUNTIME_DIR=" + Quoted(home + "/xdg-runtime") +
                                " TMPDIR=" + Quoted(home + "/tmp") + " " + wrapper + " " +
                                Quoted(QUODRA_GAME_BINARY) + " " + content + args;

    int fds[2];
    // Close-on-exec keeps these two descriptors out of the child, while the copies dup2 makes for
    // stdout and stderr lose the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_output = std::string("no pipe for the game's output: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<std::string> argvText = {"/bin/sh", "-c", command};
    std::vector<char*> argv;
    for (std::string& arg : argvText) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        m_output = std::string("the game could not be started: ") + std::strerror(spawned);
        return false;
    }
    m_pid = pid;
    m_outputFd = fds[0];
    return true;
}

bool GameProcess::WaitForOutput(std::string_view text) {
    // Only the tail can complete a match that the output before it did not hold.
    std::size_t from = 0;
    while (m_output.find(text, from) == std::string::npos) {
        // With 5 characters sought and 100 read so far, the next search starts at 96, so a match
        // split over two reads is found.
        from = m_output.size() >= text.size() ? m_output.size() - text.size() + 1 : 0;
        if (!ReadMore()) return false;
    }
    return true;
}

GameProcess::Result GameProcess::Stop() {
    if (m_pid > 0) ::kill(m_pid, SIGTERM);
    return Wait();
}

GameProcess::Result GameProcess::Wait() {
    // Reading comes before waitpid because a child blocked on a full pipe would never exit.
    while (ReadMore()) {
    }
    Result result;
    result.output = m_output;
    if (m_pid <= 0) return result;
    int raw = 0;
    while (::waitpid(m_pid, &raw, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

bool GameProcess::ReadMore() {
    if (m_outputFd < 0) return false;
    char buffer[4096];
    ssize_t n = 0;
    do {
        n = ::read(m_outputFd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    // The end of the output and a read error are treated alike; later calls return false at once.
    if (n <= 0) {
        ::close(m_outputFd);
        m_outputFd = -1;
        return false;
    }
    m_output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

}  // namespace quodra::testing
