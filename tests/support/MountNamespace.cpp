/*
 * Runs a test body in a forked child whose mounts are its own. The child enters a private mount
 * namespace, mounts the tmpfs, and tells the parent over a pipe either 'S' with a reason to skip
 * or 'R' for ready; only after 'R' does body run. Its verdict then comes back as the exit status,
 * which the parent reads once the pipe has closed. The remaining methods change or measure file
 * systems from within body, where their mounts stay invisible to the parent.
 */
#include "support/MountNamespace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quodra::testing {
namespace {

namespace fs = std::filesystem;

// Reads errno, so it must be called right after the call that failed.
std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

// The flush sends the buffered text before the state is tested, so a refusal by the kernel shows
// up in the result.
bool WriteWhole(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.flush();
    return static_cast<bool>(file);
}

// A mount namespace of the child's own, with no mount shared back to the parent's. As
// root unshare alone does it; otherwise a user namespace where this user is root.
std::string EnterPrivateMounts() {
    if (unshare(CLONE_NEWNS) != 0) {
        // Both ids are read before unshare, since in a new user namespace they show as unmapped
        // until the maps are written.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Why("cannot make a mount namespace (unshare)");
        // Without privilege the kernel accepts gid_map only after setgroups is denied. A map line
        // of "0 1000 1" makes outside user 1000 root inside, for that single id.
        if (!WriteWhole("/proc/self/setgroups", "deny") ||
            !WriteWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return Why("cannot map the user into its namespace");
    }
    // Where the root mount is shared, the tmpfs would otherwise show up in the parent's namespace
    // too.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Why("cannot make the mounts private");
    return {};
}

// _exit skips the exit handlers and static destructors copied from the parent, and with them the
// flushing of stdio, hence the explicit flushes.
[[noreturn]] void EndChild(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

void Tell(int pipe, char kind, const std::string& text) {
    const std::string message = kind + text;
    if (write(pipe, message.data(), message.size()) < 0) EndChild(3);
}

}  // namespace

MountNamespace::Outcome MountNamespace::Run(const fs::path& folder, std::uint64_t bytes,
                                            const std::function<void()>& body) {
    std::error_code ignored;
    // A failure here shows up later, when the child cannot mount on the missing folder.
    fs::create_directories(folder, ignored);
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << Why("pipe");
        return {};
    }
    // Text still buffered at the fork would be printed by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << Why("fork");
        return {};
    }
    if (child == 0) {
        close(channel[0]);
        if (std::string reason = EnterPrivateMounts(); !reason.empty()) {
            Tell(channel[1], 'S', reason);
            EndChild(0);
        }
        const std::string options = "size=" + std::to_string(bytes);
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            Tell(channel[1], 'S', Why("cannot mount a tmpfs"));
            EndChild(0);
        }
        Tell(channel[1], 'R', "");
        close(channel[1]);
        try {
            // An exception that left this call would unwind into the child's copy of the test
            // runner, so a standard one becomes a failure here.
            body();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the body threw: " << error.what();
        }
        EndChild(::testing::Test::HasFailure() ? 1 : 0);
    }
    // While the parent held a write end, its read loop would never see the end of the pipe.
    close(channel[1]);
    std::string told;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0) told.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << Why("waitpid");
        return {};
    }
    Outcome outcome;
    // Checked before the status, because a child that skips exits with 0 as well.
    if (!told.empty() && told[0] == 'S') {
        outcome.skipped = true;
        outcome.reason = told.substr(1);
        return outcome;
    }
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "the child died of signal " << WTERMSIG(status);
        return outcome;
    }
    outcome.passed = told == "R" && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

std::uint64_t MountNamespace::FreeBytes(const fs::path& onFileSystem) {
    struct statvfs info {};
    if (statvfs(onFileSystem.c_str(), &info) != 0) {
        ADD_FAILURE() << Why("statvfs " + onFileSystem.string());
        return 0;
    }
    // Widened before multiplying; 128 free blocks of 4096 bytes give 524288.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// bytes must be a multiple of the file system's block size, as FreeBytes reports whole blocks.
// With 65536 free and 4096 wanted, 61440 zeros are appended; with too little free, the filler is
// cut by the difference.
bool MountNamespace::LeaveFree(const fs::path& filler, std::uint64_t bytes) {
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) {
        ADD_FAILURE() << Why("open " + filler.string());
        return false;
    }
    // The file system counts whole blocks, and a file's own blocks may cost a little more
    // than its bytes: size, then look again, a few times.
    bool exact = false;
    for (int attempt = 0; attempt < 8 && !exact; ++attempt) {
        const std::uint64_t free = FreeBytes(filler.parent_path());
        // Also moves the offset to the end, so the write appends, even after a truncation.
        const off_t size = lseek(fd, 0, SEEK_END);
        if (free == bytes) {
            exact = true;
        } else if (free > bytes) {
            const std::string zeros(free - bytes, '\0');
            // A write stopped by a full file system is no failure: the next attempt measures again
            // and shrinks the filler.
            if (write(fd, zeros.data(), zeros.size()) < 0 && errno != ENOSPC) break;
        } else if (ftruncate(fd, size - static_cast<off_t>(bytes - free)) != 0) {
            break;
        }
    }
    close(fd);
    if (!exact) ADD_FAILURE() << "could not leave " << bytes << " bytes free, " << FreeBytes(filler.parent_path())
                              << " are";
    return exact;
}

bool MountNamespace::RemountReadOnly(const fs::path& folder, bool readOnly) {
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0) return true;
    ADD_FAILURE() << Why("remount " + folder.string());
    return false;
}

bool MountNamespace::BindReadOnly(const fs::path& file, bool readOnly) {
    if (!readOnly) {
        if (umount(file.c_str()) == 0) return true;
        ADD_FAILURE() << Why("umount " + file.string());
        return false;
    }
    // Two calls are needed, since the kernel ignores the read-only flag while it makes a bind
    // mount.
    if (mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        mount(nullptr, file.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
        return true;
    ADD_FAILURE() << Why("read-only bind mount of " + file.string());
    return false;
}

}  // namespace quodra::testing
