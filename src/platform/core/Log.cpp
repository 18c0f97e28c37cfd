/*
 * Fans each logged line out to stderr, an optional file and the live captures, all held in one
 * process-wide state behind a single mutex. The level shortcuts funnel into Write, which formats
 * the line and delivers it under that lock. Captures join and leave the shared list as they are
 * built and destroyed, and reading one takes the same lock because Write may be filling it from
 * another thread.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace quodra {
namespace {

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;  // opened for appending: a log never overwrites
    bool echo = true;
    std::vector<LogCapture*> captures;
};

LogState& State() {
    // Built on first use, so logging also works while other static objects are still being
    // initialized.
    static LogState state;
    return state;
}

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::string line = std::string(ToString(level)) + ": " + std::string(message) + "\n";
    if (state.echo) std::fputs(line.c_str(), stderr);
    if (state.file) {
        std::fwrite(line.data(), 1, line.size(), state.file);
        std::fflush(state.file);
    }
    // Captures get the bare message, without the level prefix and newline that stderr and the file
    // receive.
    for (LogCapture* capture : state.captures) capture->m_entries.push_back({level, std::string(message)});
}

bool Log::OpenFile(const std::filesystem::path& path, std::string* whyNot) {
    // Kept outside the locked scope: Error below locks the same non-recursive mutex, so it may run
    // only after that scope has ended.
    std::string reason;
    {
        LogState& state = State();
        std::lock_guard lock(state.mutex);
        if (state.file) std::fclose(state.file);
        // Cleared so that a value left by an earlier call is not reported as this failure's
        // reason.
        errno = 0;
        state.file = std::fopen(path.c_str(), "a");
        if (state.file) return true;
        reason = errno != 0 ? std::strerror(errno) : "unknown error";
    }
    if (whyNot)
        *whyNot = reason;
    else
        Error("Cannot open the log file " + path.string() + " (" + reason + ")");
    return false;
}

void Log::CloseFile() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    state.file = nullptr;
}

void Log::SetEchoToStderr(bool echo) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.echo = echo;
}

LogCapture::LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.captures, this);
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(State().mutex);
    return m_entries;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::lock_guard lock(State().mutex);
    std::vector<std::string> out;
    for (const LogEntry& entry : m_entries)
        if (entry.level == level) out.push_back(entry.message);
    return out;
}

void LogCapture::Clear() {
    std::lock_guard lock(State().mutex);
    m_entries.clear();
}

}  // namespace quodra
