/*
 * Decides whether a path names the host's open workbook by comparing stat's device and inode
 * numbers, and throws a Failure with the user's message when it does.
 */
#include "host/output_file.hpp"

#include <sys/stat.h>

#include "engine/failure.hpp"

namespace vialtrak::host {

// Returns false for an empty path or a failed stat, so an output file that does not yet exist
// never matches.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat first {};
  struct stat second {};
  // stat follows symbolic links: a link to the workbook is the workbook.
  if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsOpenWorkbook(Host& host, const std::string& path) { return SameFile(path, host.WorkbookPath()); }

std::string WorkbookAsOutputText(const std::string& path) {
  return path + " 是当前打开的工作簿本身, 不能写到它上面; 请另选一个文件名";
}

void RefuseWorkbookAsOutput(Host& host, const std::string& path) {
  if (IsOpenWorkbook(host, path)) throw Failure(WorkbookAsOutputText(path));
}

}  // namespace vialtrak::host
