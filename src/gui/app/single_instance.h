// TSingleInstance: keeps one copy of the program running per user, display
// and program folder. The first copy listens on a local socket; a later copy
// of the same user connects, asks the first to bring its window forward
// (restored when minimised) and ends.
//
// The socket lives in a folder only the user can write (PrivateRuntimeFolder)
// so that nobody else can take its name first, and the other end of every
// connection must belong to the same user (checked with the kernel's peer
// credentials where the platform reports them): a socket of another user is
// never asked to come forward and never makes this copy end.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <sys/types.h>

class QLocalServer;

namespace qm::gui {

class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  // name: the socket's full path (DefaultName), or a bare name that the
  // platform places in its own temporary folder.
  explicit TSingleInstance(const QString& name, QObject* parent = nullptr);

  // True when another copy of the trusted user answered (it was asked to
  // come forward); this copy should end. Otherwise this copy listens from
  // now on (or, when the socket cannot be created, runs without a guard).
  bool AnotherInstanceRunning();

  // Called in the first copy when a later one of the trusted user starts.
  std::function<void()> OnActivate;

  // The user whose copies are trusted: the current user unless set (tests
  // set another to play the part of a foreign socket).
  void set_trusted_uid(uid_t uid) { trusted_uid_ = uid; }

  // The folder the guard's socket lives in: XDG_RUNTIME_DIR when it is a
  // real folder of this user that nobody else may write; otherwise
  // "quillmere-<uid>" in TMPDIR (or /tmp), created with mode 0700 when
  // missing. An existing folder that is a link, another user's, or writable
  // by others is refused: returns "" and sets *error to the path and reason.
  static QString PrivateRuntimeFolder(QString* error);

  // The socket path for program_folder in PrivateRuntimeFolder(): named
  // after a hash of the user, the display and the folder's canonical path,
  // so that each program folder on each display runs its own copy. "" with
  // *error set when there is no private folder.
  static QString DefaultName(const QString& program_folder, QString* error);

 private:
  // True when the other end of the connected socket fd belongs to the
  // trusted user, or when the platform cannot tell.
  bool PeerTrusted(qintptr fd) const;

  QString name_;
  QLocalServer* server_ = nullptr;
  uid_t trusted_uid_;
};

}  // namespace qm::gui
