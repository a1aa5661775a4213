#include "exeshell/single_instance.hpp"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace vialtrak::launcher {
namespace {

constexpr int kConnectMilliseconds = 2000;

}  // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : socket_path_(QDir(folder).filePath(name + ".socket")), lock_(QDir(folder).filePath(name + ".lock")) {
  // A lock is stale only when its process is gone, however old it is.
  lock_.setStaleLockTime(0);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* later = server_.nextPendingConnection()) {
      later->disconnectFromServer();
      later->deleteLater();
      if (on_later_start_) on_later_start_();
    }
  });
}

bool SingleInstance::Claim() {
  if (!lock_.tryLock(0)) return false;
  // The lock is ours, so a socket left there belongs to an instance that died.
  QLocalServer::removeServer(socket_path_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.listen(socket_path_);
  return true;
}

bool SingleInstance::NotifyFirst() {
  QLocalSocket socket;
  socket.connectToServer(socket_path_);
  if (!socket.waitForConnected(kConnectMilliseconds)) return false;
  socket.disconnectFromServer();
  return true;
}

QString SingleInstance::RuntimeFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

}  // namespace vialtrak::launcher
