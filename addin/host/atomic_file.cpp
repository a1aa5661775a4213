#include "host/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/failure.hpp"

namespace vialtrak::host {
namespace {

std::string Reason() { return std::strerror(errno); }

// The permission bits a plain create gives a new file: 0666 less the
// process's file-mode mask. The mask is read from /proc and never set, since
// setting it (the only other way to learn it) would leave a moment in which
// files that other threads of the office create get no mask at all. Without
// /proc the file stays readable by its owner alone, as it was created.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
    if (end == line.c_str() + 6 || mask > 0777) break;
    return 0666 & ~static_cast<mode_t>(mask);
  }
  return 0600;
}

// Renaming over a file needs the folder's permission only, so the file's own
// protection is checked here. A file without any write permission was made
// read-only on purpose and is refused for every user, root too (who could
// write it anyway); any other file only when the effective user may not
// write it.
void RefuseWriteProtected(const std::string& path, const struct stat& status, const std::string& shown) {
  if ((status.st_mode & 0222) == 0) throw Failure("文件 " + shown + " 是只读文件, 不能覆盖");
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    throw Failure("文件 " + shown + " 不能写入: " + Reason());
}

// After a rename the new name lives in the folder, which must reach the disk
// too: otherwise a power cut can bring back the old file or none at all.
// File systems that cannot sync a folder (EINVAL) keep their names anyway.
void SyncFolderOf(const std::string& path, const std::string& shown) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Failure("保存文件 " + shown + " 后无法同步其文件夹: " + Reason());
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  const std::string reason = Reason();
  ::close(fd);
  if (!synced) throw Failure("保存文件 " + shown + " 后无法同步其文件夹: " + reason);
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
  // A link is followed: the file it names gets the new bytes, the link stays.
  std::string path = target_;
  char resolved[PATH_MAX];
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && ::realpath(path.c_str(), resolved)) path = resolved;
  if (exists) RefuseWriteProtected(path, existing, target_);
  std::string pattern = path + ".tmpXXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw Failure("无法创建文件 " + target_ + ": " + Reason());
  // mkstemp creates 0600; a replaced file keeps its permissions, a new one
  // gets those a plain create would give.
  ::fchmod(fd, exists ? existing.st_mode & 07777 : NewFileMode());
  renamed_ = path;
  temporary_ = pattern;
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    ::close(fd);
    ::unlink(temporary_.c_str());
    throw Failure("无法创建文件 " + target_ + ": " + Reason());
  }
}

AtomicFile::~AtomicFile() {
  if (stream_) {
    std::fclose(stream_);
    ::unlink(temporary_.c_str());
  }
}

void AtomicFile::Write(std::string_view bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size())
    throw Failure("写入文件 " + target_ + " 失败: " + Reason());
}

void AtomicFile::Commit() {
  if (std::fflush(stream_) != 0 || ::fsync(::fileno(stream_)) != 0) {
    throw Failure("写入文件 " + target_ + " 失败: " + Reason());
  }
  // The target may have been protected while the bytes were written.
  struct stat existing {};
  if (::stat(renamed_.c_str(), &existing) == 0) RefuseWriteProtected(renamed_, existing, target_);
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (closed != 0 || std::rename(temporary_.c_str(), renamed_.c_str()) != 0) {
    const std::string reason = Reason();
    ::unlink(temporary_.c_str());
    throw Failure("保存文件 " + target_ + " 失败: " + reason);
  }
  SyncFolderOf(renamed_, target_);
}

}  // namespace vialtrak::host
