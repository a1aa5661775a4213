#pragma once
// A drawing into a file the user chooses: the save dialog, the file opened
// with the project's writer, the drawing finished or removed, and the
// message that tells how it went.
#include <functional>
#include <string_view>

#include "drawing/fdxf.hpp"
#include "host/host.hpp"
#include "host/outcome.hpp"

namespace vialtrak::commands {

// Asks for the path ("*.dxf", "保存为CAD图形"); a cancelled dialog ends
// the command without a word. `draw` fills the open file; a Failure from it removes the file
// and is shown. `failedTask` ends the message when the file cannot be
// created ("绘制平面图失败").
// `codePage`: the header names the code page (Fdxf::BeginWithCodePage).
[[nodiscard]] Outcome DrawIntoChosenFile(host::Host& host, drawing::Fdxf& dxf, std::string_view failedTask,
                                         const std::function<void()>& draw, bool codePage = false);

}  // namespace vialtrak::commands
