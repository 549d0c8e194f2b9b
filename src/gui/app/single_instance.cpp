#include "gui/app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::gui {

namespace {

// Empty when path is a real folder (not a link) of uid that nobody else may
// write; else the reason it cannot hold the guard.
QString PrivateFolderProblem(const QByteArray& path, uid_t uid) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return QStringLiteral("it is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("it is not a folder");
  if (st.st_uid != uid) return QStringLiteral("it belongs to another user (uid %1)").arg(st.st_uid);
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return QStringLiteral("other users may write to it (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
  }
  return {};
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name), trusted_uid_(::getuid()) {}

QString TSingleInstance::PrivateRuntimeFolder(QString* error) {
  const uid_t uid = ::getuid();
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && runtime.startsWith('/') && PrivateFolderProblem(runtime, uid).isEmpty()) {
    return QString::fromLocal8Bit(runtime);
  }
  QByteArray base = qgetenv("TMPDIR");
  if (base.isEmpty() || !base.startsWith('/')) base = "/tmp";
  while (base.size() > 1 && base.endsWith('/')) base.chop(1);
  const QByteArray folder = base + "/quillmere-" + QByteArray::number(static_cast<qulonglong>(uid));
  // mkdir does not follow a link left at the name, and fails when anything
  // is there already; what is there is then checked as it is.
  if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
    if (error != nullptr) {
      *error = QStringLiteral("Cannot create the folder %1: %2")
                   .arg(QString::fromLocal8Bit(folder), QString::fromLocal8Bit(std::strerror(errno)));
    }
    return {};
  }
  const QString problem = PrivateFolderProblem(folder, uid);
  if (!problem.isEmpty()) {
    if (error != nullptr) *error = QStringLiteral("The folder %1 is not used: %2").arg(QString::fromLocal8Bit(folder), problem);
    return {};
  }
  return QString::fromLocal8Bit(folder);
}

QString TSingleInstance::DefaultName(const QString& program_folder, QString* error) {
  const QString folder = PrivateRuntimeFolder(error);
  if (folder.isEmpty()) return {};
  const QFileInfo info(program_folder);
  const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
  QByteArray display = qgetenv("WAYLAND_DISPLAY");
  if (display.isEmpty()) display = qgetenv("DISPLAY");
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArray::number(static_cast<qulonglong>(::getuid())));
  hash.addData(QByteArrayView("\0", 1));
  hash.addData(display);
  hash.addData(QByteArrayView("\0", 1));
  hash.addData(canonical.toUtf8());
  return folder + QStringLiteral("/quillmere-") + QString::fromLatin1(hash.result().toHex().left(16));
}

bool TSingleInstance::PeerTrusted(qintptr fd) const {
#if defined(SO_PEERCRED)
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == trusted_uid_;
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
  uid_t uid;
  gid_t gid;
  if (::getpeereid(static_cast<int>(fd), &uid, &gid) != 0) return false;
  return uid == trusted_uid_;
#else
  (void)fd;
  return true;  // the private folder is the only protection here
#endif
}

bool TSingleInstance::AnotherInstanceRunning() {
  {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (socket.waitForConnected(500)) {
      if (PeerTrusted(socket.socketDescriptor())) {
        socket.write("activate\n");
        socket.waitForBytesWritten(500);
        socket.disconnectFromServer();
        return true;
      }
      // Someone else's socket at our name: never hand over to it. Its name
      // is taken over below when the folder lets us remove it.
      socket.abort();
    }
  }
  // Nobody answers, or not our user: a socket file left by a crashed copy
  // (or put there by someone else) is removed.
  QLocalServer::removeServer(name_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) return false;  // run without the guard rather than not at all
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      const bool trusted = PeerTrusted(s->socketDescriptor());
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      if (!trusted) {
        s->abort();
        s->deleteLater();
        continue;
      }
      if (OnActivate) OnActivate();
    }
  });
  return false;
}

}  // namespace qm::gui
