// Vialtrakshell: the program the user starts instead of Calc. It registers
// the add-in that lies beside it, opens a fresh copy of the workbook
// template in a new Calc, unregisters the add-in once Calc has loaded it,
// and minimises itself.
#include <QApplication>
#include <QCoreApplication>

#include "exeshell/addin_library.hpp"
#include "exeshell/desktop_parts.hpp"
#include "exeshell/launcher_window.hpp"
#include "exeshell/libreoffice_calc.hpp"
#include "exeshell/road_data_file.hpp"
#include "exeshell/qt_leak_suppressions.hpp"
#include "exeshell/single_instance.hpp"
#include "template/template_workbook.hpp"

int main(int argc, char** argv) {
  using namespace vialtrak::launcher;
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
                        QCoreApplication::applicationDirPath().toStdString(), DefaultTemporaryFolder(),
                        vialtrak::TemplateWorkbook());
  messages.SetParent(&window);
  instance.OnLaterStart([&window] { window.BringToFront(); });
  window.show();
  return application.exec();
}
