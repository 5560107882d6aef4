/*
 * Implements whole-file reads and crash-safe replacement with POSIX calls. writeFileAtomically
 * writes a mkostemp file beside the target, flushes and closes it, renames it over the target and
 * then syncs the folder. Its first call per folder also sweeps old temporaries through
 * removeLeftoverTemporaryFiles. A process-wide fault switch lets tests stop a write just before
 * its rename.
 */
#include "platform/AtomicFile.h"

#include "platform/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Atomic so a test can flip it while writes run on other threads.
std::atomic<AtomicWriteFault> g_fault{AtomicWriteFault::None};

// write may take fewer bytes than asked, so the loop resumes after the taken prefix. It retries on
// EINTR and gives up on an error or a zero-byte write.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// For example "a/b.txt" gives "a", "/x" gives "/" and "x" gives ".".
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// After the rename the folder entry itself must reach the disk, or a power
// cut could bring back the old name.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Keyed by the exact folder string. The lock only guards the set, so the sweep runs unlocked, and
// a later write to the same folder returns at once.
void sweepFolderOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(folder).second)
            return;
    }
    removeLeftoverTemporaryFiles(folder);
}

} // namespace

std::optional<std::string> readWholeFile(const std::string& path, size_t maxBytes) {
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // The checks use the opened descriptor, so they describe the same file that is then read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<size_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Checked before appending, so out never exceeds maxBytes.
        if (n < 0 || out.size() + static_cast<size_t>(n) > maxBytes) { // also a file that grows while read
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<std::string> moveDamagedFileAside(const std::string& path) {
    // Only a regular file holds data to keep; a link or a folder in the way
    // is the write's business.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string target = path + ".damaged";
    // With ".damaged" and ".damaged.2" present, the target becomes ".damaged.3". The loop stops at
    // 9.
    for (int n = 2; n <= 9 && ::lstat(target.c_str(), &info) == 0; ++n)
        target = path + ".damaged." + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        logf("cannot move the damaged {} aside: {}", path, std::strerror(errno));
        return std::nullopt;
    }
    logf("{} could not be read; kept as {}", path, target);
    return target;
}

void removeLeftoverTemporaryFiles(const std::string& folder, double minAgeSeconds) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const double now = static_cast<double>(::time(nullptr));
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        // mkostemp's six characters follow ".tmp."
        static constexpr std::string_view kMark = ".tmp.";
        // Needs at least one name character before the mark and six after it, so "a.tmp.Ab12Cd" is
        // the shortest match. The six characters themselves are not checked.
        if (name.size() < kMark.size() + 7 || name.substr(name.size() - 6 - kMark.size(), kMark.size()) != kMark)
            continue;
        std::string path = folder + "/" + std::string(name);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // now is taken once before the loop. With the default of 60, a file modified 30 seconds
        // ago is kept.
        if (now - static_cast<double>(info.st_mtime) < minAgeSeconds)
            continue;
        if (::unlink(path.c_str()) == 0)
            logf("removed {}, left by an interrupted write", path);
    }
    ::closedir(dir);
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, FileAccess access) {
    if (path.empty() || path.back() == '/')
        return false;
    sweepFolderOnce(folderOf(path));
    // The temporary lies in the target's folder, so the rename stays within one file system.
    std::string temp = path + ".tmp.XXXXXX";
    // mkostemp fills in the X's in place and creates the file with mode 0600. A failed fchmod
    // therefore aborts only for OwnerOnly, and a Shared file whose fchmod fails keeps 0600.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        logf("cannot write {}: {}", path, std::strerror(errno));
        return false;
    }
    // Reading umask would change it for every thread; data files get 0644.
    if (::fchmod(fd, access == FileAccess::OwnerOnly ? 0600 : 0644) != 0 && access == FileAccess::OwnerOnly) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }

    // Data is flushed before the rename, so the new name never points to unsynced bytes.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close always runs, and its own error also counts as a failure.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        logf("cannot write {}: {}", path, std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    // Returns before the unlink, leaving the temporary file as a crash would.
    if (g_fault.load() == AtomicWriteFault::CrashBeforeRename)
        return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        logf("cannot replace {}: {}", path, std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

void setAtomicWriteFaultForTesting(AtomicWriteFault fault) {
    g_fault = fault;
}

} // namespace platform
