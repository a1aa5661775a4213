#pragma once
// A headless office of our own, started for a short task on one profile and
// ended with it. It runs in a process group of its own (soffice starts
// soffice.bin as a child that outlives a plain kill), so ending it reaches
// every process it started and nothing else.
#include <sys/types.h>

#include <string>

namespace vialtrak::calc {

class HeadlessOffice {
 public:
  // Starts `programFolder`/soffice on the profile, listening on the UNO pipe
  // `pipeName`. Throws Failure when it cannot be started.
  HeadlessOffice(const std::string& programFolder, const std::string& profileUrl, const std::string& pipeName);
  // Waits for an office that was asked to end (ExpectExit), then kills
  // whatever is left of the group.
  ~HeadlessOffice();
  HeadlessOffice(const HeadlessOffice&) = delete;
  HeadlessOffice& operator=(const HeadlessOffice&) = delete;

  // Whether the office is still running (it ends when it has nothing to do
  // or fails to start).
  bool Running();
  // Waits up to `milliseconds` for the office to end by itself.
  bool WaitForExit(int milliseconds);
  // The office has been asked to terminate: give it time to end cleanly.
  void ExpectExit() { exitGraceMilliseconds_ = 20000; }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitGraceMilliseconds_ = 0;
};

}  // namespace vialtrak::calc
