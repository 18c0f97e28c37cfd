// Faults of the device under a store that is itself sound: a full disk, a read-only file
// or folder. None of them is damage: the store stays where it is, its values are used,
// one error says why changes cannot be saved, and saving resumes once the fault is gone.
// Each case runs in a child with a private tmpfs (support/MountNamespace.h).
#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"
#include "support/MountNamespace.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using testing::MountNamespace;
using Value = PreferenceStore::Value;

constexpr std::uint64_t kTmpfsBytes = 512 * 1024;

std::string FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A child's progress of 12 worlds of 20 levels (about 7 KB), and the values around it.
std::vector<std::pair<std::string, Value>> SavedValues() {
    std::string progress = R"({"m_worldProgressions":[)";
    for (int w = 0; w < 12; ++w) {
        progress += (w ? ",{" : "{") + std::string(R"("m_worldID":"world-)") + std::to_string(w) +
                    R"(","m_levelIDs":[)";
        for (int l = 0; l < 20; ++l)
            progress += (l ? ",\"" : "\"") + std::string("world-") + std::to_string(w) + "-level-" + std::to_string(l) +
                        "\"";
        progress += "]}";
    }
    progress += "]}";
    return {{"player.game.progress", progress},
            {"player.game.onboarding", 1},
            {"Level", 7},
            {"volume", 0.25f},
            {"PlayerName", std::string("Ada")}};
}

void Put(PreferenceStore& store, const std::string& key, const Value& value) {
    if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    if (const std::string* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

void ExpectSavedValues(const PreferenceStore& store) {
    for (const auto& [key, value] : SavedValues()) EXPECT_EQ(store.Get(key), value) << key;
}

std::vector<fs::path> MovedAside(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
    return found;
}

// Saves the values. With an unmerged log the writer ends without closing the store, as a
// killed game would, so the last save lies in the store's log and not yet in its file.
void SaveValues(const fs::path& file, bool unmergedLog) {
    if (!unmergedLog) {
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
        for (const auto& [key, value] : SavedValues()) Put(*store, key, value);
        ASSERT_TRUE(store->Save());
        return;
    }
    {
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
        store->SetInt("Level", 1);
        ASSERT_TRUE(store->Save());
    }
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
        for (const auto& [key, value] : SavedValues()) Put(*store, key, value);
        _exit(store->Save() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    fs::path log = file;
    log += "-wal";
    ASSERT_GT(fs::file_size(log), 0u) << "the last save should still be in the log";
}

struct DeviceFault {
    const char* name;
    bool beforeOpen;   // the fault is there when the store opens; otherwise it comes while it is open
    bool unmergedLog;  // the last save is still in the store's log
    bool (*make)(const fs::path& folder, const fs::path& file);
    bool (*lift)(const fs::path& folder, const fs::path& file);
    std::string reason;  // part of the one error line
};

template <std::uint64_t kFreeBytes>
bool FillDisk(const fs::path& folder, const fs::path&) {
    return MountNamespace::LeaveFree(folder / "filler", kFreeBytes);
}

bool EmptyDisk(const fs::path& folder, const fs::path&) { return fs::remove(folder / "filler"); }

bool FolderReadOnly(const fs::path& folder, const fs::path&) { return MountNamespace::RemountReadOnly(folder, true); }
bool FolderWritable(const fs::path& folder, const fs::path&) { return MountNamespace::RemountReadOnly(folder, false); }
bool FileReadOnly(const fs::path&, const fs::path& file) { return MountNamespace::BindReadOnly(file, true); }
bool FileWritable(const fs::path&, const fs::path& file) { return MountNamespace::BindReadOnly(file, false); }

std::string NoSpace() { return std::generic_category().message(ENOSPC); }

void PrintTo(const DeviceFault& fault, std::ostream* out) { *out << fault.name; }

class DeviceFaultTest : public ::testing::TestWithParam<DeviceFault> {};

TEST_P(DeviceFaultTest, LeavesTheStoreInPlaceUsesItsValuesAndSavesOnceTheFaultIsGone) {
    const DeviceFault& fault = GetParam();
    testing::TempDir dir;
    const fs::path folder = dir.Path() / "device";
    const MountNamespace::Outcome outcome = MountNamespace::Run(folder, kTmpfsBytes, [&] {
        const fs::path file = folder / "prefs.sqlite";
        SaveValues(file, fault.unmergedLog);
        const std::string big(64 * 1024, 'b');  // more than any of the free spaces

        LogCapture log;
        if (fault.beforeOpen) {
            ASSERT_TRUE(fault.make(folder, file));
        }
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
        if (!fault.beforeOpen) {
            ASSERT_TRUE(fault.make(folder, file));
        }
        const std::string bytesUnderFault = FileBytes(file);
        ExpectSavedValues(*store);

        store->SetString("big", big);
        store->SetInt("Level", 8);
        EXPECT_FALSE(store->Save());
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(store->GetInt("Level"), 8);  // kept in memory
        EXPECT_EQ(store->GetString("big"), big);

        const std::vector<std::string> errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
        EXPECT_NE(errors[0].find("'" + file.string() + "'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(fault.reason), std::string::npos) << errors[0];
        EXPECT_TRUE(MovedAside(folder).empty());
        EXPECT_EQ(FileBytes(file), bytesUnderFault);

        // The fault gone, the same run saves what it kept.
        ASSERT_TRUE(fault.lift(folder, file));
        log.Clear();
        EXPECT_TRUE(store->Save());
        EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
        store.reset();

        // A later run finds everything and saves normally.
        store = PreferenceStore::Open(file);
        EXPECT_EQ(store->GetString("big"), big);
        EXPECT_EQ(store->GetInt("Level"), 8);
        for (const auto& [key, value] : SavedValues()) {
            if (key == "Level") continue;
            EXPECT_EQ(store->Get(key), value) << key;
        }
        store->SetInt("Level", 9);
        EXPECT_TRUE(store->Save());
        store.reset();
        EXPECT_EQ(PreferenceStore::Open(file)->GetInt("Level"), 9);
        EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
        EXPECT_TRUE(MovedAside(folder).empty());
    });
    if (outcome.skipped) GTEST_SKIP() << outcome.reason;
    EXPECT_TRUE(outcome.passed);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceFaultTest,
    ::testing::Values(DeviceFault{"DiskFullAtOpen0K", true, false, FillDisk<0>, EmptyDisk, NoSpace()},
                      DeviceFault{"DiskFullAtOpen8K", true, false, FillDisk<8 * 1024>, EmptyDisk, NoSpace()},
                      DeviceFault{"DiskFullAtOpen16K", true, false, FillDisk<16 * 1024>, EmptyDisk, NoSpace()},
                      DeviceFault{"DiskFullAtOpen24K", true, false, FillDisk<24 * 1024>, EmptyDisk, NoSpace()},
                      DeviceFault{"DiskFullAtOpenWithLog", true, true, FillDisk<0>, EmptyDisk, "disk is full"},
                      DeviceFault{"DiskFillsWhileOpen0K", false, false, FillDisk<0>, EmptyDisk, "disk is full"},
                      DeviceFault{"DiskFillsWhileOpen8K", false, false, FillDisk<8 * 1024>, EmptyDisk, "disk is full"},
                      DeviceFault{"DiskFillsWhileOpen16K", false, false, FillDisk<16 * 1024>, EmptyDisk,
                                  "disk is full"},
                      DeviceFault{"DiskFillsWhileOpen24K", false, false, FillDisk<24 * 1024>, EmptyDisk,
                                  "disk is full"},
                      DeviceFault{"ReadOnlyFile", true, false, FileReadOnly, FileWritable, "read-only"},
                      DeviceFault{"ReadOnlyFolder", true, false, FolderReadOnly, FolderWritable, "read-only"},
                      DeviceFault{"ReadOnlyFolderWithLog", true, true, FolderReadOnly, FolderWritable, "read-only"}),
    [](const ::testing::TestParamInfo<DeviceFault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quodra
