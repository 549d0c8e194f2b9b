// What the progress window costs a note set import, under the offscreen
// platform: the same note set (a note on every one of the 31102 verses)
// imported by the core with a host that shows nothing, and through the
// desktop command with its progress window and name dialog.
//   BM_ImportSilentHost      the core import alone
//   BM_ImportProgressWindow  the desktop command (labels repainted and
//                            window messages run between entries)
// Run: build-*/bin/bench_gui_import_progress
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/shell/note_set_import.h"
#include "core/util/coding.h"
#include "gui/dialogs/new_module_dialog.h"
#include "gui/dialogs/note_set_import_ui.h"
#include "gui/widgets/messages.h"
#include "support/gui_fixture.h"
#include "support/test_support.h"

namespace {

struct Fixture {
  Fixture() {
    qm::testing::BuildProgramFolder(dir.path());
    qm::TMessageList sink;
    if (!registry.Load(dir.path(), sink)) std::abort();
    std::string index, data;
    for (int v = 1; v <= qm::kNoteSetVerses; ++v) {
      // The offset is taken before the note is appended, so entry v points at the start of note v;
      // the first entry is 0, the second is the length of the first note.
      qm::PutFixed32(&index, static_cast<uint32_t>(data.size()));
      // Every note has the same shape, two # references, a blank line and a second paragraph,
      // differing only in its verse number, so each verse costs the import about the same.
      data += "Note on verse " + std::to_string(v) + ", see #Joh 3:16 and #Ro 5:8.\r\n\r\n  More text.";
    }
    qm::testing::WriteFileBytes(dir.File("notes.nmi"), index);
    qm::testing::WriteFileBytes(dir.File("notes.nmd"), data);
  }
  // The book an import with abbreviation NB writes; both benchmarks delete it outside the timed
  // part so every iteration starts without it.
  std::string Target() const { return registry.ProgramFolder + "User/NB.qmc"; }

  qm::testing::TempDir dir;
  qm::TModuleRegistry registry;
};

// Allocated once and never freed, so the folder and registry are built on the first call only and
// stay alive for both benchmarks.
Fixture& Get() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

// A host that shows nothing and answers the name question itself; ShowError aborts so a failing
// import is never timed as a fast one.
class SilentHost : public qm::TNoteSetImportHost {
 public:
  void BeginPass(const std::string&, int) override {}
  void Progress(int, const std::string&) override {}
  bool AbortRequested() override { return false; }
  void ShowError(const std::string&) override { std::abort(); }
  bool AskNames(const qm::TImportNames&, qm::TImportNames* chosen) override {
    *chosen = {"", "Bench Notes", "NB"};
    return true;
  }
  void SetImportRunning(bool) override {}
};

void BM_ImportSilentHost(benchmark::State& state) {
  Fixture& f = Get();
  qm::TImportEnvironment env{f.registry.ProgramFolder, f.registry.ReferenceBible, &f.registry.AllModuleNames};
  SilentHost host;
  for (auto _ : state) {
    // Anything but kImported aborts, for the same reason as ShowError.
    if (qm::ImportNoteSet(f.dir.File("notes.nmi"), env, host) != qm::TImportResult::kImported) std::abort();
    state.PauseTiming();
    std::filesystem::remove(f.Target());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportSilentHost)->Unit(benchmark::kMillisecond);

void BM_ImportProgressWindow(benchmark::State& state) {
  Fixture& f = Get();
  QWidget window;
  qm::gui::TNoteSetImportCommand command(f.registry, &window, nullptr);
  // Any message the desktop command would show aborts the run; the hook is cleared after the loop.
  qm::gui::SetMessageHook([](const std::string&) { std::abort(); });
  for (auto _ : state) {
    qm::gui::TImportNameDlg* dlg = command.NameDialog();
    // The zero-delay timer is queued before ImportFile and fires once events are processed while
    // the name dialog waits, filling in the abbreviation and pressing OK so the import goes on
    // without a user.
    QTimer::singleShot(0, dlg, [dlg] {
      dlg->EditNewAbbreviation->setText(QStringLiteral("NB"));
      dlg->OKBtnClick();
    });
    if (command.ImportFile(QString::fromStdString(f.dir.File("notes.nmi"))) != qm::TImportResult::kImported) {
      std::abort();
    }
    state.PauseTiming();
    std::filesystem::remove(f.Target());
    state.ResumeTiming();
  }
  qm::gui::SetMessageHook(nullptr);
}
BENCHMARK(BM_ImportProgressWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
