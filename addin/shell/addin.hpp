#pragma once
// What the add-in owns for its lifetime, and the one entry of a click.
#include <memory>
#include <string>

#include "commands/commands.hpp"
#include "drawing/fdxf.hpp"
#include "engine/alignment.hpp"
#include "host/host.hpp"

namespace vialtrak {

struct Addin {
  explicit Addin(host::Host& h) : host(h) {}
  host::Host& host;
  Alignment alignment;
  commands::RouteLists routeLists;
  commands::BatchPointTable batchPoints;
  std::unique_ptr<drawing::Fdxf> dxf;  // created by the first drawing command
  // Why the load of the last click failed; empty when it loaded or did not
  // load. The click has shown it in a message box; a host may report it too.
  std::string lastLoadFailure;

  drawing::Fdxf& Dxf() {
    if (!dxf) dxf = std::make_unique<drawing::Fdxf>();
    return *dxf;
  }
};

// Runs the command that `tag` names, with its status texts, the two-second
// hold and the hand-back of the status bar. A failure that escapes the
// command is shown, the status bar handed back, and the failure rethrown to
// the host.
void Button_Click(Addin& addin, const std::string& tag);

}  // namespace vialtrak
