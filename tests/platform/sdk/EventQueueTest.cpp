/*
 * Checks that the event queue keeps its events on disk, in order and within a byte limit.
 * Settings() names the same file throughout a test, so building another EventQueue stands for the
 * next run of the program. The later tests damage that file, or leave a stray one beside it,
 * before the queue is loaded again.
 */
#include "platform/sdk/EventQueue.h"

#include "platform/core/Log.h"
#include "platform/core/WholeFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::TempDir;
using Strings = std::vector<std::string>;

class EventQueueTest : public ::testing::Test {
protected:
    EventQueueSettings Settings(std::size_t maxBytes = 1024 * 1024) const {
        return {.file = m_dir.Path() / "events" / "q.queue", .maxBytes = maxBytes};
    }
    std::string FileText() const { return WholeFile::ReadText(Settings().file).value_or("<missing>"); }

    TempDir m_dir;
};

TEST_F(EventQueueTest, EventsSurviveANewQueueInTheirOrderAndPopTakesTheOldest) {
    {
        EventQueue queue(Settings());
        EXPECT_FALSE(std::filesystem::exists(Settings().file));  // nothing written before an event
        for (const char* e : {"a", "b", "c"}) EXPECT_TRUE(queue.Push(e));
    }
    EventQueue reloaded(Settings());
    EXPECT_EQ(reloaded.Peek(10), (Strings{"a", "b", "c"}));
    EXPECT_EQ(reloaded.Peek(2), (Strings{"a", "b"}));
    reloaded.Pop(2);
    // The events are read through a third queue, so this passes only if Pop changed the file and
    // not just the memory of reloaded.
    EXPECT_EQ(EventQueue(Settings()).Peek(10), Strings{"c"});
}

TEST_F(EventQueueTest, PastTheBoundTheOldestEventsAreDropped) {
    EventQueue queue(Settings(10));
    // The first two events take 8 bytes. The third would make 12, so "aaaa" goes and 8 remain;
    // Bytes() counts the events' text alone, not what the file adds around it.
    for (const char* e : {"aaaa", "bbbb", "cccc"}) queue.Push(e);  // 12 bytes > 10
    EXPECT_EQ(queue.Peek(10), (Strings{"bbbb", "cccc"}));
    EXPECT_EQ(queue.Bytes(), 8u);
    EXPECT_EQ(queue.Dropped(), 1u);
    // An event that can never fit is refused at once, and the events already stored are not
    // dropped to make room for it.
    EXPECT_FALSE(queue.Push("01234567890"));  // longer than the bound on its own
    EXPECT_FALSE(queue.Push("two\nlines"));
    EXPECT_EQ(queue.Peek(10), (Strings{"bbbb", "cccc"}));
    // A smaller bound on the next run drops the oldest of what was stored.
    EXPECT_EQ(EventQueue(Settings(5)).Peek(10), Strings{"cccc"});
}

TEST_F(EventQueueTest, TheDefaultBoundIsOneMebibyte) {
    EventQueue queue(Settings());
    const std::string event(10000, 'x');
    for (int i = 0; i < 110; ++i) queue.Push(event);
    EXPECT_EQ(queue.Size(), 104u);  // 104 x 10000 bytes fit in 1 MiB, 105 do not
    // The 110 events pushed less the 104 kept.
    EXPECT_EQ(queue.Dropped(), 6u);
}

TEST_F(EventQueueTest, DamageOnDiskCostsOnlyTheDamagedEvents) {
    {
        EventQueue queue(Settings());
        for (const char* e : {"first", "second", "third"}) queue.Push(e);
    }
    const std::string whole = FileText();
    struct Case {
        const char* what;
        std::string text;
        Strings kept;
    };
    // Only one letter changes and the length stays the same, so the damage can be noticed only by
    // checking the event's content.
    std::string flipped = whole;
    flipped[flipped.find("second")] = 'S';
    // Under the unknown header the events themselves are intact, but a format the queue does not
    // know is discarded whole.
    const std::vector<Case> cases = {
        {"torn last line", whole.substr(0, whole.size() - 3), {"first", "second"}},
        {"changed byte", flipped, {"first", "third"}},
        {"unknown header", "quodra-event-queue 9\n" + whole.substr(whole.find('\n') + 1), {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the queue opens the file.
        std::ofstream(Settings().file, std::ios::binary | std::ios::trunc) << c.text;
        LogCapture capture;
        EventQueue queue(Settings());
        EXPECT_EQ(queue.Peek(10), c.kept) << c.what;
    }
}

TEST_F(EventQueueTest, AnUnfinishedWriteLeftByACrashIsIgnored) {
    {
        EventQueue queue(Settings());
        queue.Push("kept");
    }
    // A crash between writing the next state and renaming it leaves this beside the queue.
    std::filesystem::path next = Settings().file;
    // Adds to the file name, giving q.queue.next; the operator /= would name a file inside a
    // folder.
    next += ".next";
    std::ofstream(next, std::ios::binary) << "quodra-event-queue 1\ngarbage";
    EventQueue queue(Settings());
    EXPECT_EQ(queue.Peek(10), Strings{"kept"});
    // Saving has to work although the leftover file already has the name used for the next state.
    queue.Push("more");
    EXPECT_EQ(EventQueue(Settings()).Peek(10), (Strings{"kept", "more"}));
}

}  // namespace
}  // namespace quodra
