#pragma once
// One click of a command-bar button: the load, the status texts, the
// elapsed time, the two-second hold and the hand-back of the status bar.
// The procedures behind the rows are passed in, so that the click itself can
// be exercised with procedures of one's own.
#include <array>
#include <cstdint>
#include <string>

#include "host/outcome.hpp"
#include "shell/addin.hpp"
#include "shell/command_table.hpp"

namespace vialtrak {

// One step of a command; it tells how it ended.
using CommandStep = Outcome (*)(Addin&);

// What one row runs: a single step, or two with a status text between them.
// The second step runs whatever the first reported (it writes what the first
// left behind); the row's outcome is the first one that did not complete.
struct CommandSteps {
  CommandStep first = nullptr;
  CommandStep second = nullptr;
};

struct CommandProcedures {
  // Rebuilds addin.alignment from the curve-element sheet: 0 on success.
  int32_t (*load)(Addin&, std::string* why) = nullptr;
  std::array<CommandSteps, kCommandTable.size()> steps{};  // by row of kCommandTable
};

// The add-in's own procedures: survey, drawing, database and utility commands.
const CommandProcedures& AddinProcedures();

// Button_Click with the given procedures: how the click ended. A command
// that does not complete ends with "已取消" or its failure text in the status
// bar instead of its final text; the hold and the hand-back follow as ever.
Outcome Dispatch(Addin& addin, const std::string& tag, const CommandProcedures& procedures);

// The status text of a command that did not complete.
std::string UnfinishedText(const Outcome& outcome);

// Milliseconds from `from` to `to` on the wrapping 32-bit tick counter.
constexpr int32_t TickDifference(int32_t from, int32_t to) {
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

// Keeps the last status text readable for at least two seconds while the
// host's message loop runs.
void HoldStatusBar(host::Host& host);

}  // namespace vialtrak
