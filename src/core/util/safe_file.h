// Writing module files so that a failure never damages the file in place.
//
// A writer builds the complete new content, writes it under a temporary
// name with WriteFileDurably (every write checked, then fsync and close) and
// only then moves it over the module with ReplaceFile, optionally keeping
// the previous version as a backup (one generation). Each step reports a
// failure as FileWriteError, whose what() names the file and carries the
// system's message ("No space left on device", "Permission denied", ...).
// After a failure the target file still holds its previous content and the
// partial temporary file is gone.
//
// Paths are plain file-system paths. Not thread-safe with respect to the
// test hook below; otherwise the functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qm {

class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Creates or truncates path and writes data as its whole content: short
// writes are continued, every error is checked, the data is flushed to the
// device (fsync) and the file closed with its close result checked. On
// failure the partial file is removed and FileWriteError is thrown.
void WriteFileDurably(const std::string& path, std::string_view data);
// The same with the content given as pieces, written one after the other
// (gathered into few system calls), so that a writer can pass parts of a
// file it already holds without joining them first.
void WriteFileDurably(const std::string& path, std::span<const std::string_view> pieces);

// Moves the completely written file new_file over target (an atomic rename).
// When backup is not empty, the previous target becomes backup first: a hard
// link where the file system allows, a durable copy otherwise, made as
// BackupWorkFile(backup) and renamed over the old backup. So neither target
// nor (once made) the backup is ever missing, whenever the process may die.
// On failure target keeps its previous content, new_file is
// removed, and FileWriteError is thrown. The files the renames replace (the
// old backup, or the old target when no backup keeps it) are freed by a
// background thread shortly after, not within the call.
void ReplaceFile(const std::string& new_file, const std::string& target, const std::string& backup);

// Copies the content of from into the new file to with WriteFileDurably.
// Throws FileWriteError ("Cannot read " + from + ... when from cannot be read).
void CopyFileDurably(const std::string& from, const std::string& to);

// The name under which ReplaceFile prepares a new backup: backup + ".new".
std::string BackupWorkFile(const std::string& backup);

// Removes the work files that a replacement cut short by a crash leaves:
// temp_path and BackupWorkFile(backup) (when backup is not empty). Missing
// files are fine; other failures are ignored, as the next write replaces
// them anyway. REQUIRES: no other process is writing the same module.
void RemoveStaleWorkFiles(const std::string& temp_path, const std::string& backup);

// WriteFileDurably(temp_path) followed by ReplaceFile(temp_path, target,
// backup).
void WriteFileReplacing(const std::string& target, std::string_view data, const std::string& temp_path,
                        const std::string& backup);
void WriteFileReplacing(const std::string& target, std::span<const std::string_view> pieces,
                        const std::string& temp_path, const std::string& backup);

// Creates a folder and all its missing parents. Throws FileWriteError.
void CreateFolders(const std::string& path);

// True when path names an existing file system entry.
bool PathExists(const std::string& path);

// Test hook: simulated failures for the functions above, so that tests can
// show what a full disk or a refused rename does to a module. The injected
// errors carry the system messages of the real ones (ENOSPC, EIO, EACCES).
struct FileWriteFaults {
  int64_t fail_write_after_bytes = -1;  // a write past this many bytes fails; -1 = never
  bool fail_sync = false;               // the fsync of the new file fails
  bool fail_backup = false;             // making the backup fails
  bool fail_rename = false;             // moving the new file over the target fails
  // Writes go out in pieces of at most this many bytes (0 = as large as the
  // system takes), so that a test can stop between any two write calls.
  size_t write_chunk_bytes = 0;
  // Called before every call that changes the disk, named by step: "create",
  // "write", "fsync", "close" (the new file), "unlink-backup" (a stale
  // backup work file), "link-backup", "rename-backup", "rename",
  // "sync-folder" (a backup made by copying adds the steps of its own
  // durable write). Returns 0 to go ahead, or an errno
  // that the call then fails with. A test may also end the process here to
  // see what a crash at that moment leaves behind.
  int (*on_step)(const char* step) = nullptr;
};
void SetFileWriteFaultsForTesting(const FileWriteFaults& faults);

// Sets faults for its lifetime, then clears them.
class ScopedFileWriteFaults {
 public:
  explicit ScopedFileWriteFaults(const FileWriteFaults& faults) { SetFileWriteFaultsForTesting(faults); }
  ~ScopedFileWriteFaults() { SetFileWriteFaultsForTesting(FileWriteFaults{}); }
  ScopedFileWriteFaults(const ScopedFileWriteFaults&) = delete;
  ScopedFileWriteFaults& operator=(const ScopedFileWriteFaults&) = delete;
};

}  // namespace qm
