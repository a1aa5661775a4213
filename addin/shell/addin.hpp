#pragma once
// What the add-in owns for its lifetime, and the one entry of a click.
#include <map>
#include <memory>
#include <string>

#include "commands/commands.hpp"
#include "drawing/fdxf.hpp"
#include "engine/alignment.hpp"
#include "host/host.hpp"
#include "host/outcome.hpp"

namespace vialtrak {

struct Addin {
  explicit Addin(host::Host& h) : host(h) {}
  host::Host& host;
  Alignment alignment;
  commands::RouteLists routeLists;
  commands::BatchPointTable batchPoints;
  std::unique_ptr<drawing::Fdxf> dxf;  // created by the first drawing command

  // The bore layout of the last tunnel command run on each workbook (by the
  // host's workbook identity): the section drawing offers it first.
  std::map<std::string, commands::TunnelBore> lastTunnelBore;

  drawing::Fdxf& Dxf() {
    if (!dxf) dxf = std::make_unique<drawing::Fdxf>();
    return *dxf;
  }
};

// Runs the command that `tag` names, with its status texts, the two-second
// hold and the hand-back of the status bar, and tells how it ended (a failed
// load, a refusal, a cancelled dialog: not completed). A failure that
// escapes the command is shown, the status bar handed back, and the failure
// rethrown to the host.
Outcome Button_Click(Addin& addin, const std::string& tag);

}  // namespace vialtrak
