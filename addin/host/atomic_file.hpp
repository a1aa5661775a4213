#pragma once
// Writes a file so that it either appears whole or not at all: the bytes go
// to a temporary file beside the target, which is renamed over the target on
// Commit(), and the folder is synced so that the new name survives a power
// cut. Without Commit() the temporary file is removed and an existing target
// stays as it was. A target that exists keeps its permissions and is replaced
// only when it may be written: a read-only file stays as it is. When the
// target is a symbolic link, the file the link names is replaced.
#include <cstdio>
#include <string>
#include <string_view>

namespace vialtrak::host {

class AtomicFile {
 public:
  // Throws Failure when the target is write-protected or the temporary file
  // cannot be created.
  explicit AtomicFile(std::string target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  std::FILE* Stream() { return stream_; }
  // Throws Failure when the bytes cannot be written.
  void Write(std::string_view bytes);
  // Flushes, syncs, renames over the target (unless it was protected
  // meanwhile) and syncs the folder; throws Failure on error.
  void Commit();
  const std::string& Target() const { return target_; }

 private:
  std::string target_;
  std::string renamed_;  // the target, links followed
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

}  // namespace vialtrak::host
