/*
 * Starts soffice as a child process with posix_spawn and keeps its pid to poll, wait for and kill
 * it. The constructor spawns the office headless in a process group of its own, with all three
 * standard streams on /dev/null. Running reaps the child without blocking and latches exited_;
 * WaitForExit polls Running every 50 ms until a deadline; the destructor waits the grace period
 * that ExpectExit set, then kills the whole group and reaps the child if that has not happened
 * yet.
 */
#include "calc/office_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/failure.hpp"

extern char** environ;

namespace vialtrak::calc {

HeadlessOffice::HeadlessOffice(const std::string& programFolder, const std::string& profileUrl,
                               const std::string& pipeName) {
  const std::string program = programFolder + "/soffice";
  std::vector<std::string> arguments = {program,
                                        "--headless",
                                        "--invisible",
                                        "--norestore",
                                        "--nologo",
                                        "--nodefault",
                                        "--nolockcheck",
                                        "-env:UserInstallation=" + profileUrl,
                                        "--accept=pipe,name=" + pipeName + ";urp;"};
  std::vector<char*> argv;
  // argv points into the strings of arguments, which must stay alive and unchanged until
  // posix_spawn returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // With POSIX_SPAWN_SETPGROUP, group 0 makes the child's pid its group id, so killpg(pid_) later
  // reaches the office and the processes it starts.
  posix_spawnattr_setpgroup(&attributes, 0);  // a new group led by the office
  const int error = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number rather than setting errno, hence strerror(error).
  if (error != 0) {
    pid_ = -1;
    throw Failure("无法启动 LibreOffice (" + program + "): " + std::strerror(error));
  }
}

bool HeadlessOffice::Running() {
  if (exited_) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  // 0 means still running; ECHILD means there is no such child left to wait for, which is treated
  // as ended too.
  if (done == pid_ || (done < 0 && errno == ECHILD)) exited_ = true;
  return !exited_;
}

bool HeadlessOffice::WaitForExit(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

HeadlessOffice::~HeadlessOffice() {
  if (pid_ <= 0) return;
  // With the default grace of 0 this checks Running once and moves on.
  WaitForExit(exitGraceMilliseconds_);
  // Whatever of the group is left (soffice.bin after its parent ended, or an
  // office that did not end) goes now.
  killpg(pid_, SIGKILL);
  // Reaps only a child that Running never saw end; this blocks until the SIGKILL takes effect, so
  // no zombie is left.
  if (!exited_) waitpid(pid_, nullptr, 0);
}

}  // namespace vialtrak::calc
