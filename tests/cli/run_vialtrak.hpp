/*
 * Starts the vialtrak binary with posix_spawn, passing each argument as it is, with stdin, stdout
 * and stderr bound to files in the scratch folder. It then waits for the child and reads the two
 * output files back whole. The input file is written before the spawn, and the output files are
 * truncated when opened, so each call overwrites the previous call's captures in the same folder.
 */
#pragma once
// Runs the built vialtrak binary with exact arguments (no shell between)
// and collects its exit status, stdout and stderr.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vialtrak::testing {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads in binary mode so the bytes compare exactly. A file that cannot be opened yields an empty
// string.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// `scratch` is a folder for the captured streams; `input` feeds stdin.
inline RunResult RunVialtrak(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                             const std::string& input = {}) {
  const auto outPath = scratch / "stdout.txt";
  const auto errPath = scratch / "stderr.txt";
  const auto inPath = scratch / "stdin.txt";
  std::ofstream(inPath, std::ios::binary) << input;

  std::vector<std::string> argv = {VIALTRAK_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // posix_spawn takes a null-terminated array of char*. These pointers point into argv, which must
  // stay alive until the spawn returns.
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, VIALTRAK_BINARY, &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + std::string(VIALTRAK_BINARY));

  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  RunResult result;
  // A child killed by a signal is reported as 128 plus the signal number, as shells do.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  return result;
}

}  // namespace vialtrak::testing
