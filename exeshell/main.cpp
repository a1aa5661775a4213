// Vialtrakshell: the program the user starts instead of Calc. It registers
// the add-in, opens a fresh copy of the workbook template in a new Calc,
// unregisters the add-in once Calc has loaded it, and minimises itself.
//
// The add-in's folder is fixed at build time relative to the launcher's own
// (VIALTRAK_ADDIN_FOLDER): "." in the build tree, where the library is linked
// beside the launcher; the installed launcher's leads from bin/ to the
// library's folder, so a moved installation tree works as it is.
#include <QApplication>
#include <QCoreApplication>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "exeshell/addin_library.hpp"
#include "exeshell/desktop_parts.hpp"
#include "exeshell/launcher_window.hpp"
#include "exeshell/libreoffice_calc.hpp"
#include "exeshell/road_data_file.hpp"
#include "exeshell/qt_leak_suppressions.hpp"
#include "exeshell/single_instance.hpp"
#include "template/template_workbook.hpp"

namespace {

constexpr std::string_view kHelp =
    "用法: Vialtrakshell [--help | --version]\n"
    "\n"
    "澄垣线控 的启动程序: 点击\"开始\"注册加载项, 在新的 LibreOffice Calc 中\n"
    "打开工作簿模板的新副本 \"RoadData\", 然后最小化; \"退出\"结束启动程序。\n"
    "\n"
    "  --help     本说明\n"
    "  --version  版本\n";

// The folder of the add-in library, from the launcher's own folder.
std::filesystem::path AddinFolder() {
  const std::filesystem::path own(QCoreApplication::applicationDirPath().toStdString());
  return (own / VIALTRAK_ADDIN_FOLDER).lexically_normal();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vialtrak::launcher;
  // The command line is read before Qt, which needs a display.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kHelp;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "Vialtrakshell " << VIALTRAK_VERSION << "\n";
    return 0;
  }
  QApplication application(argc, argv);

  SingleInstance instance(SingleInstance::RuntimeFolder(), QStringLiteral("vialtrak-launcher"));
  if (!instance.Claim()) {
    // A launcher runs already: it comes to the front, this one ends.
    instance.NotifyFirst();
    return 0;
  }

  AddinLibraryLoader addin_loader;
  LibreOfficeCalc calc(DefaultCalcCommands());
  SystemClock clock;
  DesktopMessageBox messages;
  LauncherWindow window({addin_loader, calc, clock, messages},
                        AddinFolder(), DefaultTemporaryFolder(),
                        vialtrak::TemplateWorkbook());
  messages.SetParent(&window);
  instance.OnLaterStart([&window] { window.BringToFront(); });
  window.show();
  return application.exec();
}
