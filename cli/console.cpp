#include <ostream>

#include "cli/arguments.hpp"
#include "cli/forms.hpp"

namespace vialtrak::cli {

// What went before on stdout is out first, so that the two streams read in
// order on one terminal.
void ReportError(Console& console, std::string_view text) {
  console.out.flush();
  console.err << "vialtrak: " << text << std::endl;
}

bool PrintedHelp(const Arguments& parsed, std::string_view help, Console& console) {
  if (!parsed.Has("help")) return false;
  console.out << help;
  return true;
}

}  // namespace vialtrak::cli
