// Installing modules from remote SWORD repositories, through libsword's
// InstallMgr (its HTTP, HTTPS and FTP transports; the project has no
// network code of its own).
//
// Everything lives under one folder of the per-user data folder
// ("<data>/SWORD/"):
//   InstallMgr/InstallMgr.conf  the remote sources, InstallMgr's own format,
//                               seeded with the well-known repositories and
//                               refreshed from the master repository list;
//                               [General] RemoteConfirmed=true once the user
//                               has accepted the warning about going online
//   InstallMgr/<source>/        each source's catalogue ("mods.d")
//   mods.d/, modules/           the private SWORD folder of installed modules
//   installed.txt               for each installed module, the Quillmere
//                               files it was converted into
//
// An install downloads each module into a fresh temporary SWORD folder,
// checks that every data file arrived, converts it into the program's data
// folder and only then moves the SWORD files into the private folder: a
// failure or Cancel at any step leaves neither SWORD files nor converted
// files behind.
//
// One SwordInstaller is used by one thread; Cancel() may be called from any
// thread or a signal handler.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::convert {

// One configured remote source.
struct RemoteSource {
  std::string caption;    // "CrossWire"
  std::string type;       // "FTP", "HTTP", "HTTPS", "SFTP"
  std::string host;       // "ftp.crosswire.org", "127.0.0.1:8000"
  std::string directory;  // "/pub/sword/raw"
  bool refreshed = false; // a catalogue has been fetched
  std::string Url() const;
};

// One module of a source's catalogue.
struct AvailableModule {
  std::string source;
  std::string name;         // "KJV"
  std::string kind;         // "Bible", "Commentary", "Dictionary", "Book"
  std::string language;     // "en"
  std::string description;
  std::string version;      // the source's version ("1.0" when unset)
  std::string installed_version;  // empty when not installed
  bool locked = false;      // needs a cipher key
  bool update = false;      // installed, and the source's version is newer
};

// What progress reports carry: bytes of the current download (total 0 when
// unknown), modules done and the module count, and a line for the user.
struct InstallProgress {
  unsigned long bytes_done = 0;
  unsigned long bytes_total = 0;
  int modules_done = 0;
  int modules_total = 0;
  std::string message;
};
using ProgressFn = std::function<void(const InstallProgress&)>;

// The conversion step: converts module `name` of the SWORD folder
// `sword_dir` into the program's data folder `out_dir` (Bibles/, Books/,
// Commentaries/, User/) and returns the files it wrote, relative to
// out_dir. `replace`: the module is being updated, its files may be
// overwritten. `cancelled` is polled as it goes. Throws std::runtime_error
// with a message for the user; must leave no file behind when it throws.
using ModuleConverter = std::function<std::vector<std::string>(
    const std::string& sword_dir, const std::string& name, const std::string& out_dir, bool replace,
    const std::function<bool()>& cancelled)>;

// Raised for everything the user must read: an unreachable source, an
// unreadable catalogue, a cut-off download, a full disk, a refusal.
class InstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SwordInstaller {
 public:
  // data_dir: the per-user data folder (with or without trailing "/").
  // Creates "<data>/SWORD/" and seeds the source list when it has none.
  // Throws InstallError when the folder cannot be created.
  explicit SwordInstaller(const std::string& data_dir, ModuleConverter converter);
  ~SwordInstaller();
  SwordInstaller(const SwordInstaller&) = delete;
  SwordInstaller& operator=(const SwordInstaller&) = delete;

  // The folder holding the private SWORD library, with trailing "/".
  const std::string& sword_dir() const { return sword_dir_; }
  // The data folder, with trailing "/".
  const std::string& data_dir() const { return data_dir_; }

  // Whether the user has accepted going online; SetConfirmed(true) stores
  // the answer. No method below touches the network before it is true:
  // they throw InstallError instead.
  bool Confirmed() const;
  void SetConfirmed(bool yes);

  std::vector<RemoteSource> Sources() const;

  // Adds (or replaces) a source from a URL "http://host[:port]/dir",
  // "https://...", "ftp://...". Throws InstallError for another form.
  void AddSource(const std::string& caption, const std::string& url);
  // Throws InstallError when there is no such source.
  void RemoveSource(const std::string& caption);

  // Replaces the list by the repositories of the master repository list
  // (sources already configured are kept). Throws InstallError.
  void RefreshSourceList();

  // Fetches the catalogue of one source. Throws InstallError for an
  // unreachable source or an unreadable catalogue; the catalogue fetched
  // before, if any, is then kept.
  void Refresh(const std::string& source, const ProgressFn& progress);

  // The catalogue of a source as last fetched (empty before a refresh),
  // sorted by kind, then name. Throws InstallError for an unknown source.
  std::vector<AvailableModule> Available(const std::string& source) const;

  // The names of the installed modules (sorted) and their versions.
  std::vector<std::pair<std::string, std::string>> Installed() const;

  // Downloads, converts and installs the named modules of a source, one
  // after another; a module already installed is replaced (an update).
  // Throws InstallError at the first failure or on Cancel; the modules done
  // before it stay installed, the failing one leaves nothing behind.
  void Install(const std::string& source, const std::vector<std::string>& modules, const ProgressFn& progress);

  // The Quillmere files an installed module was converted into, relative to
  // the data folder (empty when it is not installed).
  std::vector<std::string> FilesOf(const std::string& module) const;

  // The installed modules whose version at some refreshed source is newer,
  // as (source, module) pairs.
  std::vector<std::pair<std::string, std::string>> Updates() const;

  // Removes an installed module: its SWORD files and the Quillmere files it
  // was converted into. Throws InstallError when it is not installed.
  void Remove(const std::string& module);

  // Asks a running Refresh or Install to stop; it then throws InstallError
  // "Cancelled." after cleaning up. libsword looks at the request only
  // between files, so a slow transfer runs on until its file is complete.
  void Cancel();

  // For a transfer that must stop at once: called from another thread, undoes
  // what the running download had begun (the partial module, or the
  // catalogue being fetched, with the previous one put back) and returns
  // true; the caller must then end the process without the download thread
  // going on (it stays blocked in the installer). Returns false when no
  // download is running.
  bool AbandonDownload();

 private:
  class Manager;
  class Reporter;
  void CheckConfirmed() const;
  void InstallOne(const std::string& source, const AvailableModule& module, InstallProgress* progress,
                  const ProgressFn& report);

  std::string data_dir_;
  std::string sword_dir_;
  std::string private_dir_;
  ModuleConverter converter_;
  std::unique_ptr<Reporter> reporter_;
  std::unique_ptr<Manager> mgr_;
  // Entered around each transfer; undo_ says how to take it back.
  void BeginTransfer(std::function<void()> undo);
  void EndTransfer();

  std::atomic<bool> cancelled_{false};
  std::mutex transfer_mutex_;
  std::function<void()> undo_;
};

// The message for a failed download of `what` from `source`: names a full
// disk when the data folder has run out of space, else the transfer.
std::string DownloadFailureText(const std::string& what, const std::string& source, const std::string& data_dir);

}  // namespace qm::convert
