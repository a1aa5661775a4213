#include "commands/chosen_drawing.hpp"

#include <string>

#include "drawing/drawing_scope.hpp"
#include "engine/failure.hpp"
#include "host/output_file.hpp"

namespace vialtrak::commands {

Outcome DrawIntoChosenFile(host::Host& host, drawing::Fdxf& dxf, std::string_view failedTask,
                           const std::function<void()>& draw, bool codePage) {
  const std::string path =
      host.GetSaveAsFilename("*.dxf", "AutoCAD图形交换文件 (*.dxf), *.dxf", "保存为CAD图形");
  if (path == host::kCancelled) return Outcome::Cancelled();
  if (host::IsOpenWorkbook(host, path)) return Refuse(host, host::WorkbookAsOutputText(path));
  if ((codePage ? dxf.BeginWithCodePage(path) : dxf.Begin_Dxf(path)) != 0)
    return Refuse(host, path + "\r\n" + " 文件已经被其他程序打开," + std::string(failedTask));
  try {
    drawing::DrawingScope drawing(dxf);
    draw();
    drawing.End();
  } catch (const Failure& failure) {
    // The drawing is removed by now; the user learns why instead of taking
    // the missing file for a finished one.
    return Refuse(host, failure.what());
  }
  host.MsgBox(path + "\r\n" + "绘图完毕,保存文件成功");
  return Outcome::Completed();
}

}  // namespace vialtrak::commands
