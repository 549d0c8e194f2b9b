/*
 * Downloads SWORD modules from remote repositories through libsword's InstallMgr, turns them into
 * program files with the converter given at construction, and records which converted files belong
 * to each installed module. The constructor sets up data_dir/SWORD/ with its InstallMgr/ folder,
 * mods.d and a seeded InstallMgr.conf; Manager and Reporter are the libsword subclasses it drives.
 * Every call that goes online first needs the stored confirmation, and Install also needs a
 * catalogue fetched by Refresh. Each module is downloaded into a per-process temporary folder,
 * checked, converted, then moved into SWORD/, and its converted files are written to
 * installed.txt, which Remove and FilesOf read back. Cancel sets a flag that the Reporter and the
 * converter poll; AbandonDownload runs the undo that BeginTransfer registered.
 */
#include "convert/sword_install.h"

#include <installmgr.h>
#include <remotetrans.h>
#include <swconfig.h>
#include <swlog.h>
#include <swmgr.h>
#include <swmodule.h>
#include <swversion.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/shell/added_modules.h"

namespace fs = std::filesystem;

namespace qm::convert {
namespace {

// Key under [General] in InstallMgr.conf; only the value "true" counts as confirmed, and
// SetConfirmed writes it.
constexpr const char* kConfirmedKey = "RemoteConfirmed";

// The repositories the source list starts with, in InstallMgr's own entry
// form (caption|host|directory|user|password|uid). The master repository
// list adds the others.
constexpr const char* kSeedSources[][2] = {
    {"FTPSource", "CrossWire|ftp.crosswire.org|/pub/sword/raw|||CrossWire"},
};

// A free-space reserve below which a failed write is put down to a full disk.
constexpr unsigned long long kFullDiskBytes = 1024 * 1024;

// libsword returns null for absent entries, and std::string cannot be built from a null pointer,
// so null becomes an empty string.
std::string Str(const char* s) { return s == nullptr ? std::string() : std::string(s); }

// A caption usable as a folder name for the source's catalogue.
std::string FolderSafe(const std::string& caption) {
  // Each character other than a letter, a digit, '-' or '.' becomes '_', so "My Repo/2" gives
  // "My_Repo_2"; an empty caption gives "source".
  std::string out;
  for (char c : caption) {
    out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') ? c : '_';
  }
  return out.empty() ? "source" : out;
}

// Unknown module types pass through unchanged, and KindOrder then sorts them after the four known
// kinds.
std::string KindOf(const std::string& type) {
  if (type == "Biblical Texts") return "Bible";
  if (type == "Commentaries") return "Commentary";
  if (type == "Lexicons / Dictionaries") return "Dictionary";
  if (type == "Generic Books") return "Book";
  return type;
}

// Returns 0 to 3 for the known kinds in listing order and 4 for anything else; Available sorts by
// it.
int KindOrder(const std::string& kind) {
  static const char* order[] = {"Bible", "Commentary", "Dictionary", "Book"};
  for (int i = 0; i < 4; ++i) {
    if (kind == order[i]) return i;
  }
  return 4;
}

// A module without a Version entry counts as "1.0", both in listings and in Newer's comparisons.
std::string VersionOf(sword::SWModule* m) {
  std::string v = Str(m->getConfigEntry("Version"));
  return v.empty() ? "1.0" : v;
}

// Compared by sword::SWVersion rather than as text.
bool Newer(const std::string& candidate, const std::string& installed) {
  return sword::SWVersion(candidate.c_str()) > sword::SWVersion(installed.c_str());
}

// A missing or unreadable folder yields no entries, so the answer is false; globals.conf is not a
// module description and is ignored.
bool HasConfFile(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".conf" && e.path().filename() != "globals.conf") return true;
  }
  return false;
}

// Errors, including a path that does not exist, are ignored.
void RemoveAll(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

// The Quillmere files each installed module was converted into.
using Manifest = std::map<std::string, std::vector<std::string>>;

// Each line is "module<TAB>relative file"; lines without a tab are skipped, several lines for one
// module collect in file order, and a missing file gives an empty map.
Manifest ReadManifest(const fs::path& path) {
  Manifest m;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab != std::string::npos) m[line.substr(0, tab)].push_back(line.substr(tab + 1));
  }
  return m;
}

// Written to a ".tmp" file and renamed over the manifest, so a failed write leaves the previous
// manifest whole.
void WriteManifest(const fs::path& path, const Manifest& m) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    for (const auto& [module, files] : m) {
      for (const auto& f : files) out << module << '\t' << f << '\n';
    }
    // The stream is closed at the end of this block, before the rename.
    if (!out.flush()) throw InstallError("Cannot write " + tmp.string());
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) throw InstallError("Cannot write " + path.string() + ": " + ec.message());
}

// Deletes converted module files (relative to data_dir) and takes them out
// of the record of added modules.
void RemoveConverted(const std::string& data_dir, const std::vector<std::string>& files) {
  // Files already gone are ignored, since RemoveAll swallows errors.
  for (const auto& f : files) {
    RemoveAll(fs::path(data_dir) / f);
    ForgetAddedModule(data_dir, f);
  }
}

// Moves every file below from/ to the same place below to/, replacing what
// is there.
void MoveTree(const fs::path& from, const fs::path& to) {
  // Uses the throwing filesystem overloads, so a failed rename or a missing from/ raises
  // fs::filesystem_error, which InstallOne catches; only regular files move, and the folders they
  // need are created.
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    if (!e.is_regular_file()) continue;
    fs::path target = to / fs::relative(e.path(), from);
    fs::create_directories(target.parent_path());
    fs::rename(e.path(), target);
  }
}

}  // namespace

std::string RemoteSource::Url() const {
  std::string scheme = type;
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme + "://" + host + directory;
}

// A full disk is assumed only when statvfs succeeds and the available bytes (f_bavail blocks times
// f_frsize) fall under 1 MiB; otherwise the network is blamed. Refresh recognises the disk case by
// the "The disk is full" prefix.
std::string DownloadFailureText(const std::string& what, const std::string& source, const std::string& data_dir) {
  struct statvfs st {};
  if (statvfs(data_dir.c_str(), &st) == 0 &&
      static_cast<unsigned long long>(st.f_bavail) * st.f_frsize < kFullDiskBytes) {
    return "The disk is full: " + what + " from " + source + " could not be saved in " + data_dir +
           ". Free some space and try again.";
  }
  return "The download of " + what + " from " + source +
         " failed or was cut off (the source cannot be reached or closed the connection). Nothing was installed.";
}

// Reports libsword's download progress and passes a Cancel on to the
// running transfer.
class SwordInstaller::Reporter : public sword::StatusReporter {
 public:
  explicit Reporter(const std::atomic<bool>* cancelled) : cancelled_(cancelled) {}
  // Starts a new step: byte counts go back to zero and libsword's message is shown; before Bind
  // nothing is reported.
  void preStatus(long total, long done, const char* message) override {
    (void)total;
    (void)done;
    if (progress_ == nullptr) return;
    progress_->bytes_done = 0;
    progress_->bytes_total = 0;
    progress_->message = Str(message);
    Emit();
  }
  // Byte counts of the file being transferred.
  void update(unsigned long total, unsigned long done) override {
    if (progress_ == nullptr) return;
    progress_->bytes_total = total;
    progress_->bytes_done = done;
    Emit();
  }
  // The pointers must stay valid until Bind(nullptr, nullptr, nullptr); Refresh and InstallOne
  // bind their own stack variables around the transfer and unbind right after it.
  void Bind(InstallProgress* progress, const ProgressFn* fn, sword::InstallMgr* mgr) {
    progress_ = progress;
    fn_ = fn;
    mgr_ = mgr;
  }

 private:
  // Each progress callback is where a Cancel takes effect: the InstallMgr is told to terminate,
  // then the caller's function runs if one is set.
  void Emit() {
    if (cancelled_->load() && mgr_ != nullptr) mgr_->terminate();
    if (fn_ != nullptr && *fn_) (*fn_)(*progress_);
  }
  const std::atomic<bool>* cancelled_;
  InstallProgress* progress_ = nullptr;
  const ProgressFn* fn_ = nullptr;
  sword::InstallMgr* mgr_ = nullptr;
};

// InstallMgr with the user's stored answer to its warning about going
// online.
class SwordInstaller::Manager : public sword::InstallMgr {
 public:
  // private_dir holds InstallMgr.conf and one catalogue folder per source.
  Manager(const std::string& private_dir, Reporter* reporter)
      : sword::InstallMgr(private_dir.c_str(), reporter) {}
  // Lets the stored answer decide whether InstallMgr may go online.
  bool isUserDisclaimerConfirmed() const override {
    return std::string(installConf->getValue("General", kConfirmedKey).c_str()) == "true";
  }
  // Null when no source has this caption.
  sword::InstallSource* Find(const std::string& caption) {
    auto it = sources.find(caption.c_str());
    return it == sources.end() ? nullptr : it->second;
  }
  // The catalogue folder InstallMgr uses for a source.
  fs::path Shadow(sword::InstallSource* is) const { return fs::path(privatePath) / is->uid.c_str(); }
};

// data_dir gets a trailing '/', so the SWORD/ and InstallMgr/ paths join correctly; failure to
// create the folders throws InstallError.
SwordInstaller::SwordInstaller(const std::string& data_dir, ModuleConverter converter)
    : data_dir_(data_dir), converter_(std::move(converter)) {
  if (!data_dir_.empty() && data_dir_.back() != '/') data_dir_ += '/';
  sword_dir_ = data_dir_ + "SWORD/";
  private_dir_ = sword_dir_ + "InstallMgr/";
  std::error_code ec;
  fs::create_directories(private_dir_, ec);
  // Runs only when the first create succeeded, so one check below reports either failure.
  if (!ec) fs::create_directories(sword_dir_ + "mods.d", ec);
  if (ec) throw InstallError("Cannot create the folder " + private_dir_ + ": " + ec.message());
  fs::path conf = fs::path(private_dir_) / "InstallMgr.conf";
  // Seeded only when missing, so added sources and the stored confirmation survive later runs.
  if (!fs::exists(conf)) {
    std::ofstream out(conf);
    out << "[General]\nPassiveFTP=true\n\n[Sources]\n";
    for (const auto& s : kSeedSources) out << s[0] << '=' << s[1] << '\n';
    if (!out.flush()) throw InstallError("Cannot write " + conf.string());
  }
  // Keeps libsword's own log to errors.
  sword::SWLog::getSystemLog()->setLogLevel(sword::SWLog::LOG_ERROR);
  // The Reporter exists before the Manager because the Manager's constructor takes its pointer.
  reporter_ = std::make_unique<Reporter>(&cancelled_);
  mgr_ = std::make_unique<Manager>(private_dir_, reporter_.get());
  mgr_->setFTPPassive(true);
}

SwordInstaller::~SwordInstaller() = default;

bool SwordInstaller::Confirmed() const { return mgr_->isUserDisclaimerConfirmed(); }

// Saved at once, so the answer holds for later runs.
void SwordInstaller::SetConfirmed(bool yes) {
  mgr_->installConf->setValue("General", kConfirmedKey, yes ? "true" : "false");
  mgr_->installConf->save();
}

void SwordInstaller::CheckConfirmed() const {
  if (!Confirmed()) {
    throw InstallError(
        "Downloading from the internet has not been allowed yet: confirm the warning about remote sources first.");
  }
}

// refreshed is true once the source's catalogue folder holds at least one module description; null
// map entries are skipped.
std::vector<RemoteSource> SwordInstaller::Sources() const {
  std::vector<RemoteSource> out;
  for (const auto& [caption, is] : mgr_->sources) {
    if (is == nullptr) continue;
    RemoteSource s;
    s.caption = caption.c_str();
    s.type = is->type.c_str();
    s.host = is->source.c_str();
    s.directory = is->directory.c_str();
    s.refreshed = HasConfFile(mgr_->Shadow(is) / "mods.d");
    out.push_back(s);
  }
  return out;
}

void SwordInstaller::AddSource(const std::string& caption, const std::string& url) {
  size_t colon = url.find("://");
  std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::toupper(c); });
  if (caption.empty() || caption.find('|') != std::string::npos) {
    throw InstallError("A source needs a name without \"|\".");
  }
  if (scheme != "HTTP" && scheme != "HTTPS" && scheme != "FTP" && scheme != "SFTP") {
    throw InstallError("Not a source address: \"" + url +
                       "\" (expected http://, https://, ftp:// or sftp:// followed by host and folder).");
  }
  // colon is known here, since an empty scheme has already been refused.
  std::string rest = url.substr(colon + 3);
  size_t slash = rest.find('/');
  std::string host = rest.substr(0, slash);
  // Without a folder part the directory is "/"; trailing slashes are trimmed but a lone "/" is
  // kept, so "host/a/b//" gives "/a/b".
  std::string dir = slash == std::string::npos ? "/" : rest.substr(slash);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (host.empty()) throw InstallError("The address \"" + url + "\" names no host.");

  // The same caption replaces the old source; the map holds raw pointers, so the old one is
  // deleted first.
  if (auto* old = mgr_->Find(caption)) {
    delete old;
    mgr_->sources.erase(caption.c_str());
  }
  auto* is = new sword::InstallSource(scheme.c_str());
  is->caption = caption.c_str();
  is->source = host.c_str();
  is->directory = dir.c_str();
  // The uid names the catalogue folder below private_dir_ that Shadow returns.
  is->uid = FolderSafe(caption).c_str();
  is->localShadow = (private_dir_ + is->uid.c_str()).c_str();
  mgr_->sources[is->caption] = is;
  // Saved and read back, so the in-memory source list matches the file.
  mgr_->saveInstallConf();
  mgr_->readInstallConf();
}

void SwordInstaller::RemoveSource(const std::string& caption) {
  sword::InstallSource* is = mgr_->Find(caption);
  if (is == nullptr) throw InstallError("There is no source named \"" + caption + "\".");
  // The source's downloaded catalogue goes with it.
  RemoveAll(mgr_->Shadow(is));
  delete is;
  mgr_->sources.erase(caption.c_str());
  mgr_->saveInstallConf();
  mgr_->readInstallConf();
}

void SwordInstaller::RefreshSourceList() {
  CheckConfirmed();
  // A nonzero return means failure and leaves the list as it was.
  if (mgr_->refreshRemoteSourceConfiguration() != 0) {
    throw InstallError("The master repository list could not be fetched from ftp.crosswire.org; "
                       "the source list is unchanged.");
  }
}

void SwordInstaller::Refresh(const std::string& source, const ProgressFn& progress) {
  CheckConfirmed();
  sword::InstallSource* is = mgr_->Find(source);
  if (is == nullptr) throw InstallError("There is no source named \"" + source + "\".");
  std::string url = RemoteSource{"", is->type.c_str(), is->source.c_str(), is->directory.c_str()}.Url();
  cancelled_ = false;
  InstallProgress p;
  // One step in all: the catalogue.
  p.modules_total = 1;
  p.message = "Fetching the catalogue of " + source;
  if (progress) progress(p);
  reporter_->Bind(&p, &progress, mgr_.get());

  // The previous catalogue is set aside and put back when the new one
  // cannot be had.
  fs::path shadow = mgr_->Shadow(is);
  // The current catalogue is moved to "<shadow>.previous", clearing any leftover from an earlier
  // run first.
  fs::path previous = shadow;
  previous += ".previous";
  RemoveAll(previous);
  std::error_code ec;
  if (fs::exists(shadow / "mods.d")) {
    fs::create_directories(previous, ec);
    fs::rename(shadow / "mods.d", previous / "mods.d", ec);
  }
  // The undo AbandonDownload runs: it drops the partial catalogue and restores the previous one.
  BeginTransfer([shadow, previous] {
    std::error_code e;
    RemoveAll(shadow / "mods.d");
    if (fs::exists(previous / "mods.d")) fs::rename(previous / "mods.d", shadow / "mods.d", e);
    RemoveAll(previous);
  });
  int rc = mgr_->refreshRemoteSource(is);
  EndTransfer();
  reporter_->Bind(nullptr, nullptr, nullptr);

  std::string failure;
  // A Cancel outranks a failed transfer; a transfer that returned 0 but produced no module
  // description also fails.
  if (cancelled_) {
    failure = "Cancelled.";
  } else if (rc != 0) {
    failure = "The source \"" + source + "\" (" + url + ") cannot be reached, or it sent no catalogue.";
    std::string full = DownloadFailureText("the catalogue", source, data_dir_);
    if (full.rfind("The disk is full", 0) == 0) failure = full;
  } else if (!HasConfFile(shadow / "mods.d")) {
    failure = "The catalogue of \"" + source + "\" (" + url +
              "/mods.d.tar.gz) cannot be read: it holds no module descriptions.";
  }
  // Every failure restores the previous catalogue; flush makes the source drop its cached module
  // list so the next lookup reads the restored one.
  if (!failure.empty()) {
    RemoveAll(shadow / "mods.d");
    if (fs::exists(previous / "mods.d")) fs::rename(previous / "mods.d", shadow / "mods.d", ec);
    RemoveAll(previous);
    is->flush();
    throw InstallError(failure);
  }
  // Success drops the set-aside copy and the downloaded archive.
  RemoveAll(previous);
  RemoveAll(shadow / "mods.d.tar.gz");
  p.modules_done = 1;
  p.message = "Catalogue of " + source + " fetched";
  if (progress) progress(p);
}

std::vector<AvailableModule> SwordInstaller::Available(const std::string& source) const {
  sword::InstallSource* is = mgr_->Find(source);
  if (is == nullptr) throw InstallError("There is no source named \"" + source + "\".");
  std::vector<AvailableModule> out;
  // An unfetched catalogue gives an empty list, which Install treats as "refresh first".
  if (!HasConfFile(mgr_->Shadow(is) / "mods.d")) return out;
  // The modules already installed under SWORD/ supply installed_version and the update flag.
  sword::SWMgr installed(sword_dir_.c_str(), true, nullptr, false, false);
  for (const auto& [name, m] : is->getMgr()->Modules) {
    AvailableModule a;
    a.source = source;
    a.name = name.c_str();
    a.kind = KindOf(Str(m->getType()));
    a.language = Str(m->getLanguage());
    a.description = Str(m->getDescription());
    a.version = VersionOf(m);
    // Any CipherKey entry, even an empty one, marks the module locked.
    a.locked = m->getConfigEntry("CipherKey") != nullptr;
    if (sword::SWModule* mine = installed.getModule(name.c_str())) {
      a.installed_version = VersionOf(mine);
      a.update = Newer(a.version, a.installed_version);
    }
    out.push_back(a);
  }
  // By kind order, then by name with case counted.
  std::sort(out.begin(), out.end(), [](const AvailableModule& a, const AvailableModule& b) {
    int ka = KindOrder(a.kind), kb = KindOrder(b.kind);
    return ka != kb ? ka < kb : a.name < b.name;
  });
  return out;
}

std::vector<std::pair<std::string, std::string>> SwordInstaller::Installed() const {
  std::vector<std::pair<std::string, std::string>> out;
  sword::SWMgr installed(sword_dir_.c_str(), true, nullptr, false, false);
  for (const auto& [name, m] : installed.Modules) out.emplace_back(name.c_str(), VersionOf(m));
  return out;
}

// Gives (source caption, module name) for each module with an update, keeping the source that
// offers the newest version: if A offers 2.0 and B 2.1, A's entry is replaced by B's; if B also
// offered 2.0, A's stays.
std::vector<std::pair<std::string, std::string>> SwordInstaller::Updates() const {
  std::vector<std::pair<std::string, std::string>> out;
  std::map<std::string, std::string> best;  // module -> newest version seen
  for (const RemoteSource& s : Sources()) {
    for (const AvailableModule& a : Available(s.caption)) {
      if (!a.update) continue;
      auto it = best.find(a.name);
      if (it != best.end() && !Newer(a.version, it->second)) continue;
      best[a.name] = a.version;
      auto at = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.second == a.name; });
      if (at != out.end()) out.erase(at);
      out.emplace_back(s.caption, a.name);
    }
  }
  return out;
}

// Every name is checked against the catalogue before anything is downloaded, so an unknown or
// locked name fails with nothing installed; once installing starts, a failing module stops the
// rest while earlier ones stay installed.
void SwordInstaller::Install(const std::string& source, const std::vector<std::string>& modules,
                             const ProgressFn& progress) {
  CheckConfirmed();
  if (mgr_->Find(source) == nullptr) throw InstallError("There is no source named \"" + source + "\".");
  std::vector<AvailableModule> catalogue = Available(source);
  if (catalogue.empty()) {
    throw InstallError("The catalogue of \"" + source + "\" has not been fetched: refresh the source first.");
  }
  std::vector<AvailableModule> chosen;
  for (const std::string& name : modules) {
    auto it = std::find_if(catalogue.begin(), catalogue.end(), [&](const AvailableModule& a) {
      return a.name == name;
    });
    if (it == catalogue.end()) throw InstallError("The source \"" + source + "\" has no module \"" + name + "\".");
    if (it->locked) {
      throw InstallError("The module \"" + name +
                         "\" is locked with a cipher key; it cannot be installed without one.");
    }
    chosen.push_back(*it);
  }
  // Cleared so a Cancel from an earlier run does not stop this one.
  cancelled_ = false;
  InstallProgress p;
  p.modules_total = static_cast<int>(chosen.size());
  for (const AvailableModule& m : chosen) {
    InstallOne(source, m, &p, progress);
    ++p.modules_done;
  }
  p.message = "Installed " + std::to_string(p.modules_done) + " module" + (p.modules_done == 1 ? "" : "s");
  if (progress) progress(p);
}

// The folder holds the process id, so concurrent processes use separate folders.
void SwordInstaller::InstallOne(const std::string& source, const AvailableModule& module, InstallProgress* p,
                                const ProgressFn& progress) {
  sword::InstallSource* is = mgr_->Find(source);
  // One folder per process: the program's dialog and a command line may
  // install at the same time.
  fs::path temp = data_dir_ + "SWORD.download-" + std::to_string(getpid()) + "/";
  // A leftover folder from an earlier run is removed before the download.
  RemoveAll(temp);
  std::error_code ec;
  fs::create_directories(temp / "mods.d", ec);
  if (ec) throw InstallError("Cannot create the folder " + temp.string() + ": " + ec.message());
  // Removes the temporary folder on every way out, exceptions included.
  struct Cleanup {
    fs::path dir;
    ~Cleanup() { RemoveAll(dir); }
  } cleanup{temp};

  p->message = "Downloading " + module.name + " from " + source;
  p->bytes_done = p->bytes_total = 0;
  if (progress) progress(*p);
  int rc;
  {
    sword::SWMgr target(temp.c_str(), true, nullptr, false, false);
    reporter_->Bind(p, &progress, mgr_.get());
    // AbandonDownload's undo deletes the temporary folder.
    BeginTransfer([temp] { RemoveAll(temp); });
    rc = mgr_->installModule(&target, nullptr, module.name.c_str(), is);
    EndTransfer();
    reporter_->Bind(nullptr, nullptr, nullptr);
  }
  // A Cancel is reported as such whatever the transfer returned.
  if (cancelled_) throw InstallError("Cancelled.");
  // The module must have arrived whole: its description and its data.
  bool complete = rc == 0 && HasConfFile(temp / "mods.d");
  if (complete) {
    sword::SWMgr check(temp.c_str(), true, nullptr, false, false);
    sword::SWModule* m = check.getModule(module.name.c_str());
    complete = m != nullptr;
    if (complete) {
      // A DataPath such as "./modules/x/y/" loses its "./"; when it names a file prefix rather
      // than a folder, its parent folder is tested, and that folder must exist and not be empty.
      std::string data_path = Str(m->getConfigEntry("DataPath"));
      if (data_path.rfind("./", 0) == 0) data_path = data_path.substr(2);
      fs::path data = temp / data_path;
      if (!fs::is_directory(data)) data = data.parent_path();
      complete = fs::is_directory(data) && !fs::is_empty(data);
    }
  }
  if (!complete) throw InstallError(DownloadFailureText("the module " + module.name, source, data_dir_));

  p->message = "Converting " + module.name;
  if (progress) progress(*p);
  std::vector<std::string> files;
  fs::path manifest_path = sword_dir_ + "installed.txt";
  Manifest manifest = ReadManifest(manifest_path);
  // A module already in the manifest is being reinstalled, and the converter is told so.
  const bool update = manifest.count(module.name) > 0;
  try {
    // The converter gets the download folder, the module name, the program folder, the update flag
    // and a poll of the cancel flag; its exceptions become InstallError.
    files = converter_(temp.string(), module.name, data_dir_, update, [this] { return cancelled_.load(); });
  } catch (const std::exception& e) {
    throw InstallError(e.what());
  }
  // Files the converter wrote before noticing the Cancel are removed.
  if (cancelled_) {
    RemoveConverted(data_dir_, files);
    throw InstallError("Cancelled.");
  }

  // Converted: the SWORD files move into the private folder, replacing an
  // older version, and the module's converted files are recorded.
  {
    // The old SWORD copy is removed before the new files move in.
    sword::SWMgr installed(sword_dir_.c_str(), true, nullptr, false, false);
    if (installed.getModule(module.name.c_str()) != nullptr) {
      mgr_->removeModule(&installed, module.name.c_str());
    }
  }
  // Files the previous version produced but this conversion did not: old {Bibles/A.qmb,
  // Books/A.qmk} and new {Bibles/A.qmb} remove Books/A.qmk.
  std::vector<std::string> stale;
  for (const auto& old : manifest[module.name]) {
    if (std::find(files.begin(), files.end(), old) == files.end()) stale.push_back(old);
  }
  RemoveConverted(data_dir_, stale);
  try {
    MoveTree(temp / "modules", fs::path(sword_dir_) / "modules");
    MoveTree(temp / "mods.d", fs::path(sword_dir_) / "mods.d");
  } catch (const fs::filesystem_error& e) {
    // A failed move removes the newly converted files.
    RemoveConverted(data_dir_, files);
    throw InstallError("Cannot move " + module.name + " into " + sword_dir_ + ": " + e.code().message());
  }
  // The manifest is written last, after the files are in place.
  manifest[module.name] = files;
  WriteManifest(manifest_path, manifest);
}

// Only modules under SWORD/ can be removed; their converted files come from the manifest, and a
// module without manifest lines loses only its SWORD files.
void SwordInstaller::Remove(const std::string& module) {
  {
    sword::SWMgr installed(sword_dir_.c_str(), true, nullptr, false, false);
    if (installed.getModule(module.c_str()) == nullptr) {
      throw InstallError("The module \"" + module + "\" is not installed from a remote source.");
    }
    mgr_->removeModule(&installed, module.c_str());
  }
  fs::path manifest_path = sword_dir_ + "installed.txt";
  Manifest manifest = ReadManifest(manifest_path);
  RemoveConverted(data_dir_, manifest[module]);
  manifest.erase(module);
  WriteManifest(manifest_path, manifest);
}

// Relative paths below the program folder; empty for a module not recorded.
std::vector<std::string> SwordInstaller::FilesOf(const std::string& module) const {
  Manifest manifest = ReadManifest(sword_dir_ + "installed.txt");
  auto it = manifest.find(module);
  return it == manifest.end() ? std::vector<std::string>() : it->second;
}

// Only sets the flag; it acts at the next progress callback or converter poll and at the checks
// after each transfer.
void SwordInstaller::Cancel() { cancelled_ = true; }

void SwordInstaller::BeginTransfer(std::function<void()> undo) {
  std::lock_guard<std::mutex> lock(transfer_mutex_);
  undo_ = std::move(undo);
}

void SwordInstaller::EndTransfer() {
  // Blocks for good once AbandonDownload has taken the transfer back.
  std::lock_guard<std::mutex> lock(transfer_mutex_);
  undo_ = nullptr;
}

// Returns false with nothing done when no transfer is registered; otherwise the undo runs and the
// mutex stays locked, so the downloading thread blocks in EndTransfer and never touches the
// removed files.
bool SwordInstaller::AbandonDownload() {
  transfer_mutex_.lock();
  if (!undo_) {
    transfer_mutex_.unlock();
    return false;
  }
  undo_();
  return true;  // the mutex stays locked: the download thread must not go on
}

}  // namespace qm::convert

// Read by LeakSanitizer only, in builds made with it. libsword unpacks a
// source's mods.d.tar.gz through zlib and never frees that stream (about
// 15 KB once per refresh); its frames are not visible to the fast unwinder,
// so the report shows zlib alone. Programs that link the installer (the
// converter and its tests) pass that over instead of failing on it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libz.so\n"; }
