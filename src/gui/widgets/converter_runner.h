// The converter program "quillmere-convert" run as a child process with its
// --machine output: tab-separated lines, one per module listed and per
// progress step, and the reason for a failure on standard error.
//
// RunConverterListing runs a listing command to its end and hands back the
// whole output. TConverterRunner runs a long command (converting,
// installing) in the background: each whole output line is reported as it
// arrives, so the window stays responsive and shows progress; Cancel ends
// the child with SIGTERM (the converter then removes what it had begun).
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace qm::gui {

// The converter program beside this program's executable, else on PATH;
// empty when there is none.
std::string FindConverterProgram();

// How a listing command ended.
struct TConverterListing {
  bool Started = false;  // false: the program could not be started
  bool Ok = false;       // started, ended by itself in time with exit code 0
  QStringList Lines;     // the non-empty output lines
  QString Errors;        // standard error, trimmed
  QString ErrorString;   // the process's own reason (not started, timed out)
};

// Runs program with args to the end, waiting at most timeout_ms (a child
// still running then is killed and the run fails).
TConverterListing RunConverterListing(const QString& program, const QStringList& args, int timeout_ms);

class TConverterRunner : public QObject {
  Q_OBJECT

 public:
  explicit TConverterRunner(QObject* parent = nullptr);
  // A command still running is ended (SIGTERM) and waited for, so that it
  // removes its unfinished files; nothing is reported then.
  ~TConverterRunner() override;

  // Starts program with args. REQUIRES: !Running().
  void Start(const QString& program, const QStringList& args);
  // True from Start until Finished is emitted.
  bool Running() const { return process_ != nullptr; }
  // Ends the running command; Cancelled() tells it afterwards.
  void Cancel();
  // Waits for the running command to end (Finished is emitted inside).
  void WaitForFinished(int timeout_ms);

  // How the last command ended; valid when Finished is emitted and after.
  bool Ok() const { return ok_; }
  bool FailedToStart() const { return failed_to_start_; }
  bool Crashed() const { return crashed_; }  // ended by a signal (also after Cancel)
  bool Cancelled() const { return cancelled_; }
  QString Errors() const { return errors_.trimmed(); }  // all of standard error
  QString ErrorString() const { return error_string_; }

 Q_SIGNALS:
  // One whole output line, split at its tabs.
  void LineRead(const QStringList& fields);
  // The command ended (or could not be started); Running() is false.
  void Finished();

 private:
  void ReadLines();
  void End(bool failed_to_start);

  QProcess* process_ = nullptr;
  QString pending_;  // output not yet ended by a line break
  QString errors_;
  QString error_string_;
  bool ok_ = false;
  bool failed_to_start_ = false;
  bool crashed_ = false;
  bool cancelled_ = false;
};

}  // namespace qm::gui
