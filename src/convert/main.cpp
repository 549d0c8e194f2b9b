// quillmere-convert: builds Quillmere module files from SWORD modules.
//
//   quillmere-convert [--sword DIR] OUTDIR [JOB...]
//   quillmere-convert list [--from DIR] [--machine]
//   quillmere-convert add [--from DIR] [--home DIR] [--replace] [--lexicon] [--machine] MODULE...
//
// The first form builds the default library: OUTDIR receives the
// program-folder layout: Bibles/, Books/, Commentaries/, User/,
// "stgdat.qm4", "pmap.dat", "devotion.dys". JOB names select parts
// (default: all of them); several processes may build different parts into
// the same folder at once.
//
// "list" prints the SWORD modules found in DIR, else in the standard SWORD
// folders, one a line: name, kind, language, "ready" or why it cannot be
// converted, description. "add" converts the named modules into the
// program folder the desktop program reads (--home DIR, else
// $QUILLMERE_HOME, else the per-user data folder of an installed program)
// with a progress line per module and a summary. --machine prints
// tab-separated lines for a program that reads them (the desktop program's
// Add Modules dialog):
//   list:  NAME KIND LANGUAGE STATUS DESCRIPTION TARGET FOLDER
//   add:   progress INDEX COUNT PERCENT NAME | ok NAME FILE SUMMARY |
//          failed NAME REASON | cancelled
// SIGINT and SIGTERM stop "add" between entries, leaving no file of the
// module being converted.
//
//   quillmere-convert sources|add-source|remove-source|refresh|available|
//                     install|update|installed|remove ...
//
// installs modules from remote SWORD repositories (install_command.h).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "convert/install_command.h"
#include "convert/library_jobs.h"
#include "convert/sword_import.h"
#include "core/shell/program_folder.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int) { g_stop = 1; }

const char kUsage[] =
    "usage: quillmere-convert [--sword DIR] OUTDIR [JOB...]\n"
    "       quillmere-convert list [--from DIR] [--machine]\n"
    "       quillmere-convert add [--from DIR] [--home DIR] [--replace] [--lexicon] [--machine] MODULE...\n"
    "       quillmere-convert sources [--update] | add-source NAME URL | remove-source NAME\n"
    "       quillmere-convert refresh [SOURCE...] | available [SOURCE] [--filter TEXT] [--kind KIND]"
    " [--language LANG]\n"
    "       quillmere-convert install SOURCE MODULE... | update [MODULE...] | installed | remove MODULE...\n"
    "         (these with [--home DIR] [--yes] [--machine]; --yes allows downloading without asking)\n";

// Tabs and line breaks inside a field would split it.
std::string Field(std::string s) {
  for (char& c : s) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

int List(const std::string& from, bool machine) {
  auto modules = qm::convert::ListSwordModules(from);
  if (modules.empty() && !machine) {
    std::printf("no SWORD modules found in %s\n", from.empty() ? "the standard SWORD folders" : from.c_str());
  }
  for (const auto& m : modules) {
    if (machine) {
      std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\n", Field(m.name).c_str(), Field(m.kind).c_str(),
                  Field(m.language).c_str(), Field(m.status).c_str(), Field(m.description).c_str(),
                  Field(m.target).c_str(), Field(m.folder).c_str());
    } else {
      std::printf("%-16s %-20s %-5s %-6s %s\n", m.name.c_str(), m.kind.c_str(), m.language.c_str(),
                  m.ready ? "ready" : "-", m.description.c_str());
      if (!m.ready) std::printf("%16s   cannot be converted: %s\n", "", m.status.c_str());
    }
  }
  return 0;
}

int Add(const std::string& from, const std::optional<std::string>& home, const std::vector<std::string>& names,
        bool replace, bool lexicon, bool machine, const char* argv0) {
  qm::TProgramFolders folders =
      qm::ResolveProgramFolders(home, std::getenv(qm::kHomeEnvVar), qm::ExecutableFolder(argv0));
  if (folders.data.empty()) {
    std::fprintf(stderr, "quillmere-convert: no program folder: give --home DIR or set HOME\n");
    return 2;
  }
  std::string error;
  if (!qm::PrepareDataFolder(folders, &error)) {
    std::fprintf(stderr, "quillmere-convert: %s\n", error.c_str());
    return 1;
  }
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  qm::convert::TSwordImportOptions options;
  options.replace = replace;
  options.lexicon_roles = lexicon;
  options.cancelled = [] { return g_stop != 0; };
  int last_index = -1, last_percent = -1;
  options.progress = [&](const qm::convert::TSwordImportProgress& p) {
    if (machine) {
      if (p.index == last_index && p.percent == last_percent) return;
      std::printf("progress\t%d\t%d\t%d\t%s\n", p.index, p.count, p.percent, Field(p.module).c_str());
    } else if (p.index != last_index) {
      std::printf("[%d/%d] %s: converting\n", p.index + 1, p.count, p.module.c_str());
    }
    last_index = p.index;
    last_percent = p.percent;
    std::fflush(stdout);
  };
  if (!machine) std::printf("converting into %s\n", folders.data.c_str());
  auto result = qm::convert::ImportSwordModules(from, names, folders.data, options);
  for (const auto& m : result.modules) {
    if (machine) {
      if (m.ok) {
        std::printf("ok\t%s\t%s\t%s\n", Field(m.name).c_str(), Field(m.file).c_str(), Field(m.message).c_str());
      } else {
        std::printf("failed\t%s\t%s\n", Field(m.name).c_str(), Field(m.message).c_str());
      }
      continue;
    }
    std::printf("%s: %s\n", m.name.c_str(), m.ok ? ("wrote " + m.file).c_str() : m.message.c_str());
    for (const auto& r : m.remarks) std::printf("    %s\n", r.c_str());
  }
  if (machine && result.cancelled) std::printf("cancelled\n");
  int failed = result.Failed();
  if (!machine) {
    std::printf("%d of %zu modules converted%s\n", static_cast<int>(result.modules.size()) - failed,
                result.modules.size(), result.cancelled ? " (cancelled)" : "");
  }
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && qm::convert::IsInstallCommand(argv[1])) return qm::convert::RunInstallCommand(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (!args.empty() && (args[0] == "list" || args[0] == "add")) {
      std::string from;
      std::optional<std::string> home;
      std::vector<std::string> names;
      bool replace = false, machine = false, lexicon = false;
      for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--from" && i + 1 < args.size()) {
          from = args[++i];
        } else if (a == "--home" && i + 1 < args.size() && args[0] == "add") {
          home = args[++i];
        } else if (a == "--replace" && args[0] == "add") {
          replace = true;
        } else if (a == "--lexicon" && args[0] == "add") {
          lexicon = true;
        } else if (a == "--machine") {
          machine = true;
        } else if (!a.empty() && a[0] == '-') {
          std::fprintf(stderr, "quillmere-convert: unknown option %s\n%s", a.c_str(), kUsage);
          return 2;
        } else if (args[0] == "add") {
          names.push_back(a);
        } else {
          std::fprintf(stderr, "quillmere-convert: list takes no module names\n%s", kUsage);
          return 2;
        }
      }
      if (args[0] == "list") return List(from, machine);
      if (names.empty()) {
        std::fprintf(stderr, "quillmere-convert: add needs the names of the modules to convert\n%s", kUsage);
        return 2;
      }
      return Add(from, home, names, replace, lexicon, machine, argc > 0 ? argv[0] : nullptr);
    }

    std::string sword_dir, out_dir;
    std::vector<std::string> jobs;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--sword" && i + 1 < args.size()) {
        sword_dir = args[++i];
      } else if (a == "-h" || a == "--help") {
        std::printf("%sjobs:", kUsage);
        for (const auto& j : qm::convert::JobNames()) std::printf(" %s", j.c_str());
        std::printf("\n");
        return 0;
      } else if (out_dir.empty()) {
        out_dir = a;
      } else {
        jobs.push_back(a);
      }
    }
    if (out_dir.empty()) {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
    return qm::convert::RunJobs(sword_dir, out_dir, jobs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmere-convert: %s\n", e.what());
    return 1;
  }
}
