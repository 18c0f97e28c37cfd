// A writer killed at random moments, again and again: every reopen must find one whole
// save, never a mix of two, never an older one than already seen, never a damaged file.
#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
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

// The child: saves generation after generation until it is killed. Tells the parent
// through ready once its first save is done. Never returns.
[[noreturn]] void WriteGenerations(const fs::path& file, int ready) {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
    int generation = store->GetInt("n", 0);
    bool told = false;
    while (true) {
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

TEST(PreferenceStoreCrashTest, AKilledWriterLeavesTheLastWholeSave) {
    testing::TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicroseconds(0, 6000);

    int seen = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            WriteGenerations(file, ready[1]);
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
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
        ASSERT_TRUE(log.Entries().empty()) << log.Entries().front().message;
        const int generation = store->GetInt("n", 0);
        if (waitForSave) {
            ASSERT_GT(generation, seen);
        } else {
            ASSERT_GE(generation, seen);
        }
        if (generation > 0) {
            for (int i = 0; i < kKeys; ++i) ASSERT_EQ(store->GetInt(Key(i), -1), generation) << Key(i);
            ASSERT_EQ(store->GetString("text"), Text(generation));
            ASSERT_EQ(store->GetFloat("half"), static_cast<float>(generation) / 2.0f);
        }
        seen = generation;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace quodra
