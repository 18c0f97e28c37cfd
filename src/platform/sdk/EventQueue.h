// Events waiting to be sent, kept in one file of the data folder so that they survive a
// crash or a kill. Every change rewrites the file beside it and renames it into place, so
// the file on disk is always a whole earlier or later state, never a torn one; a line that
// does not match its checksum (a damaged disk) is skipped on loading. The queue is bounded:
// past maxBytes the oldest events are dropped. Thread-safe (the sender's answers arrive on
// the HTTP worker thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace quodra {

struct EventQueueSettings {
    std::filesystem::path file{};          // created with its folder on the first event
    std::size_t maxBytes = 1024 * 1024;  // of event text; the oldest go first past it
};

class EventQueue {
public:
    // Loads what an earlier run left in the file (nothing when it is missing or unreadable).
    explicit EventQueue(EventQueueSettings settings);

    // Adds one event (a line of text: a newline in it is refused) and writes the file.
    // False when refused: a newline, or longer than maxBytes on its own.
    bool Push(const std::string& event);
    // The oldest events, at most count of them, without taking them out.
    std::vector<std::string> Peek(std::size_t count) const;
    // Takes out the oldest count events (once they were delivered) and writes the file.
    void Pop(std::size_t count);

    // A batch for sending: the oldest events and the number of the first. Every event has a
    // number, one more than the one before it, so a batch stays known while newer events
    // push older ones out.
    struct Batch {
        std::uint64_t first = 0;
        std::vector<std::string> events{};
    };
    Batch PeekBatch(std::size_t count) const;
    // Takes out what is left of a delivered batch: the events numbered below end.
    void PopBefore(std::uint64_t end);

    std::size_t Size() const;
    std::size_t Bytes() const;    // of event text held
    std::size_t Dropped() const;  // oldest events dropped for the bound since construction
    const EventQueueSettings& Settings() const { return m_settings; }

private:
    void Load();
    void WriteLocked() const;

    EventQueueSettings m_settings;
    mutable std::mutex m_mutex;
    std::deque<std::string> m_events;
    std::uint64_t m_headNumber = 0;  // of m_events.front()
    std::size_t m_bytes = 0;
    std::size_t m_dropped = 0;
};

}  // namespace quodra
