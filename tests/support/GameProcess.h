// Runs the game binary as a child process with a home of its own, as a player would start
// it but without reaching the player's files or the network:
// - HOME, the XDG base folders, XDG_RUNTIME_DIR and TMPDIR point into a fresh temporary
//   folder, which is also the working folder, so whatever the game or the libraries below
//   it write (preferences, downloaded content, shader caches, sound-server files) stays
//   there and goes with this object;
// - a run whose arguments give no --content-url gets a loopback address where nothing
//   listens (port 9), so the build's content host is never looked up.
// One run at a time; a game still running when the object goes is killed.
#pragma once

#include "support/TempDir.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quodra::testing {

class GameProcess {
public:
    struct Result {
        int status = -1;     // the exit status; -1 when the game did not exit by itself
        std::string output;  // stdout and stderr, interleaved as written
    };

    // The content address a run gets when its arguments name none.
    static constexpr std::string_view kUnreachableContentUrl = "http://127.0.0.1:9";

    GameProcess();
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The child's HOME. Its XDG_DATA_HOME is Home()/"xdg-data" and its XDG_CACHE_HOME
    // Home()/"xdg-cache", so a run that falls back to HOME (~/.local/share) is told apart.
    const std::filesystem::path& Home() const { return m_home.Path(); }

    // Runs the game to its end. args are shell words (quote paths); wrapper is a command
    // put before the game's, e.g. "env -u DISPLAY" or "xvfb-run -a".
    Result Run(const std::string& args, const std::string& wrapper = "");

    // Starts the game and returns at once; false when it could not be started (the reason
    // is in Output) or a run is still going.
    bool Start(const std::string& args, const std::string& wrapper = "");
    // Reads the running game's output until it holds text; false when the game ended first.
    bool WaitForOutput(std::string_view text);
    // Asks the running game to quit as a desktop session does (SIGTERM) and waits for it.
    Result Stop();
    // Waits for the running game to end by itself.
    Result Wait();

    const std::string& Output() const { return m_output; }  // of the current or last run

private:
    bool ReadMore();  // false at the end of the output

    TempDir m_home;
    pid_t m_pid = -1;
    int m_outputFd = -1;
    std::string m_output;
};

}  // namespace quodra::testing
