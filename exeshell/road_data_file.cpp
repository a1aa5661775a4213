/*
 * Makes a private copy of given bytes on disk and cleans it up. The constructor first asks mkdtemp
 * for a fresh folder under the given temporary folder, then creates the file inside it with an
 * exclusive, no-link-following open, writes every byte and closes explicitly so that a failing
 * close is reported too. Any failure after the folder exists removes what was made and rethrows.
 * The destructor removes file and folder unless Keep was called, and Remove swallows every error,
 * taking the folder only when it is empty.
 */
#include "exeshell/road_data_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/failure.hpp"
#include "shell/launcher_folder.hpp"

namespace vialtrak::launcher {
namespace {

// Reads errno at the moment of the call, so it is called right after the system call that failed.
std::string Reason() { return std::strerror(errno); }

// A file descriptor closed when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that a failing close is seen; returns its result.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// write may take fewer bytes than asked: with 10 bytes and 4 written, the loop goes on with the
// last 6; EINTR retries, and a result of 0 throws rather than spinning forever.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw Failure("写入临时文件\"" + path.string() + "\"失败: " + Reason());
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::filesystem::path DefaultTemporaryFolder() { return TemporaryFolder(); }

RoadDataFile::RoadDataFile(const std::filesystem::path& temp_folder, std::string_view bytes) {
  // mkdtemp replaces the trailing X characters in place, so the pattern must end in them.
  std::string pattern = (temp_folder / kLauncherFolderPrefix).string() + std::string(kLauncherFolderRandomLength, 'X');
  if (!::mkdtemp(pattern.data()))
    throw Failure("无法在临时文件夹\"" + temp_folder.string() + "\"中建立工作簿副本: " + Reason());
  folder_ = pattern;
  path_ = folder_ / kRoadDataFileName;
  try {
    // O_EXCL with O_NOFOLLOW refuses any file or link already at the path; 0600 keeps it
    // owner-only.
    UniqueFd fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) throw Failure("无法建立临时文件\"" + path_.string() + "\": " + Reason());
    WriteAll(fd.Get(), bytes, path_);
    if (fd.Close() != 0) throw Failure("写入临时文件\"" + path_.string() + "\"失败: " + Reason());
  } catch (...) {
    // Runs whether opening, writing or closing failed, so a half-written copy never outlives the
    // exception.
    Remove();
    throw;
  }
}

RoadDataFile::~RoadDataFile() {
  if (!keep_) Remove();
}

void RoadDataFile::Remove() noexcept {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
  // Only an empty folder goes.
  std::filesystem::remove(folder_, ignored);
}

}  // namespace vialtrak::launcher
