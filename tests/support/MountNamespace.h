// Device faults made real for a test, even when it runs as root (for whom file modes do
// not stop writes): a forked child gets a private mount namespace with a small tmpfs of
// its own, which it may fill up or remount read-only, and runs one piece of the test
// there. The child's assertions print as usual; the parent learns whether all held.
//
//   const MountNamespace::Outcome outcome = MountNamespace::Run(dir, 512 * 1024, [&] { ... });
//   if (outcome.skipped) GTEST_SKIP() << outcome.reason;
//   EXPECT_TRUE(outcome.passed);
//
// Where no mount namespace can be made (no privilege, no user namespaces), Run says so
// and the test skips. Single-threaded callers only (it forks).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace quodra::testing {

class MountNamespace {
public:
    struct Outcome {
        bool skipped = false;  // no private mount namespace or tmpfs here; reason says why
        std::string reason;
        bool passed = false;  // the child ran body and no assertion in it failed
    };

    // Mounts a tmpfs of `bytes` at `folder` (created) in a fresh mount namespace of a
    // forked child and runs body there; the mount is gone when the child ends.
    static Outcome Run(const std::filesystem::path& folder, std::uint64_t bytes, const std::function<void()>& body);

    // For use inside body. Each fails the test (and returns false) when the kernel refuses.
    // Writes or shrinks `filler` until exactly `bytes` are left free on its file system.
    static bool LeaveFree(const std::filesystem::path& filler, std::uint64_t bytes);
    static std::uint64_t FreeBytes(const std::filesystem::path& onFileSystem);
    // The tmpfs made by Run, read-only or writable again. Refused while a file on it is
    // open for writing.
    static bool RemountReadOnly(const std::filesystem::path& folder, bool readOnly);
    // One file made read-only where it lies (a read-only bind mount over it), or writable
    // again; its folder stays writable.
    static bool BindReadOnly(const std::filesystem::path& file, bool readOnly);
};

}  // namespace quodra::testing
