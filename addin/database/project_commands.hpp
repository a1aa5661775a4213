#pragma once
// Saving the alignment to a project database file (.sh) and opening one.
#include "engine/alignment.hpp"
#include "host/host.hpp"
#include "host/outcome.hpp"

namespace vialtrak::database {

Outcome CloseDateBase(host::Host& host, Alignment& alignment);  // save
Outcome OpenDateBase(host::Host& host, Alignment& alignment);   // open

}  // namespace vialtrak::database
