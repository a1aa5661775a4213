#include "exeshell/libreoffice_calc.hpp"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <cstdio>

#include "engine/failure.hpp"
#include "exeshell/open_in_calc_script.hpp"

namespace vialtrak::launcher {
namespace {

// The loader has this long after the load timeout to give its answer.
constexpr std::chrono::seconds kLoaderGrace{15};

// A pipe name of its own for every workbook opened.
QString UniquePipeName() {
  static std::atomic<int> count{0};
  return QStringLiteral("vialtrak_open_%1_%2").arg(::getpid()).arg(++count);
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CalcCommands DefaultCalcCommands() {
  CalcCommands commands;
  const QString bundled = QStringLiteral(VIALTRAK_OFFICE_PROGRAM_DIR "/soffice");
  commands.soffice = QFileInfo(bundled).isExecutable() ? bundled : QStandardPaths::findExecutable("soffice");
  // Debian's python3-uno belongs to the system interpreter.
  commands.python = QStringLiteral("/usr/bin/python3");
  return commands;
}

std::filesystem::path ProposedSaveFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString folder = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
  return folder.toStdString();
}

std::unique_ptr<CalcSession> LibreOfficeCalc::Open(const std::filesystem::path& workbook,
                                                   const std::string& profile_url) {
  return std::make_unique<LibreOfficeCalcSession>(commands_, workbook, profile_url);
}

LibreOfficeCalcSession::LibreOfficeCalcSession(const CalcCommands& commands,
                                               const std::filesystem::path& workbook,
                                               const std::string& profile_url)
    : deadline_(std::chrono::steady_clock::now() + commands.load_timeout + kLoaderGrace) {
  if (commands.soffice.isEmpty()) throw Failure("找不到 LibreOffice (soffice)");
  const QString pipe = UniquePipeName();
  // --nodefault: no empty document of its own; the workbook comes over the pipe.
  const QStringList office_arguments = {
      "-env:UserInstallation=" + Utf8(profile_url), "--nologo", "--norestore", "--nodefault",
      "--accept=pipe,name=" + pipe + ";urp;"};
  if (!QProcess::startDetached(commands.soffice, office_arguments))
    throw Failure("无法启动 LibreOffice: " + commands.soffice.toStdString());

  const auto file_url = [](const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded);
  };
  loader_.setProcessChannelMode(QProcess::SeparateChannels);
  loader_.setStandardOutputFile(QProcess::nullDevice());
  // -I: the helper sees neither the user's site packages nor PYTHON* settings.
  const QString script =
      QString::fromUtf8(kOpenInCalcScript.data(), static_cast<int>(kOpenInCalcScript.size()));
  loader_.start(commands.python,
                {"-I", "-c", script, pipe, file_url(workbook), file_url(ProposedSaveFolder()),
                 QString::number(commands.load_timeout.count())});
  if (!loader_.waitForStarted(5000)) throw Failure("无法启动 Python: " + commands.python.toStdString());
}

LibreOfficeCalcSession::~LibreOfficeCalcSession() {
  if (loader_.state() != QProcess::NotRunning) {
    // The office goes on loading on its own; only our client ends.
    loader_.kill();
    loader_.waitForFinished(1000);
  }
}

bool LibreOfficeCalcSession::Poll() {
  loader_.waitForFinished(0);  // takes note of an exit even outside the event loop
  if (loader_.state() != QProcess::NotRunning) {
    if (std::chrono::steady_clock::now() < deadline_) return false;
    throw Failure("LibreOffice 打开工作簿超时");
  }
  if (loader_.exitStatus() == QProcess::NormalExit && loader_.exitCode() == 0) return true;
  const QByteArray reason = loader_.readAllStandardError().trimmed();
  // No log file: the reason goes to standard error for whoever started us from a terminal.
  std::fprintf(stderr, "Vialtrakshell: %s\n", reason.constData());
  throw Failure("LibreOffice 未能打开工作簿: " + reason.toStdString());
}

}  // namespace vialtrak::launcher
