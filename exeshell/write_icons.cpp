// Writes the launcher's icon as the PNG files of a hicolor icon theme:
//   write_icons FOLDER   writes FOLDER/SIZExSIZE/apps/vialtrak.png
// for each size a desktop's menu asks for.
#include <QDir>
#include <QImage>
#include <cstdio>

#include "exeshell/launcher_icon.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write_icons FOLDER\n", stderr);
    return 2;
  }
  for (const int size : {48, 128, 256}) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    const QString file = folder + QStringLiteral("/vialtrak.png");
    if (!QDir().mkpath(folder) || !vialtrak::launcher::LauncherIconImage(size).save(file, "PNG")) {
      std::fprintf(stderr, "write_icons: cannot write %s\n", file.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
