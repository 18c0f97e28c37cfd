// A writer killed at random moments, again and again: every reopen must find one whole
// save, never a mix of two, never an older one than already seen, never a damaged file.
// The writer either saves, or wipes its store after copying it aside as the save
// manager's version wipe does: then every copy by its final name is a whole save too, and
// a wiped store always has a copy of what it held.
#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quodra {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 50;

std::string Key(int i) {
    std::string key = "k";
    return key.append(std::to_string(i));
}

// Long enough to span several database pages, and different for every generation.
std::string Text(int generation) {
    return std::string(500 + generation % 4000, static_cast<char>('a' + generation % 26));
}

enum class Writer {
    Saves,             // saves generation after generation
    WipesAfterACopy,   // before each generation copies the store aside and wipes it
};

struct KillCase {
    const char* name;
    Writer writer;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

// The child: writes generation after generation until it is killed. Tells the parent
// through ready once its first save is done. Never returns.
[[noreturn]] void WriteGenerations(const fs::path& file, Writer writer, int ready) {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
    int generation = store->GetInt("n", 0);
    bool told = false;
    while (true) {
        if (writer == Writer::WipesAfterACopy && generation > 0) {
            std::string error;
            if (!store->CopyAside("before-wipe", error)) _exit(5);
            store->DeleteAll();
        }
        ++generation;
        for (int i = 0; i < kKeys; ++i) store->SetInt(Key(i), generation);
        store->SetString("text", Text(generation));
        store->SetFloat("half", static_cast<float>(generation) / 2.0f);
        store->SetInt("n", generation);
        if (!store->Save()) _exit(3);
        if (!told) {
            told = write(ready, "r", 1) == 1;
            if (!told) _exit(4);
        }
    }
}

// The generation a store holds, every value checked to belong to it; 0 when empty.
int WholeGeneration(const PreferenceStore& store) {
    const int generation = store.GetInt("n", 0);
    if (generation == 0) {
        EXPECT_TRUE(store.Keys().empty());
        return 0;
    }
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(store.GetInt(Key(i), -1), generation) << Key(i);
    EXPECT_EQ(store.GetString("text"), Text(generation));
    EXPECT_EQ(store.GetFloat("half"), static_cast<float>(generation) / 2.0f);
    EXPECT_EQ(store.Keys().size(), static_cast<std::size_t>(kKeys + 3));
    return generation;
}

bool IsCopyByItsFinalName(const std::string& name) {
    if (name.rfind("prefs.sqlite.before-wipe-", 0) != 0) return false;
    for (const char* partOfAnother : {".partial", "-wal", "-shm", "-journal"})
        if (name.find(partOfAnother) != std::string::npos) return false;
    return true;
}

class PreferenceStoreCrashTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(PreferenceStoreCrashTest, AKilledWriterLeavesTheLastWholeSave) {
    testing::TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicroseconds(0, 6000);

    int seen = 0;
    std::set<fs::path> checkedCopies;
    std::set<int> copiedGenerations;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            WriteGenerations(file, GetParam().writer, ready[1]);
        }
        close(ready[1]);
        // Every other round the kill may also land while the child opens the store;
        // the others wait for one save first, so the generation must move on.
        const bool waitForSave = round % 2 == 0;
        if (waitForSave) {
            char byte = 0;
            ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer failed before its first save";
        }
        // Lets the writer run on for a random while, so the kill lands anywhere in a save.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(ready[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;

        LogCapture log;
        const int generation = WholeGeneration(*PreferenceStore::Open(file));
        if (waitForSave) {
            ASSERT_GT(generation, seen);
        } else {
            ASSERT_GE(generation, seen);
        }
        seen = generation;

        for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) {
            if (!IsCopyByItsFinalName(entry.path().filename().string()) || checkedCopies.count(entry.path())) continue;
            SCOPED_TRACE(entry.path().string());
            const int copied = WholeGeneration(*PreferenceStore::Open(entry.path()));
            EXPECT_GT(copied, 0);
            copiedGenerations.insert(copied);
            checkedCopies.insert(entry.path());
        }
        // The wipe of generation g - 1 happens only once its copy is whole.
        if (GetParam().writer == Writer::WipesAfterACopy && generation > 1)
            EXPECT_EQ(copiedGenerations.count(generation - 1), 1u) << "generation " << generation;
        ASSERT_TRUE(log.Entries().empty()) << log.Entries().front().message;
    }
    if (GetParam().writer == Writer::WipesAfterACopy) EXPECT_FALSE(checkedCopies.empty());
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Kills, PreferenceStoreCrashTest,
                         ::testing::Values(KillCase{"DuringSaves", Writer::Saves},
                                           KillCase{"DuringCopiesAndWipes", Writer::WipesAfterACopy}),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quodra
