#pragma once
// One launcher per user: the first start holds a lock file and listens on a
// local socket, both in the user's runtime folder; a later start finds the
// lock held, asks the first over the socket to come to the front, and ends.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

namespace vialtrak::launcher {

class SingleInstance final : public QObject {
 public:
  // `folder`: where the lock file and the socket lie; `name`: their base name.
  SingleInstance(const QString& folder, const QString& name);

  // True when this is the first instance; it then listens for later ones.
  bool Claim();
  // Asks the first instance to come to the front; true when it was reached.
  bool NotifyFirst();
  // Called in the first instance whenever a later one starts.
  void OnLaterStart(std::function<void()> handler) { on_later_start_ = std::move(handler); }

  // The user's runtime folder ($XDG_RUNTIME_DIR, or Qt's private fallback).
  static QString RuntimeFolder();

 private:
  QString socket_path_;
  QLockFile lock_;
  QLocalServer server_;
  std::function<void()> on_later_start_;
};

}  // namespace vialtrak::launcher
