#include "gui/app/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace qm::gui {

TSingleInstance::TSingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

QString TSingleInstance::DefaultName() {
  return QStringLiteral("Quillmere 4-%1").arg(static_cast<qulonglong>(::getuid()));
}

bool TSingleInstance::AnotherInstanceRunning() {
  {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (socket.waitForConnected(500)) {
      socket.write("activate\n");
      socket.waitForBytesWritten(500);
      socket.disconnectFromServer();
      return true;
    }
  }
  // Nobody answers: a socket file left by a crashed copy is removed.
  QLocalServer::removeServer(name_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) return false;  // run without the guard rather than not at all
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      if (OnActivate) OnActivate();
    }
  });
  return false;
}

}  // namespace qm::gui
