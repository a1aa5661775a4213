#include "host/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/failure.hpp"

namespace vialtrak::host {
namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
  // A link is followed: the file it names gets the new bytes, the link stays.
  std::string path = target_;
  char resolved[PATH_MAX];
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && ::realpath(path.c_str(), resolved)) path = resolved;
  std::string pattern = path + ".tmpXXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw Failure("无法创建文件 " + target_ + ": " + Reason());
  // mkstemp creates 0600; a replaced file keeps its permissions, a new one
  // gets those a plain create would give.
  mode_t mode = existing.st_mode & 07777;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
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
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (closed != 0 || std::rename(temporary_.c_str(), renamed_.c_str()) != 0) {
    const std::string reason = Reason();
    ::unlink(temporary_.c_str());
    throw Failure("保存文件 " + target_ + " 失败: " + reason);
  }
}

}  // namespace vialtrak::host
