// Whole-file reads and atomic whole-file writes, shared by the property-list
// and text-file units. A write goes to a temporary file in the same folder,
// is flushed to disk and then renamed over the target, so a reader sees
// either the old content or the new one, never a half-written file.
//
//   if (!platform::writeFileAtomically(path, bytes)) { /* old file untouched */ }
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Our data files are far smaller; anything larger was planted or is damaged.
inline constexpr size_t kMaxWholeFileBytes = 16u << 20;

// The whole file, or none when it does not exist, cannot be read, is larger
// than maxBytes, or is not a regular file (a device, a pipe or a folder,
// also behind a symbolic link): a link to /dev/zero must not read for ever.
std::optional<std::string> readWholeFile(const std::string& path, size_t maxBytes = kMaxWholeFileBytes);

// Who may read a written file: data files are readable by all; files that
// hold a password are the owner's alone, from the first byte written.
enum class FileAccess { Shared, OwnerOnly };

// Answers false, leaving any old file as it was, when the folder is missing,
// the disk is full or the rename fails.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         FileAccess access = FileAccess::Shared);

// Moves a file that could not be read out of the way, as "<path>.damaged"
// (then ".damaged.2" up to ".damaged.9", after which the last is replaced),
// so a new file can be written without destroying the old one unseen.
// Answers the new path, or none when there was no regular file to move.
std::optional<std::string> moveDamagedFileAside(const std::string& path);

// Removes the temporary files ("<name>.tmp.XXXXXX") that writes interrupted
// before their rename left in the folder, when they are older than
// minAgeSeconds (a write in progress elsewhere is left alone). The first
// atomic write into a folder does this once per process.
void removeLeftoverTemporaryFiles(const std::string& folder, double minAgeSeconds = 60);

// Test mode: makes the next writes stop just before the rename, as if the
// process died there; the temporary file stays behind and the write answers false.
enum class AtomicWriteFault { None, CrashBeforeRename };
void setAtomicWriteFaultForTesting(AtomicWriteFault fault);

} // namespace platform
