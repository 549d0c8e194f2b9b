#include "core/util/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "core/util/mapped_file.h"
#include "core/util/ansi.h"

namespace qm {

namespace {

FileWriteFaults g_faults;

[[noreturn]] void Fail(const std::string& what, int err) {
  throw FileWriteError(what + ": " + std::strerror(err));
}

std::string ParentFolder(const std::string& path) {
  std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// A file that a rename is about to replace, held open so that the rename
// only unlinks it. Freeing a file's blocks and cached pages takes
// milliseconds for a module of some megabytes (about 6 ms for 9 MB here);
// the last close, which does that work, runs on a thread of its own instead
// of the save's.
class ReplacedFile {
 public:
  explicit ReplacedFile(const std::string& path)
      : fd_(path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile() {
    if (fd_ < 0) return;
    const int fd = fd_;
    try {
      std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
      ::close(fd);
    }
  }

 private:
  int fd_;
};

// Flushes a folder's entries (the renames just made) to the device. Some file
// systems refuse fsync on a folder; the rename itself has happened by then,
// so this is best effort.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The test hook's verdict on the step about to be taken: 0 = go ahead, else
// the errno the step fails with.
int StepFault(const char* step) { return g_faults.on_step != nullptr ? g_faults.on_step(step) : 0; }

bool LinkUnsupported(int err) {
  return err == EPERM || err == EXDEV || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK ||
         err == ENOSYS;
}

}  // namespace

void SetFileWriteFaultsForTesting(const FileWriteFaults& faults) { g_faults = faults; }

void WriteFileDurably(const std::string& path, std::string_view data) {
  WriteFileDurably(path, std::span<const std::string_view>(&data, 1));
}

void WriteFileDurably(const std::string& path, std::span<const std::string_view> pieces) {
  if (int err = StepFault("create")) Fail("Cannot create " + PathForMessage(path), err);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("Cannot create " + PathForMessage(path), errno);

  auto abandon = [&](const std::string& what, int err) {
    ::close(fd);
    ::unlink(path.c_str());
    Fail(what, err);
  };

  uint64_t total = 0;
  for (std::string_view p : pieces) total += p.size();
  // The next byte to write: piece `at`, offset `within` in it.
  size_t at = 0, within = 0;
  uint64_t done = 0;
  std::vector<struct iovec> iov;
  while (done < total) {
    uint64_t chunk = total - done;
    if (g_faults.fail_write_after_bytes >= 0) {
      const auto limit = static_cast<uint64_t>(g_faults.fail_write_after_bytes);
      if (done >= limit) abandon("Cannot write " + PathForMessage(path), ENOSPC);
      if (chunk > limit - done) chunk = limit - done;
    }
    if (g_faults.write_chunk_bytes > 0 && chunk > g_faults.write_chunk_bytes) chunk = g_faults.write_chunk_bytes;
    if (int err = StepFault("write")) abandon("Cannot write " + PathForMessage(path), err);
    // One call takes up to chunk bytes of as many pieces as the system
    // accepts in one vector.
    iov.clear();
    uint64_t queued = 0;
    for (size_t p = at, from = within; p < pieces.size() && queued < chunk && iov.size() < IOV_MAX; ++p, from = 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(pieces[p].size() - from, chunk - queued));
      if (n == 0) continue;
      iov.push_back({const_cast<char*>(pieces[p].data() + from), n});
      queued += n;
    }
    ssize_t n = ::writev(fd, iov.data(), static_cast<int>(iov.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("Cannot write " + PathForMessage(path), errno);
    }
    if (n == 0) abandon("Cannot write " + PathForMessage(path), ENOSPC);
    done += static_cast<uint64_t>(n);
    for (auto left = static_cast<size_t>(n); left > 0;) {
      const size_t step = std::min(left, pieces[at].size() - within);
      within += step;
      left -= step;
      if (within == pieces[at].size()) {
        ++at;
        within = 0;
      }
    }
  }
  if (g_faults.fail_sync) abandon("Cannot flush " + PathForMessage(path), EIO);
  if (int err = StepFault("fsync")) abandon("Cannot flush " + PathForMessage(path), err);
  if (::fsync(fd) != 0) abandon("Cannot flush " + PathForMessage(path), errno);
  const int close_fault = StepFault("close");
  if (::close(fd) != 0 || close_fault != 0) {
    const int err = close_fault != 0 ? close_fault : errno;
    ::unlink(path.c_str());
    Fail("Cannot write " + PathForMessage(path), err);
  }
}

void CopyFileDurably(const std::string& from, const std::string& to) {
  std::string data, reason;
  if (!ReadRegularFile(from, UINT64_MAX, &data, &reason)) {
    throw FileWriteError("Cannot read " + PathForMessage(from) + ": " + reason);
  }
  WriteFileDurably(to, data);
}

void ReplaceFile(const std::string& new_file, const std::string& target, const std::string& backup) {
  auto abandon = [&](const std::string& what, int err) {
    ::unlink(new_file.c_str());
    Fail(what, err);
  };

  // What the renames below replace: the old backup, and the old target
  // when no backup keeps it.
  const ReplacedFile old_backup(backup);
  const ReplacedFile old_target(target);
  if (!backup.empty()) {
    // The new backup is made under a work name and then renamed over the old
    // one, so that one backup or the other is present at every instant.
    const std::string work = BackupWorkFile(backup);
    if (g_faults.fail_backup) {
      abandon("Cannot keep " + PathForMessage(target) + " as " + PathForMessage(backup), EACCES);
    }
    if (int err = StepFault("unlink-backup")) abandon("Cannot delete " + PathForMessage(work), err);
    if (::unlink(work.c_str()) != 0 && errno != ENOENT) abandon("Cannot delete " + PathForMessage(work), errno);
    bool made = true;
    const int link_fault = StepFault("link-backup");
    if (link_fault != 0 || ::link(target.c_str(), work.c_str()) != 0) {
      const int err = link_fault != 0 ? link_fault : errno;
      if (err == ENOENT) {
        made = false;  // no previous version: nothing to keep
      } else if (LinkUnsupported(err)) {
        // No hard links here: the backup is a durable copy.
        try {
          CopyFileDurably(target, work);
        } catch (const FileWriteError&) {
          ::unlink(new_file.c_str());
          throw;
        }
      } else {
        abandon("Cannot keep " + PathForMessage(target) + " as " + PathForMessage(backup), err);
      }
    }
    if (made) {
      int err = StepFault("rename-backup");
      if (err == 0 && ::rename(work.c_str(), backup.c_str()) != 0) err = errno;
      if (err != 0) {
        ::unlink(work.c_str());
        abandon("Cannot rename " + PathForMessage(work) + " to " + PathForMessage(backup), err);
      }
    }
  }

  int err = g_faults.fail_rename ? EACCES : StepFault("rename");
  if (err == 0 && ::rename(new_file.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) abandon("Cannot rename " + PathForMessage(new_file) + " to " + PathForMessage(target), err);
  // The new content is in place; a failure to flush the folder is ignored.
  if (StepFault("sync-folder") == 0) SyncFolder(ParentFolder(target));
}

std::string BackupWorkFile(const std::string& backup) { return backup + ".new"; }

void RemoveStaleWorkFiles(const std::string& temp_path, const std::string& backup) {
  (void)::unlink(temp_path.c_str());
  if (!backup.empty()) (void)::unlink(BackupWorkFile(backup).c_str());
}

void WriteFileReplacing(const std::string& target, std::string_view data, const std::string& temp_path,
                        const std::string& backup) {
  WriteFileReplacing(target, std::span<const std::string_view>(&data, 1), temp_path, backup);
}

void WriteFileReplacing(const std::string& target, std::span<const std::string_view> pieces,
                        const std::string& temp_path, const std::string& backup) {
  WriteFileDurably(temp_path, pieces);
  ReplaceFile(temp_path, target, backup);
}

void CreateFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) throw FileWriteError("Cannot create folder " + PathForMessage(path) + ": " + ec.message());
  if (!std::filesystem::is_directory(path, ec)) Fail("Cannot create folder " + PathForMessage(path), ENOTDIR);
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace qm
