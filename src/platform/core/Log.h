// The game's log: three levels, written to stderr, to an optional log file and to any
// LogCapture alive at the time (tests assert on captured lines exactly).
// Thread-safe: asset loads on worker threads may log.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

enum class LogLevel { Info, Warning, Error };

std::string_view ToString(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string message;

    bool operator==(const LogEntry&) const = default;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Also append every line to this file, created if missing: what it held is kept. False
    // when it cannot be opened, the reason (the system's, e.g. "Is a directory") given in
    // whyNot or else logged; the log then goes on to stderr alone.
    static bool OpenFile(const std::filesystem::path& path, std::string* whyNot = nullptr);
    static void CloseFile();

    // stderr output can be silenced (captures and the file still see every line).
    static void SetEchoToStderr(bool echo);
};

// While alive, records every logged line. Captures nest: each sees every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Messages(LogLevel level) const;
    void Clear();

private:
    friend class Log;
    std::vector<LogEntry> m_entries;
};

}  // namespace quodra
