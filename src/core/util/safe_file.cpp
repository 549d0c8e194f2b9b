#include "core/util/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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

// Flushes a folder's entries (the renames just made) to the device. Some file
// systems refuse fsync on a folder; the rename itself has happened by then,
// so this is best effort.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool LinkUnsupported(int err) {
  return err == EPERM || err == EXDEV || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK ||
         err == ENOSYS;
}

}  // namespace

void SetFileWriteFaultsForTesting(const FileWriteFaults& faults) { g_faults = faults; }

void WriteFileDurably(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("Cannot create " + path, errno);

  auto abandon = [&](const std::string& what, int err) {
    ::close(fd);
    ::unlink(path.c_str());
    Fail(what, err);
  };

  size_t done = 0;
  while (done < data.size()) {
    size_t chunk = data.size() - done;
    if (g_faults.fail_write_after_bytes >= 0) {
      const auto limit = static_cast<uint64_t>(g_faults.fail_write_after_bytes);
      if (done >= limit) abandon("Cannot write " + path, ENOSPC);
      if (chunk > limit - done) chunk = static_cast<size_t>(limit - done);
    }
    ssize_t n = ::write(fd, data.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("Cannot write " + path, errno);
    }
    if (n == 0) abandon("Cannot write " + path, ENOSPC);
    done += static_cast<size_t>(n);
  }
  if (g_faults.fail_sync) abandon("Cannot flush " + path, EIO);
  if (::fsync(fd) != 0) abandon("Cannot flush " + path, errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(path.c_str());
    Fail("Cannot write " + path, err);
  }
}

void ReplaceFile(const std::string& new_file, const std::string& target, const std::string& backup) {
  auto abandon = [&](const std::string& what, int err) {
    ::unlink(new_file.c_str());
    Fail(what, err);
  };

  bool target_moved = false;  // target was renamed to backup (no hard link possible)
  if (!backup.empty()) {
    if (g_faults.fail_backup) abandon("Cannot keep " + target + " as " + backup, EACCES);
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) abandon("Cannot delete " + backup, errno);
    if (::link(target.c_str(), backup.c_str()) != 0) {
      const int err = errno;
      if (err == ENOENT) {
        // No previous version: nothing to keep.
      } else if (LinkUnsupported(err)) {
        if (::rename(target.c_str(), backup.c_str()) != 0) {
          abandon("Cannot rename " + target + " to " + backup, errno);
        }
        target_moved = true;
      } else {
        abandon("Cannot keep " + target + " as " + backup, err);
      }
    }
  }

  int err = 0;
  if (g_faults.fail_rename) {
    err = EACCES;
  } else if (::rename(new_file.c_str(), target.c_str()) != 0) {
    err = errno;
  }
  if (err != 0) {
    if (target_moved) (void)::rename(backup.c_str(), target.c_str());
    abandon("Cannot rename " + new_file + " to " + target, err);
  }
  SyncFolder(ParentFolder(target));
}

void WriteFileReplacing(const std::string& target, std::string_view data, const std::string& temp_path,
                        const std::string& backup) {
  WriteFileDurably(temp_path, data);
  ReplaceFile(temp_path, target, backup);
}

void CreateFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) throw FileWriteError("Cannot create folder " + path + ": " + ec.message());
  if (!std::filesystem::is_directory(path, ec)) Fail("Cannot create folder " + path, ENOTDIR);
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace qm
