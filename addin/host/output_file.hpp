#pragma once
// A file a command writes must not be the workbook it works on: one slip of
// the name (tab completion, a wrong extension chosen) would replace the
// workbook with a drawing or a point list. The files are compared by
// identity, so another path to the same file, a symbolic or a hard link is
// caught as well.
#include <string>

#include "host/host.hpp"

namespace vialtrak::host {

// Whether both paths name one existing file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);

// Whether `path` is the host's open workbook.
bool IsOpenWorkbook(Host& host, const std::string& path);
// What the user reads when it is.
std::string WorkbookAsOutputText(const std::string& path);
// Throws a Failure with that text when `path` is the open workbook.
void RefuseWorkbookAsOutput(Host& host, const std::string& path);

}  // namespace vialtrak::host
