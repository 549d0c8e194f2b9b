/*
 * Builds a small one-Bible repository in a temporary folder when constructed: the verses are
 * written to an import file, converted with imp2vs and catalogued by a tarred mods.d. Any tool
 * that is absent or fails is recorded in missing_ instead of throwing. Start runs a python3 script
 * that serves folder() and writes its port to a file. Stop ends that process and waits for it, and
 * the destructor calls Stop. SetVersion and BreakCatalogue rewrite the catalogue between server
 * runs.
 */
#include "support/local_repository.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

// Passed to posix_spawnp so that the server inherits this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace qm::testing {
namespace {

// The shell's output is discarded. Only exit status 0 counts as success, both for the tool checks
// and for the commands that build the repository.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

LocalRepository::LocalRepository() {
  // Each tool is checked before any work is done, and the first one found missing ends
  // construction.
  for (const char* tool : {"imp2vs", "tar", "python3"}) {
    if (!Run(std::string("command -v ") + tool)) {
      missing_ = std::string(tool) + " is not installed";
      return;
    }
  }
  std::string repo = folder() + "/repo";
  fs::create_directories(repo + "/mods.d");
  fs::create_directories(repo + "/modules/texts/rawtext/tst");
  {
    std::ofstream imp(folder() + "/tst.imp");
    imp << "$$$Gen 1:1\n" << kTestVerse << "\n$$$Gen 1:2\nAnd the earth was without form, and void.\n"
        << "$$$John 3:16\nFor God so loved the world.\n";
  }
  if (!Run("imp2vs " + Quote(folder() + "/tst.imp") + " -o " + Quote(repo + "/modules/texts/rawtext/tst"))) {
    missing_ = "imp2vs failed";
    return;
  }
  fs::remove(folder() + "/tst.imp");
  // The server must be able to read what imp2vs wrote for its owner only.
  for (const auto& e : fs::recursive_directory_iterator(repo)) {
    fs::permissions(e.path(), fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
  }
  // The constructor's catalogue starts at Version 1.1; SetVersion later rewrites the same file.
  WriteConf("1.1");
}

LocalRepository::~LocalRepository() { Stop(); }

void LocalRepository::WriteConf(const std::string& version) {
  std::string repo = folder() + "/repo";
  {
    std::ofstream conf(repo + "/mods.d/tst.conf");
    conf << "[TST]\nDataPath=./modules/texts/rawtext/tst/\nModDrv=RawText\nSourceType=Plaintext\n"
         << "Encoding=UTF-8\nLang=en\nVersion=" << version << "\nDescription=Test Bible\n";
  }
  // tar runs inside repo, so the archive's entries start with mods.d/. A failure is recorded but
  // does not stop the caller.
  if (!Run("cd " + Quote(repo) + " && tar czf mods.d.tar.gz mods.d")) missing_ = "tar failed";
}

void LocalRepository::SetVersion(const std::string& version) { WriteConf(version); }

void LocalRepository::BreakCatalogue() {
  std::ofstream(folder() + "/repo/mods.d.tar.gz", std::ios::trunc) << "this is not a gzip archive\n";
}

// When both arguments are positive, only --cut is passed, because the else branch drops the delay.
bool LocalRepository::Start(long cut_bytes, int delay_seconds) {
  Stop();
  std::string port_file = folder() + "/port";
  // Removing an old port file keeps the wait below from reading a port left by an earlier run.
  fs::remove(port_file);
  std::vector<std::string> args = {"python3", FixturePath("repo_server.py"), folder(), port_file};
  if (cut_bytes > 0) {
    args.push_back("--cut");
    args.push_back(std::to_string(cut_bytes));
  } else if (delay_seconds > 0) {
    args.push_back("--delay");
    args.push_back(std::to_string(delay_seconds));
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    return false;
  }
  // Waits for the server to report its port (it writes the file once bound).
  for (int i = 0; i < 300 && !fs::exists(port_file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::ifstream in(port_file);
  // If no port can be read, the spawned process is stopped so that no server is left running.
  if (!(in >> port_)) {
    Stop();
    return false;
  }
  return true;
}

void LocalRepository::Stop() {
  // pid_ is -1 whenever no server is running, so Stop can be called repeatedly, and before Start.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waiting reaps the child, so the next Start begins with no old process left.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string LocalRepository::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/repo"; }

}  // namespace qm::testing
