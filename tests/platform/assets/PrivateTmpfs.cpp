#include "PrivateTmpfs.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace quodra::testing {
namespace {

constexpr const char* kFolderVariable = "QUODRA_TEST_TMPFS";

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct statvfs Disk() {
    struct statvfs disk {};
    if (::statvfs(PrivateTmpfs::Folder().c_str(), &disk) != 0) ADD_FAILURE() << "the small disk cannot be measured";
    return disk;
}

}  // namespace

bool PrivateTmpfs::Inside() { return std::getenv(kFolderVariable) != nullptr; }

std::filesystem::path PrivateTmpfs::Folder() {
    const char* folder = std::getenv(kFolderVariable);
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

void PrivateTmpfs::RunThisTestInside(std::uint64_t sizeBytes) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    TempDir mountPoint;
    const std::string folder = (mountPoint.Path() / "disk").string();
    std::filesystem::create_directory(folder);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The child mounts the disk in its own namespace, then runs this one test there.
    const std::string command = "unshare -rm sh -c " +
                                ShellQuoted("mount -t tmpfs -o size=" + std::to_string(sizeBytes) +
                                            " tmpfs \"$0\" && exec env " + kFolderVariable + "=\"$0\" \"$@\"") +
                                " " + ShellQuoted(folder) + " " + ShellQuoted(program) + " " +
                                ShellQuoted("--gtest_filter=" + name) + " 2>&1";
    std::FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr) << "the child test could not be started";
    std::string output;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, child)) output.append(buffer, got);
    const int status = ::pclose(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test failed on its small disk (it needs unshare from util-linux and tmpfs mounts in a user "
           "namespace); its output:\n"
        << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

std::uint64_t PrivateTmpfs::BlockSize() { return Disk().f_frsize; }

std::uint64_t PrivateTmpfs::Available() {
    const struct statvfs disk = Disk();
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

bool PrivateTmpfs::LeaveAvailable(std::uint64_t bytes, const std::filesystem::path& filler) {
    const std::uint64_t available = Available();
    if (available < bytes) return false;
    std::ofstream out(filler, std::ios::binary | std::ios::app);
    const std::string block(BlockSize(), 'f');
    for (std::uint64_t left = available - bytes; left >= block.size(); left -= block.size()) out << block;
    out.close();
    return Available() == bytes;
}

}  // namespace quodra::testing
