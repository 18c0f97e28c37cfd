/*
 * Gives a test a small disk by running it again in a child process that mounts one. The child's
 * role text carries the disk's folder, and from it Inside and Folder tell the two processes apart.
 * The functions that measure and fill the disk work on that folder, so they are for use in the
 * child.
 */
#include "PrivateTmpfs.h"

#include "ChildTest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <fstream>
#include <string>

namespace quodra::testing {
namespace {

// The role is this prefix followed by the folder: "tmpfs:/tmp/x/disk" stands for the folder
// /tmp/x/disk.
constexpr std::string_view kRolePrefix = "tmpfs:";

// The word struct is required here, because the function statvfs has the same name and hides the
// type.
struct statvfs Disk() {
    struct statvfs disk {};
    if (::statvfs(PrivateTmpfs::Folder().c_str(), &disk) != 0) ADD_FAILURE() << "the small disk cannot be measured";
    return disk;
}

}  // namespace

bool PrivateTmpfs::Inside() { return !Folder().empty(); }

std::filesystem::path PrivateTmpfs::Folder() {
    const char* role = ChildTest::Role();
    if (!role || !std::string_view(role).starts_with(kRolePrefix)) return {};
    return std::filesystem::path(std::string(std::string_view(role).substr(kRolePrefix.size())));
}

void PrivateTmpfs::RunThisTestInside(std::uint64_t sizeBytes) {
    TempDir mountPoint;
    const std::string folder = (mountPoint.Path() / "disk").string();
    std::filesystem::create_directory(folder);
    // The child mounts the disk in its own namespace, then runs this one test there.
    const std::string mount = "mount -t tmpfs -o size=" + std::to_string(sizeBytes) + " tmpfs " +
                              ChildTest::Quoted(folder) + " && exec \"$@\"";
    // sh -c takes the first word after its script as $0. The word "child" fills that place, so
    // "$@" in the script holds only what follows it. The exec there replaces the shell, so the
    // exit status is that of the command itself.
    ChildTest child(std::string(kRolePrefix) + folder, "unshare -rm sh -c " + ChildTest::Quoted(mount) + " child");
    const int status = child.Wait();
    const std::string output = child.Output();
    EXPECT_EQ(status, 0) << "the test failed on its small disk (it needs unshare from util-linux and tmpfs mounts "
                            "in a user namespace); its output:\n"
                         << output;
    // An exit status of 0 is not enough, since a run in which no test matched also ends with 0.
    // This line asks for proof that one test ran and passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}
std::uint64_t PrivateTmpfs::BlockSize() { return Disk().f_frsize; }

std::uint64_t PrivateTmpfs::Available() {
    const struct statvfs disk = Disk();
    // f_bavail counts blocks of f_frsize bytes, the ones open to ordinary users. The cast keeps
    // the product in 64 bits.
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

bool PrivateTmpfs::LeaveAvailable(std::uint64_t bytes, const std::filesystem::path& filler) {
    const std::uint64_t available = Available();
    if (available < bytes) return false;
    std::ofstream out(filler, std::ios::binary | std::ios::app);
    const std::string block(BlockSize(), 'f');
    // Only whole blocks are written: with 1048576 bytes available, 8192 to leave and blocks of
    // 4096, that makes 254 blocks.
    for (std::uint64_t left = available - bytes; left >= block.size(); left -= block.size()) out << block;
    // Closed before measuring again, because bytes still in the stream's buffer take no room on
    // the disk yet.
    out.close();
    return Available() == bytes;
}

}  // namespace quodra::testing
