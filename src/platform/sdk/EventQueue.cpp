/*
 * Holds event lines in a deque and mirrors them to a text file: a header line, then one line per
 * event with its checksum. The constructor loads that file, and from then on memory is the truth:
 * each change is made to the deque first and the whole file is written again from it. Byte total,
 * head number and drop count must move together with the deque, all under one mutex. A sender
 * pairs PeekBatch with PopBefore, which work by event number rather than by position.
 */
#include "platform/sdk/EventQueue.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quodra {
namespace {

constexpr const char* kQueueHeader = "quodra-event-queue 1";

// Bytes are taken as unsigned char so that text above 0x7f hashes the same whether char is signed
// or not; the multiplication wraps at 32 bits.
std::uint32_t LineChecksum(const std::string& text) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string ChecksumText(const std::string& text) {
    char buffer[9];
    // Zero padding keeps the checksum at eight digits, which is why Load can expect the space at
    // index 8.
    std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(LineChecksum(text)));
    return buffer;
}

// Writes the whole text and flushes it to the disk before the rename makes it current.
bool WriteDurably(const std::filesystem::path& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t written = 0;
    // write may take only part of the text, so the loop goes on from the first byte not yet
    // written.
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    bool synced = ::fsync(fd) == 0;
    // close comes first in the test so that the descriptor is released even when fsync failed.
    return ::close(fd) == 0 && synced;
}

}  // namespace

// Load takes no lock: no other thread can know the object during construction.
EventQueue::EventQueue(EventQueueSettings settings) : m_settings(std::move(settings)) { Load(); }

void EventQueue::Load() {
    std::ifstream in(m_settings.file, std::ios::binary);
    if (!in) return;
    std::string line;
    if (!std::getline(in, line) || line != kQueueHeader) {
        Log::Warning("[Events] The event queue file is not one this version reads; starting empty");
        return;
    }
    std::size_t skipped = 0;
    while (std::getline(in, line)) {
        // A torn or changed line fails its checksum.
        std::size_t space = line.find(' ');
        // The space test must come first: with a space at index 8 the line has at least nine
        // characters, so substr(9) cannot throw. An empty event is valid and gives an empty rest.
        if (space != 8 || line.substr(0, 8) != ChecksumText(line.substr(9))) {
            ++skipped;
            continue;
        }
        std::string event = line.substr(9);
        m_bytes += event.size();
        m_events.push_back(std::move(event));
    }
    // The file may come from a run with a larger maxBytes. Events trimmed here are not counted in
    // m_dropped, and numbering starts at 0 with the first one kept.
    while (m_bytes > m_settings.maxBytes && !m_events.empty()) {
        m_bytes -= m_events.front().size();
        m_events.pop_front();
    }
    if (skipped > 0) Log::Warning("[Events] Skipped " + std::to_string(skipped) + " damaged queued event(s)");
}

bool EventQueue::Push(const std::string& event) {
    if (event.find('\n') != std::string::npos || event.size() > m_settings.maxBytes) return false;
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
    m_bytes += event.size();
    // Since the new event fits on its own, the loop ends before removing it. With maxBytes 100 and
    // events of 60 and 30 bytes, pushing 50 gives 140; dropping the 60 leaves 80.
    while (m_bytes > m_settings.maxBytes) {
        m_bytes -= m_events.front().size();
        m_events.pop_front();
        ++m_headNumber;
        ++m_dropped;
    }
    WriteLocked();
    return true;
}

std::vector<std::string> EventQueue::Peek(std::size_t count) const {
    std::lock_guard lock(m_mutex);
    std::size_t n = std::min(count, m_events.size());
    return {m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(n)};
}

void EventQueue::Pop(std::size_t count) {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < count && !m_events.empty(); ++i) {
        m_bytes -= m_events.front().size();
        m_events.pop_front();
        ++m_headNumber;
    }
    WriteLocked();
}

EventQueue::Batch EventQueue::PeekBatch(std::size_t count) const {
    std::lock_guard lock(m_mutex);
    std::size_t n = std::min(count, m_events.size());
    // Number and copies are taken under one lock, so they belong together.
    return {m_headNumber, {m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(n)}};
}

void EventQueue::PopBefore(std::uint64_t end) {
    std::lock_guard lock(m_mutex);
    bool changed = false;
    // If a batch was 5 to 7 (end 8) and a Push has since dropped 5, only 6 and 7 go; removing
    // three by count would also take the unsent 8.
    while (m_headNumber < end && !m_events.empty()) {
        m_bytes -= m_events.front().size();
        m_events.pop_front();
        ++m_headNumber;
        changed = true;
    }
    if (changed) WriteLocked();
}

std::size_t EventQueue::Size() const {
    std::lock_guard lock(m_mutex);
    return m_events.size();
}

std::size_t EventQueue::Bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::size_t EventQueue::Dropped() const {
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

// The caller holds m_mutex, which is not recursive, so nothing here may call a method that locks
// it.
void EventQueue::WriteLocked() const {
    std::ostringstream text;
    text << kQueueHeader << '\n';
    for (const std::string& event : m_events) text << ChecksumText(event) << ' ' << event << '\n';
    std::error_code error;
    std::filesystem::create_directories(m_settings.file.parent_path(), error);
    // The new file lies in the same folder, so the rename stays within one file system and
    // replaces the old file in one step.
    std::filesystem::path next = m_settings.file;
    next += ".next";
    if (!WriteDurably(next, text.str())) {
        Log::Warning("[Events] Cannot write the event queue; the events stay in memory");
        return;
    }
    std::filesystem::rename(next, m_settings.file, error);
    if (error) Log::Warning("[Events] Cannot replace the event queue file: " + error.message());
}

}  // namespace quodra
