// TSingleInstance: keeps one copy of the program running per user. The first
// copy listens on a local socket named after the application title and the
// user; a later copy connects, asks the first to bring its window forward
// (restored when minimised) and ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace qm::gui {

class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit TSingleInstance(const QString& name, QObject* parent = nullptr);

  // True when another copy answered (it was asked to come forward); this
  // copy should end. Otherwise this copy listens from now on.
  bool AnotherInstanceRunning();

  // Called in the first copy when a later one starts.
  std::function<void()> OnActivate;

  static QString DefaultName();

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace qm::gui
