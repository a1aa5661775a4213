#pragma once
// Saving the alignment to a project database file (.sh) and opening one.
#include "engine/alignment.hpp"
#include "host/host.hpp"

namespace vialtrak::database {

void CloseDateBase(host::Host& host, Alignment& alignment);  // save
void OpenDateBase(host::Host& host, Alignment& alignment);   // open

}  // namespace vialtrak::database
