#include "calc/event_record.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace vialtrak::calc {
namespace {

// The file, open for appending, for the length of one write.
class AppendFile {
 public:
  explicit AppendFile(const std::string& path)
      : fd_(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)) {}
  ~AppendFile() {
    if (fd_ >= 0) close(fd_);
  }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // One write call, so that lines of concurrent writers do not interleave.
  void Write(const std::string& line) const {
    if (fd_ < 0) return;
    [[maybe_unused]] const ssize_t written = write(fd_, line.data(), line.size());
  }

 private:
  int fd_;
};

}  // namespace

EventRecord EventRecord::FromEnvironment() {
  const char* path = std::getenv("VIALTRAK_RECORD");
  return EventRecord(path ? path : "");
}

void EventRecord::Append(std::string_view event) const {
  if (!Active()) return;
  std::string line;
  line.reserve(event.size() + 1);
  for (char c : event) {
    if (c == '\n') {
      line += "\\n";
    } else if (c != '\r') {
      line += c;
    }
  }
  line += '\n';
  AppendFile(path_).Write(line);
}

}  // namespace vialtrak::calc
