/*
 * Runs the converter as a child process in two ways. RunConverterListing blocks until the child
 * ends or times out and collects all of its output. TConverterRunner starts it without blocking,
 * turns its output into LineRead signals through ReadLines, and reports the end once through End,
 * which frees the process and emits Finished. process_ is non-null from Start until End, and the
 * methods that use it check for that.
 */
#include "gui/widgets/converter_runner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm::gui {
namespace {

constexpr const char* kConverterName = "quillmere-convert";

}  // namespace

std::string FindConverterProgram() {
  // A copy beside the executable wins over one on PATH; findExecutable gives an empty string when
  // neither exists.
  const QString beside = QCoreApplication::applicationDirPath() + "/" + kConverterName;
  if (QFileInfo(beside).isExecutable()) return beside.toStdString();
  return QStandardPaths::findExecutable(kConverterName).toStdString();
}

TConverterListing RunConverterListing(const QString& program, const QStringList& args, int timeout_ms) {
  TConverterListing out;
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted()) {
    out.ErrorString = p.errorString();
    return out;
  }
  out.Started = true;
  const bool ended = p.waitForFinished(timeout_ms);
  // On a timeout the reason is saved before the child is killed and reaped, and Ok is then false
  // whatever the exit code.
  if (!ended) {
    out.ErrorString = p.errorString();
    p.kill();
    p.waitForFinished();
  }
  out.Ok = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  out.Lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  out.Errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
  // A failure with no reason yet, such as a non-zero exit, takes whatever reason the process
  // reports.
  if (out.ErrorString.isEmpty() && !out.Ok) out.ErrorString = p.errorString();
  return out;
}

TConverterRunner::TConverterRunner(QObject* parent) : QObject(parent) {}

TConverterRunner::~TConverterRunner() {
  if (process_ == nullptr) return;
  // Disconnecting first keeps the finished signal from running End, so Finished is never emitted
  // from the destructor.
  process_->disconnect(this);
  process_->terminate();
  process_->waitForFinished(5000);
}

void TConverterRunner::Start(const QString& program, const QStringList& args) {
  pending_.clear();
  errors_.clear();
  error_string_.clear();
  ok_ = failed_to_start_ = crashed_ = cancelled_ = false;
  process_ = new QProcess(this);
  connect(process_, &QProcess::readyReadStandardOutput, this, &TConverterRunner::ReadLines);
  connect(process_, &QProcess::readyReadStandardError, this,
          [this] { errors_ += QString::fromUtf8(process_->readAllStandardError()); });
  connect(process_, &QProcess::finished, this, [this] { End(false); });
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    // A child that fails to start never emits finished, so this is the only end reported in that
    // case; other errors wait for finished.
    if (e == QProcess::FailedToStart) End(true);
  });
  process_->start(program, args);
}

void TConverterRunner::Cancel() {
  if (process_ == nullptr) return;
  cancelled_ = true;
  process_->terminate();
}

void TConverterRunner::WaitForFinished(int timeout_ms) {
  if (process_ != nullptr) process_->waitForFinished(timeout_ms);
}

void TConverterRunner::ReadLines() {
  if (process_ == nullptr) return;
  pending_ += QString::fromUtf8(process_->readAllStandardOutput());
  qsizetype nl;
  // Only text up to a line break is handed on; a partial line stays in pending_ for the next read,
  // e.g. "a\tb\nc" emits {a, b} and keeps "c".
  while ((nl = pending_.indexOf('\n')) >= 0) {
    const QString line = pending_.left(nl);
    pending_.remove(0, nl + 1);
    Q_EMIT LineRead(line.split('\t'));
    // A slot of LineRead may have ended the run, for instance through WaitForFinished, whose
    // finished signal runs End and leaves process_ null.
    if (process_ == nullptr) return;
  }
}

void TConverterRunner::End(bool failed_to_start) {
  if (process_ == nullptr) return;
  // Output still buffered is read first so that no line arrives after Finished; the second check
  // covers a LineRead slot that ended the run meanwhile.
  ReadLines();
  if (process_ == nullptr) return;
  errors_ += QString::fromUtf8(process_->readAllStandardError());
  failed_to_start_ = failed_to_start;
  crashed_ = !failed_to_start && process_->exitStatus() != QProcess::NormalExit;
  ok_ = !failed_to_start && !crashed_ && process_->exitCode() == 0;
  error_string_ = process_->errorString();
  process_->disconnect(this);
  // deleteLater because End runs inside the process's own signal; process_ is null before
  // Finished, so a slot of Finished can Start again.
  process_->deleteLater();
  process_ = nullptr;
  Q_EMIT Finished();
}

}  // namespace qm::gui
