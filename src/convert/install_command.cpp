/*
 * Runs the install subcommands: it reads the options, finds the data folder and dispatches to a
 * SwordInstaller that lists, downloads, converts and removes SWORD modules. RunInstallCommand
 * points the signal handler at the installer through g_running and keeps a CancelWatcher alive
 * during the run. Ctrl-C therefore first asks the installer to cancel, and the process ends if a
 * transfer still runs about a second later. Run returns 0 on success, 1 on failure or refused
 * consent, and 2 for wrong arguments. With --machine, output lines are tab-separated and begin
 * with a record kind.
 */
#include "convert/install_command.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "convert/install_convert.h"
#include "convert/sword_install.h"
#include "core/shell/program_folder.h"
#include "core/shell/remote_warning.h"

namespace qm::convert {
namespace {

const std::set<std::string>& Commands() {
  static const std::set<std::string> commands = {"sources",   "add-source", "remove-source", "refresh", "available",
                                                 "install",   "update",     "installed",     "remove"};
  return commands;
}

// The installer OnSignal forwards a cancel to; it is set once the installer exists and cleared
// when the run ends.
SwordInstaller* g_running = nullptr;
std::atomic<bool> g_cancel_requested{false};

// The handler only sets the flag and forwards the cancel; the watcher thread decides whether the
// process must end.
void OnSignal(int) {
  g_cancel_requested = true;
  if (g_running != nullptr) g_running->Cancel();
}

// Gives a cancelled transfer a moment to stop between files; one that is
// still running then (a slow or stalled file) is taken back and the process
// ends, as libsword cannot stop a file midway.
class CancelWatcher {
 public:
  explicit CancelWatcher(SwordInstaller* installer)
      : thread_([this, installer] {
          int waited = 0;
          while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The count advances only after a cancel was requested. After kGraceTicks ticks of 100
            // ms, the watcher tries on every tick to abandon the download, and ends the process
            // once that succeeds.
            if (!g_cancel_requested || ++waited < kGraceTicks) continue;
            if (installer->AbandonDownload()) {
              std::fprintf(stderr, "quillmere-convert: Cancelled.\n");
              // std::_Exit does not flush stdio buffers, so stdout is flushed here first.
              std::fflush(stdout);
              std::_Exit(1);
            }
          }
        }) {}
  ~CancelWatcher() {
    // The thread sees done_ within one 100 ms tick, so joining waits at most about that long.
    done_ = true;
    thread_.join();
  }

 private:
  static constexpr int kGraceTicks = 10;  // one second
  // done_ is declared before thread_, so it is initialised before the thread starts reading it.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

struct Options {
  std::optional<std::string> home;
  bool yes = false;
  bool machine = false;
  bool update_list = false;
  std::string filter, kind, language;
  std::vector<std::string> args;
};

class Printer {
 public:
  explicit Printer(bool machine) : machine_(machine) {}
  // In machine mode a line is dropped only when all its figures and the message repeat; in
  // readable mode only the message counts, so changing byte counts alone print nothing.
  void operator()(const InstallProgress& p) {
    if (machine_) {
      std::string line = std::to_string(p.modules_done) + " " + std::to_string(p.bytes_done) + " " +
                         std::to_string(p.bytes_total) + " " + p.message;
      if (line == last_) return;  // libsword repeats unchanged figures
      last_ = line;
      std::printf("progress\t%d\t%d\t%lu\t%lu\t%s\n", p.modules_done, p.modules_total, p.bytes_done, p.bytes_total,
                  p.message.c_str());
      std::fflush(stdout);
      return;
    }
    if (p.message == last_) return;  // one line per step; bytes go to the dialog
    last_ = p.message;
    std::printf("  %s\n", p.message.c_str());
    std::fflush(stdout);
  }

 private:
  bool machine_;
  std::string last_;
};

// Asks once, on the terminal, unless the answer is stored or --yes given.
bool Confirm(SwordInstaller& installer, const Options& o) {
  // A confirmation stored by the installer skips the question.
  if (installer.Confirmed()) return true;
  if (!o.yes) {
    // Without a terminal nobody can answer, so the run refuses instead of waiting for input.
    if (!isatty(STDIN_FILENO)) {
      std::fprintf(stderr,
                   "quillmere-convert: downloading from the internet has not been allowed yet; run the command on "
                   "a terminal to answer the warning, or add --yes\n");
      return false;
    }
    std::printf("%s Type \"yes\" to allow [no]: ", kRemoteSourcesWarning);
    std::fflush(stdout);
    std::string answer;
    // Only "yes", in any letter case, allows the download; end of input or any other answer
    // declines.
    if (!std::getline(std::cin, answer) || Lower(answer) != "yes") {
      std::printf("Nothing was downloaded.\n");
      return false;
    }
  }
  // The consent is stored even when it came from --yes, so later runs do not ask.
  installer.SetConfirmed(true);
  return true;
}

void PrintModules(const std::vector<AvailableModule>& modules, const Options& o) {
  for (const AvailableModule& m : modules) {
    // Kind and language must match in full, ignoring case; the filter is a case-insensitive
    // substring of name and description together.
    if (!o.kind.empty() && Lower(m.kind) != Lower(o.kind)) continue;
    if (!o.language.empty() && Lower(m.language) != Lower(o.language)) continue;
    if (!o.filter.empty() && Lower(m.name + " " + m.description).find(Lower(o.filter)) == std::string::npos) continue;
    // The first state that applies is shown: locked, then an update with both versions, then
    // installed.
    std::string state = m.locked ? "locked" : m.update ? "update " + m.installed_version + " -> " + m.version
                                          : !m.installed_version.empty() ? "installed" : "";
    if (o.machine) {
      std::printf("module\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", m.source.c_str(), m.name.c_str(), m.kind.c_str(),
                  m.language.c_str(), m.version.c_str(), m.installed_version.c_str(),
                  m.locked ? "locked" : m.update ? "update" : m.installed_version.empty() ? "" : "installed",
                  m.description.c_str());
    } else {
      std::printf("%-12s %-16s %-10s %-5s %-8s %-20s %s\n", m.source.c_str(), m.name.c_str(), m.kind.c_str(),
                  m.language.c_str(), m.version.c_str(), state.c_str(), m.description.c_str());
    }
  }
}

// The files the modules were converted into: "file" lines with full paths
// for the dialog, which opens them in the running program.
void PrintFiles(const SwordInstaller& installer, const std::vector<std::string>& modules, const Options& o) {
  for (const std::string& m : modules) {
    for (const std::string& f : installer.FilesOf(m)) {
      if (o.machine) {
        std::printf("file\t%s%s\n", installer.data_dir().c_str(), f.c_str());
      } else {
        std::printf("%s: %s\n", m.c_str(), f.c_str());
      }
    }
  }
}

int Run(SwordInstaller& installer, const std::string& command, const Options& o) {
  Printer printer(o.machine);
  ProgressFn progress = [&](const InstallProgress& p) { printer(p); };
  const auto& a = o.args;
  if (command == "sources") {
    if (o.update_list) {
      // The source list is fetched only with --update and after consent; otherwise the stored list
      // is printed.
      if (!Confirm(installer, o)) return 1;
      installer.RefreshSourceList();
    }
    if (o.machine) std::printf("confirmed\t%s\n", installer.Confirmed() ? "true" : "false");
    for (const RemoteSource& s : installer.Sources()) {
      if (o.machine) {
        std::printf("source\t%s\t%s\t%s\n", s.caption.c_str(), s.Url().c_str(), s.refreshed ? "refreshed" : "");
      } else {
        std::printf("%-20s %s%s\n", s.caption.c_str(), s.Url().c_str(), s.refreshed ? "" : "  (not refreshed)");
      }
    }
    return 0;
  }
  if (command == "add-source") {
    if (a.size() != 2) return 2;
    installer.AddSource(a[0], a[1]);
    return 0;
  }
  if (command == "remove-source") {
    if (a.size() != 1) return 2;
    installer.RemoveSource(a[0]);
    return 0;
  }
  if (command == "refresh") {
    if (!Confirm(installer, o)) return 1;
    // With no names given, every known source is refreshed.
    std::vector<std::string> names = a;
    if (names.empty()) {
      for (const RemoteSource& s : installer.Sources()) names.push_back(s.caption);
    }
    int failed = 0;
    for (const std::string& name : names) {
      try {
        installer.Refresh(name, progress);
        if (!o.machine) std::printf("%s: %zu module(s)\n", name.c_str(), installer.Available(name).size());
      } catch (const InstallError& e) {
        std::fprintf(stderr, "quillmere-convert: %s\n", e.what());
        // A cancel ends the whole command at once; any other failure is reported and counted, and
        // the remaining sources are still tried.
        if (std::string(e.what()) == "Cancelled.") return 1;
        ++failed;
      }
    }
    return failed == 0 ? 0 : 1;
  }
  if (command == "available") {
    if (a.size() > 1) return 2;
    for (const RemoteSource& s : installer.Sources()) {
      if (!a.empty() && s.caption != a[0]) continue;
      PrintModules(installer.Available(s.caption), o);
    }
    if (!a.empty()) installer.Available(a[0]);  // an unknown source is an error
    return 0;
  }
  if (command == "install") {
    if (a.size() < 2) return 2;
    if (!Confirm(installer, o)) return 1;
    // The first argument names the source; every later one is a module to install from it.
    std::vector<std::string> modules(a.begin() + 1, a.end());
    installer.Install(a[0], modules, progress);
    PrintFiles(installer, modules, o);
    return 0;
  }
  if (command == "update") {
    if (!Confirm(installer, o)) return 1;
    int done = 0;
    for (const auto& [source, module] : installer.Updates()) {
      // Named modules limit the update to those; with none, every module that has an update is
      // installed, one at a time.
      if (!a.empty() && std::find(a.begin(), a.end(), module) == a.end()) continue;
      installer.Install(source, {module}, progress);
      PrintFiles(installer, {module}, o);
      ++done;
    }
    if (!o.machine) std::printf("%d module%s updated\n", done, done == 1 ? "" : "s");
    return 0;
  }
  if (command == "installed") {
    for (const auto& [name, version] : installer.Installed()) {
      if (!o.machine) {
        std::printf("%-16s %s\n", name.c_str(), version.c_str());
        continue;
      }
      std::printf("installed\t%s\t%s", name.c_str(), version.c_str());
      for (const std::string& f : installer.FilesOf(name)) std::printf("\t%s%s", installer.data_dir().c_str(), f.c_str());
      std::printf("\n");
    }
    return 0;
  }
  if (command == "remove") {
    if (a.empty()) return 2;
    for (const std::string& m : a) installer.Remove(m);
    return 0;
  }
  return 2;
}

}  // namespace

bool IsInstallCommand(const std::string& word) { return Commands().count(word) > 0; }

int RunInstallCommand(int argc, char** argv) {
  // Expects argv[1] to hold the command word.
  std::string command = argv[1];
  Options o;
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    // Takes the next argument as the option's value. At the end of the list it returns false, so
    // the option falls through to the unknown-option branch; "--home" with no value is reported as
    // unknown.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (s == "--home" && value(&v)) {
      o.home = v;
    } else if (s == "--yes") {
      o.yes = true;
    } else if (s == "--machine") {
      o.machine = true;
    } else if (s == "--update" && command == "sources") {
      o.update_list = true;
    } else if (s == "--filter" && value(&v)) {
      o.filter = v;
    } else if (s == "--kind" && value(&v)) {
      o.kind = v;
    } else if (s == "--language" && value(&v)) {
      o.language = v;
    } else if (s.rfind("--", 0) == 0) {
      std::fprintf(stderr, "quillmere-convert: unknown option %s\n", s.c_str());
      return 2;
    } else {
      o.args.push_back(s);
    }
  }

  TProgramFolders folders =
      ResolveProgramFolders(o.home, std::getenv(kHomeEnvVar), ExecutableFolder(argc > 0 ? argv[0] : nullptr));
  std::string error;
  if (folders.data.empty()) {
    std::fprintf(stderr, "quillmere-convert: there is no per-user data folder (HOME is not set); use --home DIR\n");
    return 1;
  }
  if (!PrepareDataFolder(folders, &error)) {
    std::fprintf(stderr, "quillmere-convert: %s\n", error.c_str());
    return 1;
  }
  try {
    SwordInstaller installer(folders.data, ConvertDownloadedModule);
    // g_running is set before the handlers are installed, so a signal that arrives finds the
    // installer.
    g_running = &installer;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    int rc;
    {
      // The watcher has its own scope, so its thread is joined before g_running is cleared.
      CancelWatcher watcher(&installer);
      rc = Run(installer, command, o);
    }
    g_running = nullptr;
    if (rc == 2) std::fprintf(stderr, "quillmere-convert: wrong arguments for \"%s\" (see --help)\n", command.c_str());
    return rc;
  } catch (const std::exception& e) {
    g_running = nullptr;
    std::fprintf(stderr, "quillmere-convert: %s\n", e.what());
    return 1;
  }
}

}  // namespace qm::convert
