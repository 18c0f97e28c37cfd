// A small disk for tests that fill one: the running test is run again in a child process
// (ChildTest) with a mount namespace of its own, in which a fresh tmpfs of a given size is
// mounted on a temporary folder (`unshare -rm`, util-linux). Nothing outside the child
// sees it.
//
//   TEST(DiskTest, Something) {
//       if (!PrivateTmpfs::Inside()) return PrivateTmpfs::RunThisTestInside(4 << 20);
//       ... the test, writing below PrivateTmpfs::Folder() ...
//   }
#pragma once

#include <cstdint>
#include <filesystem>

namespace quodra::testing {

class PrivateTmpfs {
public:
    // Whether this process is the child, with the small disk mounted.
    static bool Inside();
    // The small disk's folder; empty outside.
    static std::filesystem::path Folder();
    // Runs the current test in the child on a tmpfs of sizeBytes, and adds a failure (with
    // the child's output) unless the test passes there.
    static void RunThisTestInside(std::uint64_t sizeBytes);

    // Fills the small disk with a file (filler), so that exactly `bytes` stay available
    // (a multiple of the disk's block size). False when it holds less already.
    static bool LeaveAvailable(std::uint64_t bytes, const std::filesystem::path& filler);
    static std::uint64_t Available();
    static std::uint64_t BlockSize();
};

}  // namespace quodra::testing
