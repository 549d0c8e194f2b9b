// The desktop program's entry: options, single-instance guard, splash,
// start-up, the main loop.
//
//   quillmere [--home DIR] [--settings FILE] [--exit-after-startup]
//
// --home chooses the program folder (modules and support files); without
// it QUILLMERE_HOME, then the installed library with the per-user data
// folder (core/shell/program_folder.h). --settings keeps the
// settings in FILE instead of the user's store. --exit-after-startup quits
// as soon as the first chapter is shown (timing and smoke tests).
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPainter>
#include <QSplashScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "core/shell/message_sink.h"
#include "core/shell/program_folder.h"
#include "gui/app/application.h"
#include "gui/app/main_window.h"
#include "gui/app/qt_settings_store.h"
#include "gui/app/single_instance.h"
#include "gui/html/html_view.h"
#include "gui/widgets/app_icon.h"
#include "gui/widgets/messages.h"

namespace {

// Start-up messages end the program: each is shown in a message box.
class TBoxSink : public qm::TMessageSink {
 public:
  void ShowMessage(const std::string& text) override { qm::gui::ShowError(nullptr, text); }
};

QPixmap SplashPicture() {
  QPixmap pix(360, 160);
  pix.fill(QColor(0x2B, 0x3A, 0x55));
  QPainter p(&pix);
  p.setPen(Qt::white);
  QFont title = p.font();
  title.setPointSize(26);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(0, 25, 360, 60), Qt::AlignCenter, QStringLiteral("Quillmere 4"));
  QFont small = p.font();
  small.setPointSize(10);
  small.setBold(false);
  p.setFont(small);
  p.drawText(QRect(0, 95, 360, 30), Qt::AlignCenter, QStringLiteral("Loading the library..."));
  return pix;
}

bool HasDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "xcb" && platform != "wayland") return true;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "quillmere: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); cannot open a window.\n");
    return 1;
  }
  qm::gui::TApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmere 4"));
  QApplication::setOrganizationName(QStringLiteral("Quillmere 4"));
  QApplication::setDesktopFileName(QStringLiteral("org.quillmere.Quillmere"));
  QApplication::setWindowIcon(qm::gui::AppIcon());

  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Program folder with the modules."),
                          QStringLiteral("DIR"));
  QCommandLineOption settings(QStringLiteral("settings"), QStringLiteral("Settings file instead of the user's."),
                              QStringLiteral("FILE"));
  QCommandLineOption exit_after(QStringLiteral("exit-after-startup"),
                                QStringLiteral("Quit as soon as the first chapter is shown."));
  parser.addOptions({home, settings, exit_after});
  parser.process(app);

  const bool exit_after_startup = parser.isSet(exit_after);
  std::optional<std::string> home_option;
  if (parser.isSet(home)) home_option = parser.value(home).toStdString();
  const qm::TProgramFolders folders =
      qm::ResolveProgramFolders(home_option, std::getenv(qm::kHomeEnvVar), qm::ExecutableFolder(argv[0]));
  const std::string& folder = folders.library;

  // One copy per user, display and program folder.
  QString guard_problem;
  const QString guard_name = qm::gui::TSingleInstance::DefaultName(QString::fromStdString(folder), &guard_problem);
  qm::gui::TSingleInstance guard(guard_name);
  if (!exit_after_startup) {
    if (guard_name.isEmpty()) {
      std::fprintf(stderr, "quillmere: %s; running without the single-copy check.\n",
                   qUtf8Printable(guard_problem));
    } else if (guard.AnotherInstanceRunning()) {
      std::fprintf(stderr, "quillmere: already running on the program folder %s; its window was brought forward.\n",
                   folder.c_str());
      return 0;
    }
  }

  std::unique_ptr<qm::gui::TQtSettingsStore> store =
      parser.isSet(settings) ? std::make_unique<qm::gui::TQtSettingsStore>(parser.value(settings))
                             : std::make_unique<qm::gui::TQtSettingsStore>();
  TBoxSink sink;

  std::unique_ptr<QSplashScreen> splash;
  if (!exit_after_startup) {
    splash = std::make_unique<QSplashScreen>(SplashPicture(), Qt::WindowStaysOnTopHint);
    splash->show();
    QApplication::processEvents();
  }

  qm::gui::TMainWindowOptions options;
  options.program_folder = folders.library;
  options.data_folder = folders.data;
  options.store = store.get();
  options.sink = &sink;
  // The window is shown right after start-up fills it: its pages are laid
  // out once, at the size they show at.
  std::optional<qm::gui::THtmlView::TLayoutHold> layout_hold(std::in_place);
  auto window = std::make_unique<qm::gui::TMainWindow>(options);
  // Start-up runs before the event loop: a failure no pane caught ends the
  // program with its message rather than an abort.
  try {
    if (!window->Startup()) return 1;
  } catch (const std::exception& e) {
    sink.ShowMessage(e.what());
    return 1;
  }
  guard.OnActivate = [w = window.get()] {
    // Restored from the task bar as it was (maximised stays maximised).
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
  };
  window->ShowAsLastClosed();
  layout_hold.reset();
  if (splash) {
    splash->finish(window.get());
    splash.reset();
    QApplication::processEvents();
  }
  if (exit_after_startup) QTimer::singleShot(0, window.get(), &QWidget::close);
  return app.exec();
}
