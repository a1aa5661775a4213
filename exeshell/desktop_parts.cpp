/*
 * Qt versions of the launcher's Clock and MessageBox: the clock formats the current local time,
 * and the box shows UTF-8 text modally over whatever parent it was given.
 */
#include "exeshell/desktop_parts.hpp"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>

namespace vialtrak::launcher {
namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

std::string SystemClock::NowText() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/M/d H:mm:ss")).toStdString();
}

void DesktopMessageBox::Show(std::string_view text, std::string_view caption) {
  QMessageBox box(QMessageBox::NoIcon, Text(caption), Text(text), QMessageBox::Ok, parent_);
  // The OK button's label is set by hand, so it reads in Chinese whatever Qt's own translation
  // would be.
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box.exec();
}

}  // namespace vialtrak::launcher
