#pragma once
// The forms of `vialtrak`, one function each: the words after the form's
// name in, the exit status out.
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace vialtrak::cli {

// Where a form writes: results and what the user would see on `out`,
// failures on `err`.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;  // progress lines only on a terminal
};

int RunNewForm(std::span<const std::string> args, Console& console);
int RunRunForm(std::span<const std::string> args, Console& console);
int RunButtonsForm(std::span<const std::string> args, Console& console);
int RunSetForm(std::span<const std::string> args, Console& console);
int RunFillForm(std::span<const std::string> args, Console& console);
int RunShowForm(std::span<const std::string> args, Console& console);
int RunLandXmlImportForm(std::span<const std::string> args, Console& console);
int RunLandXmlExportForm(std::span<const std::string> args, Console& console);
int RunExportPointsForm(std::span<const std::string> args, Console& console);

struct Arguments;
// Prints `help` on `out` when the form was asked for --help.
bool PrintedHelp(const Arguments& parsed, std::string_view help, Console& console);

// Reports a failure on `err` as "vialtrak: TEXT".
void ReportError(Console& console, std::string_view text);

}  // namespace vialtrak::cli
