/*
 * Finds, opens and indexes the Bible, book and commentary modules of the library folder and, in
 * the separate case, the data folder, and restores or captures which modules the panes show. Load
 * checks the folders, reads the paragraph map, the optional devotional index and the required
 * Strong's data, then discovers modules kind by kind; without the reference Bible start-up stops.
 * OpenModule opens each file, queues its names in pending_names_ until FlushNames adds them to the
 * name lists, and records failures in problems_. After every change to a module list, SortBibles,
 * OrderBooks or OrderCommentaries restores abbreviation order and the derived pointers; books and
 * commentaries added at run time are announced through Notices.
 */
#include "core/shell/module_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "core/refs/verse_sets.h"
#include "core/shell/devotions.h"
#include "core/shell/message_sink.h"
#include "core/shell/program_folder.h"
#include "core/shell/settings.h"
#include "core/util/ansi.h"
#include "core/util/mapped_file.h"

namespace qm {

namespace fs = std::filesystem;

namespace {

// The file names in folder whose extension is `extension` (".qmb"),
// compared ignoring case, in byte order of the names. A missing folder has
// none.
std::vector<std::string> ListFolder(const std::string& folder, const char* extension) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened, missing or not, yields an empty list without any report.
  if (dir == nullptr) return names;
  const size_t ext_size = std::strlen(extension);
  while (const dirent* entry = ::readdir(dir)) {
    // The extension follows the last dot, which may not be the first
    // character (".qmb" alone is a hidden file without extension).
    const std::string_view name(entry->d_name);
    // A name no longer than the extension is skipped: ".qmb" (4 characters) is refused, "a.qmb"
    // (5) is kept.
    if (name.size() <= ext_size) continue;
    if (AnsiCompareStr(AnsiLowerCase(name.substr(name.size() - ext_size)), extension) == 0) {
      names.emplace_back(name);
    }
  }
  ::closedir(dir);
  // readdir returns entries in no set order; sorting makes discovery the same on every run. Byte
  // order puts "Z.qmb" before "a.qmb".
  std::sort(names.begin(), names.end());
  return names;
}

template <class T, class AbbrevFn>
void SortByAbbrev(std::vector<std::unique_ptr<T>>& v, AbbrevFn abbrev) {
  // A stable sort keeps modules with equal abbreviations in the order they were discovered.
  std::stable_sort(v.begin(), v.end(), [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
    return AnsiCompareStr(abbrev(*a), abbrev(*b)) < 0;
  });
}

// Moves the first entry with abbreviation `name` to position `to`; the
// entries it passes move one place back.
template <class T, class AbbrevFn>
void MoveTo(std::vector<std::unique_ptr<T>>& v, const std::string& name, size_t to, AbbrevFn abbrev) {
  for (size_t i = 0; i < v.size(); ++i) {
    if (abbrev(*v[i]) == name) {
      // rotate brings the found entry to `to`: for [A, B, R] with R at 2 and to 0 the result is
      // [R, A, B]. An entry already at or before `to` stays put.
      if (i > to) std::rotate(v.begin() + static_cast<std::ptrdiff_t>(to), v.begin() + static_cast<std::ptrdiff_t>(i),
                              v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return;
    }
  }
}

template <class T, class AbbrevFn>
T* FindExact(const std::vector<std::unique_ptr<T>>& v, const std::string& name, AbbrevFn abbrev) {
  for (const auto& m : v) {
    if (abbrev(*m) == name) return m.get();
  }
  return nullptr;
}

template <class T, class AbbrevFn>
T* FindAnyCase(const std::vector<std::unique_ptr<T>>& v, const std::string& name, AbbrevFn abbrev) {
  // An exact match wins over a case-insensitive one: with "Abc" and "ABC" loaded, "ABC" finds the
  // second; with only "Abc" loaded, it finds "Abc".
  if (T* exact = FindExact(v, name, abbrev)) return exact;
  for (const auto& m : v) {
    if (AnsiSameText(abbrev(*m), name)) return m.get();
  }
  return nullptr;
}

// Start-up's restore search: from the last entry down to the second for an
// exact match, else the first entry.
template <class T, class AbbrevFn>
int FindFromLast(const std::vector<std::unique_ptr<T>>& v, const std::string& name, AbbrevFn abbrev) {
  // i runs from size-1 down to 1; entry 0 is never compared because a match there and no match
  // both give 0. A later entry with the same abbreviation wins over an earlier one.
  for (size_t i = v.size(); i-- > 1;) {
    if (abbrev(*v[i]) == name) return static_cast<int>(i);
  }
  return 0;
}

const auto kBibleAbbrev = [](const TQMBibleModule& m) { return m.GetBibleAbbrev(); };
const auto kBookAbbrev = [](const TQMDictionaryModule& m) { return m.GetAbbreviation(); };
const auto kCommentaryAbbrev = [](const TQMCommentaryModule& m) { return m.GetAbbreviation(); };

// A whole decimal number in lo..hi, else fallback.
int DecimalOr(const std::string& s, int lo, int hi, int fallback) {
  int v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  // from_chars must consume the whole string: with range 0..20, "12" gives 12, while "12x", "",
  // "-3" and "25" give the fallback.
  if (ec != std::errc() || p != end || s.empty() || v < lo || v > hi) return fallback;
  return v;
}

}  // namespace

TModuleRegistry::TModuleRegistry() = default;
TModuleRegistry::~TModuleRegistry() = default;

bool TModuleRegistry::Load(const std::string& program_folder, TMessageSink& sink) {
  // The one-folder form passes the same folder as library and data.
  const std::string folder = WithTrailingSeparator(program_folder);
  return Load(TProgramFolders{folder, folder}, sink);
}

bool TModuleRegistry::Load(const TProgramFolders& folders, TMessageSink& sink, unsigned kinds) {
  // kinds_ keeps which module kinds this load reads; books, commentaries and the devotional index
  // are read only when their bit is set.
  kinds_ = kinds;
  ProgramFolder = WithTrailingSeparator(folders.library);
  DataFolder = WithTrailingSeparator(folders.data);
  const bool separate = folders.Separate();
  if (separate) {
    // An installed library that is not there says where it was looked for
    // and how to choose another folder.
    std::error_code dir_ec;
    // The iterator is only a probe that the library folder can be listed; its error text goes into
    // the message.
    fs::directory_iterator probe(ProgramFolder, dir_ec);
    if (dir_ec) {
      sink.ShowMessage(std::string(kLibraryMissingPrefix) + ProgramFolder + " (" + dir_ec.message() + ").\n" +
                       kLibraryMissingHint);
      return false;
    }
    std::string error;
    // The data folder is prepared only in the separate case; a failure stops start-up with
    // PrepareDataFolder's own text.
    if (!PrepareDataFolder(folders, &error)) {
      sink.ShowMessage(error);
      return false;
    }
  }

  // The program folder itself: a missing or unreadable one is named with
  // the system's reason rather than blamed on its first file.
  const std::string folder =
      ProgramFolder.size() > 1 ? ProgramFolder.substr(0, ProgramFolder.size() - 1) : ProgramFolder;
  // stat is given the folder without its trailing separator; a lone "/" is kept. A path that
  // exists but is not a directory is reported with ENOTDIR's text.
  struct stat folder_stat;
  int folder_err = 0;
  if (::stat(folder.c_str(), &folder_stat) != 0) folder_err = errno;
  else if (!S_ISDIR(folder_stat.st_mode)) folder_err = ENOTDIR;
  if (folder_err != 0) {
    sink.ShowMessage(ProgramFolderUnusableMessage(folder, std::strerror(folder_err)));
    return false;
  }

  // Paragraph map: required. Only its first 31102 bytes are read.
  const std::string pmap = ProgramFolder + kParagraphMapFile;
  std::string reason;
  int err = 0;
  uint64_t size = 0;
  // UINT64_MAX sets no size limit here, since only the first kParagraphMapSize bytes are ever
  // read.
  const int fd = OpenRegularFile(pmap, UINT64_MAX, &size, &reason);
  // errno is taken at once, before later calls can change it.
  if (fd < 0) err = errno;
  ssize_t got = -1;
  // Zero-filled first, so the bytes a short file does not supply mark no paragraph start.
  ParagraphMap.assign(kParagraphMapSize, '\0');
  if (fd >= 0) {
    got = ::pread(fd, ParagraphMap.data(), kParagraphMapSize, 0);
    if (got < 0) reason = std::strerror(errno);
    ::close(fd);
  }
  // got stays -1 when the open failed and is negative when pread failed; in the second case err is
  // 0, so the unreadable message is used.
  if (got < 0) {
    // A plainly missing file keeps the installer's message; anything else
    // names the file and the system's reason.
    sink.ShowMessage(err == ENOENT ? std::string(kParagraphMapMissingMessage)
                                   : ParagraphMapUnreadableMessage(pmap, reason));
    return false;
  }
  // A short map is recorded as a problem but does not stop start-up.
  if (static_cast<size_t>(got) < kParagraphMapSize) {
    // The missing tail marks no paragraphs; nothing past the file is read.
    problems_.push_back({pmap, "file shorter than 31102 bytes; paragraph marks after byte " +
                                   std::to_string(got) + " are missing"});
  }

  // Devotional index: optional; one that cannot be read is reported and
  // left out. Its readings are in a commentary: read with the commentaries.
  std::error_code ec;
  const std::string dys = ProgramFolder + kDevotionFile;
  // symlink_status makes a link count as present even when its target is missing, so the loader,
  // not this test, decides about it and its failure is reported.
  if ((kinds & kCommentaries) != 0 && fs::exists(fs::symlink_status(dys, ec)) &&
      !LoadDevotionList(dys, &DevotionList, &reason)) {
    problems_.push_back({dys, reason});
  }

  // Strong's data: required.
  const std::string stg = ProgramFolder + kStrongsDataFile;
  // exists with an error code returns false on error, so an unreadable path counts as missing.
  if (!fs::exists(stg, ec)) {
    sink.ShowMessage(ProgramFolder + kStrongsDataMissingSuffix);
    return false;
  }
  try {
    // The module's constructor reports damage by throwing; the exception text follows the standard
    // message.
    StrongsData = std::make_unique<TQMStrongsDataModule>(stg);
  } catch (const std::exception& e) {
    // Every Strong's popup and copy needs this file: a damaged one stops
    // start-up like a missing one, with the reason.
    std::string why = e.what();
    while (!why.empty() && why.front() == ' ') why.erase(0, 1);
    sink.ShowMessage(ProgramFolder + kStrongsDataFile + " can not be opened. Can not continue loading.\n" + why);
    return false;
  }

  // Library Bibles are opened first, so a data-folder Bible whose file name or abbreviation is
  // already loaded is skipped with a problem instead of replacing it.
  Discover(ProgramFolder + "Bibles", ".qmb", Kind::kBible);
  if (separate) Discover(DataFolder + "Bibles", ".qmb", Kind::kBible, true);
  // Looked up by exact abbreviation; without it nothing further is loaded.
  ReferenceBible = FindExact(Bibles, kReferenceBibleAbbrev, kBibleAbbrev);
  if (ReferenceBible == nullptr) {
    // A KJV file that is there but would not open is not "not found".
    const TModuleProblem* damaged = FindProblem(kReferenceBibleAbbrev);
    sink.ShowMessage(damaged != nullptr ? ReferenceBibleDamagedMessage(*damaged)
                                        : std::string(kReferenceBibleMissingMessage));
    return false;
  }
  // ReferenceBible stays valid across the sort, since only the owning unique_ptrs move, not the
  // modules.
  SortBibles();

  if ((kinds & kBooks) != 0) {
    // Books come from the Books folder and from User, which holds books and commentaries told
    // apart by extension.
    Discover(ProgramFolder + "Books", ".qmk", Kind::kBook);
    Discover(ProgramFolder + "User", ".qmk", Kind::kBook);
    if (separate) {
      Discover(DataFolder + "Books", ".qmk", Kind::kBook, true);
      Discover(DataFolder + "User", ".qmk", Kind::kBook, true);
    }
    OrderBooks();
  }

  if ((kinds & kCommentaries) != 0) {
    Discover(ProgramFolder + "Commentaries", ".qmc", Kind::kCommentary);
    Discover(ProgramFolder + "User", ".qmc", Kind::kCommentary);
    if (separate) {
      Discover(DataFolder + "Commentaries", ".qmc", Kind::kCommentary, true);
      Discover(DataFolder + "User", ".qmc", Kind::kCommentary, true);
    }
    OrderCommentaries();
  }
  return true;
}

// Re-sorts and re-derives the lexicon and popup pointers from identifiers; if several books share
// an identifier, the last in sorted order is kept.
void TModuleRegistry::OrderBooks() {
  if (Books.size() > 1) SortByAbbrev(Books, kBookAbbrev);
  HebrewLexicon = GreekLexicon = PopupBook = nullptr;
  for (const auto& b : Books) {
    const std::string id = b->GetIdentifier();
    if (id == kHebrewLexiconId) HebrewLexicon = b.get();
    if (id == kGreekLexiconId) GreekLexicon = b.get();
    if (id == kPopupBookId) PopupBook = b.get();
  }
}

// Rebuilt from scratch in sorted order, holding every commentary that is not read-only.
void TModuleRegistry::OrderCommentaries() {
  if (Commentaries.size() > 1) SortByAbbrev(Commentaries, kCommentaryAbbrev);
  EditableCommentaries.clear();
  for (const auto& c : Commentaries) {
    if (!c->IsReadOnly()) EditableCommentaries.push_back(c.get());
  }
}

TQMDictionaryModule* TModuleRegistry::AddBook(const std::string& path, std::string* error) {
  if (!OpenAdded(path, Kind::kBook, error)) return nullptr;
  // OpenAdded appends, so back() is the new book until OrderBooks re-sorts; the pointer and its
  // link setting are taken first.
  TQMDictionaryModule* book = Books.back().get();
  book->SetShowLinks(!link_exclusions_.Contains(book->GetAbbreviation()));
  OrderBooks();
  TModuleChange change;
  change.what = TModuleChange::TWhat::kModuleAdded;
  change.book = book;
  // Observers are told after sorting, so the lists they read already hold the new book in place.
  Notices.AnnounceModuleChanged(change);
  return book;
}

TQMCommentaryModule* TModuleRegistry::AddCommentary(const std::string& path, std::string* error) {
  if (!OpenAdded(path, Kind::kCommentary, error)) return nullptr;
  TQMCommentaryModule* commentary = Commentaries.back().get();
  commentary->SetShowLinks(!link_exclusions_.Contains(commentary->GetAbbreviation()));
  OrderCommentaries();
  TModuleChange change;
  change.what = TModuleChange::TWhat::kModuleAdded;
  change.commentary = commentary;
  Notices.AnnounceModuleChanged(change);
  return commentary;
}

bool TModuleRegistry::AddModule(const std::string& path, std::string* error) {
  // The extension is lowercased first, so "notes.QMC" opens as a commentary. A Bible is opened and
  // sorted without a change notice.
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".qmk") return AddBook(path, error) != nullptr;
  if (extension == ".qmc") return AddCommentary(path, error) != nullptr;
  if (extension != ".qmb") {
    if (error != nullptr) {
      *error = PathForMessage(path) + " is not a Bible (.qmb), book (.qmk) or commentary (.qmc) file";
    }
    return false;
  }
  if (!OpenAdded(path, Kind::kBible, error)) return false;
  SortBibles();
  return true;
}

bool TModuleRegistry::RemoveModule(const std::string& path) {
  // The reference Bible is never removed; the full file path is compared.
  if (ReferenceBible != nullptr && ReferenceBible->FileName() == path) return false;
  bool removed = false;
  // Each loop runs backwards so erasing index i leaves the indexes still to visit unchanged; one
  // path may match two Bible entries.
  for (size_t i = Bibles.size(); i-- > 0;) {
    TQMBibleModule* b = Bibles[i].get();
    if (b->FileName() != path) continue;
    // The second entry of a Bible carries overrides; the first names it.
    if (b->GetBibleAbbrev() == b->HeaderAbbrev()) {
      BibleAbbrevs.Remove(b->GetBibleAbbrev());
      AllModuleNames.Remove(b->GetBibleTitle());
      AllModuleNames.Remove(b->GetBibleAbbrev());
    }
    if (StrongsBible == b) StrongsBible = nullptr;
    Bibles.erase(Bibles.begin() + static_cast<long>(i));
    removed = true;
  }
  for (size_t i = Books.size(); i-- > 0;) {
    if (Books[i]->FileName() != path) continue;
    BookTitles.Remove(Books[i]->GetTitle());
    BookAbbrevs.Remove(Books[i]->GetAbbreviation());
    AllModuleNames.Remove(Books[i]->GetTitle());
    AllModuleNames.Remove(Books[i]->GetAbbreviation());
    Books.erase(Books.begin() + static_cast<long>(i));
    removed = true;
    // Re-derived after each erase, so the lexicon and popup pointers never refer to the freed
    // book.
    OrderBooks();
  }
  for (size_t i = Commentaries.size(); i-- > 0;) {
    if (Commentaries[i]->FileName() != path) continue;
    CommentaryTitles.Remove(Commentaries[i]->GetTitle());
    CommentaryAbbrevs.Remove(Commentaries[i]->GetAbbreviation());
    AllModuleNames.Remove(Commentaries[i]->GetTitle());
    AllModuleNames.Remove(Commentaries[i]->GetAbbreviation());
    Commentaries.erase(Commentaries.begin() + static_cast<long>(i));
    removed = true;
    // Rebuilt after each erase, so EditableCommentaries drops the freed commentary.
    OrderCommentaries();
  }
  // The file name is released only when something was removed, so a file of that name can be added
  // again.
  if (removed) LoadedFileNames.Remove(fs::path(path).filename().string());
  return removed;
}

bool TModuleRegistry::OpenAdded(const std::string& path, Kind kind, std::string* error) {
  const std::string file_name = std::filesystem::path(path).filename().string();
  // File names must be unique across all loaded modules; only the name is compared, so a file of
  // the same name in another folder is refused too.
  if (LoadedFileNames.Contains(file_name)) {
    if (error != nullptr) *error = "a module file named " + PathForMessage(file_name) + " is open already";
    return false;
  }
  if (OpenModule(path, file_name, kind)) {
    // Names join the lists at once, so the next addition is checked against them.
    FlushNames();
    return true;
  }
  // The reason goes to the caller; the start-up list stays as it was.
  if (error != nullptr) *error = problems_.back().reason;
  // OpenModule pushes exactly one problem on each failing path, refusal or exception, so the entry
  // removed here is this attempt's.
  problems_.pop_back();
  return false;
}

void TModuleRegistry::Discover(const std::string& folder, const char* extension, Kind kind, bool user_folder) {
  // The names of this folder's modules join the name registries together
  // at the end; until then the file names opened here are checked here.
  // A user module is checked against the abbreviations of the one before it,
  // so its names join at once.
  TSortedStringList opened;
  for (const std::string& name : ListFolder(folder, extension)) {
    // opened stands in for LoadedFileNames, which learns this folder's file names only at the
    // flush below.
    if (LoadedFileNames.Contains(name) || opened.Contains(name)) {
      // Only a user folder reports a skipped duplicate; in a library folder it is passed over
      // silently.
      if (user_folder) problems_.push_back({folder + "/" + name, "a module file of the same name is loaded already; skipped"});
      continue;
    }
    if (OpenModule(folder + "/" + name, name, kind, user_folder)) opened.Add(name);
    // Flushing after each user module puts its abbreviation in the lists, so refuse_taken sees it
    // for the next file.
    if (user_folder) FlushNames();
  }
  FlushNames();
}

void TModuleRegistry::AddName(TSortedStringList& list, std::string name) {
  pending_names_.push_back({&list, std::move(name)});
}

void TModuleRegistry::FlushNames() {
  if (pending_names_.empty()) return;
  for (TSortedStringList* list : {&LoadedFileNames, &AllModuleNames, &BibleAbbrevs, &BookTitles, &BookAbbrevs,
                                  &CommentaryTitles, &CommentaryAbbrevs}) {
    std::vector<std::string> names;
    for (PendingName& p : pending_names_) {
      if (p.list == list) names.push_back(std::move(p.name));
    }
    // Each list receives all of its pending names in one AddAll call.
    if (!names.empty()) list->AddAll(std::move(names));
  }
  pending_names_.clear();
}

bool TModuleRegistry::OpenModule(const std::string& path, const std::string& file_name, Kind kind,
                                 bool user_folder) {
  // A module of the user's folder may not take an abbreviation already
  // loaded: it would hide the library's module of that name.
  auto refuse_taken = [&](const TSortedStringList& abbrevs, const std::string& abbrev) {
    // Only user-folder modules are refused; a library module with a taken abbreviation is still
    // loaded.
    if (!user_folder || !abbrevs.Contains(abbrev)) return false;
    problems_.push_back({path, "the abbreviation " + abbrev + " is already used by another module; skipped"});
    return true;
  };
  try {
    switch (kind) {
      case Kind::kBible: {
        auto bible = std::make_unique<TQMBibleModule>(path);
        const std::string title = bible->GetBibleTitle(), abbrev = bible->GetBibleAbbrev();
        if (refuse_taken(BibleAbbrevs, abbrev)) return false;
        // Only the KJV is listed twice, with and without Strong's numbers;
        // another Bible that has them shows them in its one entry.
        const bool strongs = bible->HasStrongs() && abbrev == kReferenceBibleAbbrev;
        if (bible->HasStrongs() && !strongs) bible->SetShowStrongs(true);
        Bibles.push_back(std::move(bible));
        // Names are queued rather than added, so a folder's library modules are not checked
        // against one another before the flush.
        AddName(LoadedFileNames, file_name);
        AddName(BibleAbbrevs, abbrev);
        AddName(AllModuleNames, title);
        AddName(AllModuleNames, abbrev);
        if (strongs) {
          try {
            // Shares the first object's file and parsed sections.
            auto linked = std::make_unique<TQMBibleModule>(*Bibles.back(), TQMBibleModule::ShareParsed{});
            linked->SetShowStrongs(true);
            linked->SetTitleOverride(title + kStrongsLinksTitleSuffix);
            linked->SetAbbrevOverride(abbrev + kStrongsLinksAbbrevSuffix);
            StrongsBible = linked.get();
            Bibles.push_back(std::move(linked));
          } catch (const std::exception& e) {
            // A failed second opening leaves the first entry loaded and the call still succeeds;
            // only the problem is recorded.
            problems_.push_back({path, std::string("second opening with Strong's links: ") + e.what()});
          }
        }
        break;
      }
      case Kind::kBook: {
        auto book = std::make_unique<TQMDictionaryModule>(path);
        // The refusal comes before any name is queued; the unique_ptr frees the refused module on
        // return.
        if (refuse_taken(BookAbbrevs, book->GetAbbreviation())) return false;
        AddName(LoadedFileNames, file_name);
        AddName(BookTitles, book->GetTitle());
        AddName(BookAbbrevs, book->GetAbbreviation());
        AddName(AllModuleNames, book->GetTitle());
        AddName(AllModuleNames, book->GetAbbreviation());
        Books.push_back(std::move(book));
        break;
      }
      case Kind::kCommentary: {
        auto commentary = std::make_unique<TQMCommentaryModule>(path);
        if (refuse_taken(CommentaryAbbrevs, commentary->GetAbbreviation())) return false;
        AddName(LoadedFileNames, file_name);
        AddName(CommentaryTitles, commentary->GetTitle());
        AddName(CommentaryAbbrevs, commentary->GetAbbreviation());
        AddName(AllModuleNames, commentary->GetTitle());
        AddName(AllModuleNames, commentary->GetAbbreviation());
        Commentaries.push_back(std::move(commentary));
        break;
      }
    }
    return true;
  } catch (const std::exception& e) {
    // Every module constructor failure ends here: the path and the exception text become one
    // problem, and nothing of the module is kept.
    problems_.push_back({path, e.what()});
    return false;
  }
}

void TModuleRegistry::SortBibles() {
  // Example with abbreviations ASV, R (the reference Bible), R' (its linked entry) and WEB:
  // sorting, then moving R to 0 and R' to 1, gives R, R', ASV, WEB.
  if (Bibles.size() <= 1) return;
  SortByAbbrev(Bibles, kBibleAbbrev);
  MoveTo(Bibles, kReferenceBibleAbbrev, 0, kBibleAbbrev);
  if (Bibles.size() > 2) MoveTo(Bibles, std::string(kReferenceBibleAbbrev) + kStrongsLinksAbbrevSuffix, 1, kBibleAbbrev);
}

const TModuleProblem* TModuleRegistry::FindProblem(const std::string& name) const {
  for (const TModuleProblem& p : problems_) {
    // Problems are searched in the order they arose; the first whose file stem equals name
    // ignoring case is returned.
    if (AnsiSameText(fs::path(p.file).stem().string(), name)) return &p;
  }
  return nullptr;
}

void TModuleRegistry::RemoveStaleWorkFiles() const {
  // Each module clears its own stale work files; the registry only walks every book and
  // commentary.
  for (const auto& b : Books) b->RemoveStaleWorkFiles();
  for (const auto& c : Commentaries) c->RemoveStaleWorkFiles();
}

std::string ProgramFolderUnusableMessage(const std::string& folder, const std::string& reason) {
  return "The program folder " + PathForMessage(folder) + " can not be used: " + reason +
         ".\nQuillmere needs its modules, pmap.dat and stgdat.qm4 there.";
}

std::string ParagraphMapUnreadableMessage(const std::string& path, const std::string& reason) {
  return "pmap.dat can not be read: " + PathForMessage(path) + ": " + reason + ". Reinstallation may be necessary.";
}

std::string ReferenceBibleDamagedMessage(const TModuleProblem& problem) {
  return "KJV Bible Module found but damaged: " + PathForMessage(problem.file) + "\n" + problem.reason +
         "\nQuillmere requires the KJV Module to function.";
}

std::string SkippedModuleMessage(const std::string& name, const TModuleProblem& problem) {
  return name + " was skipped: " + problem.reason;
}

std::string StartupProblemsNotice(const std::vector<TModuleProblem>& problems) {
  // Empty when there are no problems. Two problems give "2 files could not be used in full:"
  // followed by one line per problem: the file name without its folder, then the reason.
  if (problems.empty()) return {};
  std::string text = problems.size() == 1 ? "One file could not be used in full:"
                                          : std::to_string(problems.size()) + " files could not be used in full:";
  for (const TModuleProblem& p : problems) {
    text += "\n" + PathForMessage(fs::path(p.file).filename().string()) + ": " + p.reason;
  }
  return text;
}

bool TModuleRegistry::ParagraphStartsAt(int verse_index) const {
  // verse_index is 1-based and the map 0-based, so verse 1 reads byte 0; any nonzero byte marks a
  // paragraph start, and indexes outside 1..map size give false.
  if (verse_index < 1 || static_cast<size_t>(verse_index) > ParagraphMap.size()) return false;
  return ParagraphMap[static_cast<size_t>(verse_index) - 1] != '\0';
}

TQMBibleModule* TModuleRegistry::FindBible(const std::string& abbrev) const {
  return FindExact(Bibles, abbrev, kBibleAbbrev);
}
TQMDictionaryModule* TModuleRegistry::FindBook(const std::string& abbrev) const {
  return FindExact(Books, abbrev, kBookAbbrev);
}
TQMCommentaryModule* TModuleRegistry::FindCommentary(const std::string& abbrev) const {
  return FindExact(Commentaries, abbrev, kCommentaryAbbrev);
}
TQMBibleModule* TModuleRegistry::FindBibleAnyCase(const std::string& abbrev) const {
  return FindAnyCase(Bibles, abbrev, kBibleAbbrev);
}
TQMDictionaryModule* TModuleRegistry::FindBookAnyCase(const std::string& abbrev) const {
  return FindAnyCase(Books, abbrev, kBookAbbrev);
}
TQMCommentaryModule* TModuleRegistry::FindCommentaryAnyCase(const std::string& abbrev) const {
  return FindAnyCase(Commentaries, abbrev, kCommentaryAbbrev);
}

std::vector<std::string> TModuleRegistry::BookAbbrevList() const {
  std::vector<std::string> out;
  // The order matches Books, so a position in this list is a position in the book list.
  for (const auto& b : Books) out.push_back(b->GetAbbreviation());
  return out;
}

std::vector<std::string> TModuleRegistry::CommentaryAbbrevList() const {
  std::vector<std::string> out;
  // The order matches Commentaries, so a position in this list is a position in the commentary
  // list.
  for (const auto& c : Commentaries) out.push_back(c->GetAbbreviation());
  return out;
}

// Returns -1 when no commentary has exactly that abbreviation; the index is into the sorted list
// and shifts when commentaries are added or removed.
int TModuleRegistry::DevotionalCommentaryIndex() const {
  for (size_t i = 0; i < Commentaries.size(); ++i) {
    if (Commentaries[i]->GetAbbreviation() == kDevotionalAbbrev) return static_cast<int>(i);
  }
  return -1;
}

bool TModuleRegistry::DevotionalMenuEnabled() const {
  // Needs both a non-empty index and the devotional's abbreviation among the commentary names.
  return !DevotionList.empty() && CommentaryAbbrevs.Contains(kDevotionalAbbrev);
}

void ApplyLinkExclusions(const TSettings& settings, TModuleRegistry& registry) {
  // The set is kept so that books and commentaries added later get their link setting in AddBook
  // and AddCommentary.
  registry.link_exclusions_ = settings.ExcludeFromLinking;
  for (const auto& b : registry.Books) b->SetShowLinks(!settings.ExcludeFromLinking.Contains(b->GetAbbreviation()));
  for (const auto& c : registry.Commentaries) {
    c->SetShowLinks(!settings.ExcludeFromLinking.Contains(c->GetAbbreviation()));
  }
}

void CaptureLinkExclusions(TSettings& settings, const TModuleRegistry& registry) {
  // Abbreviations of modules not loaded now stay in the set untouched; a shown module is removed
  // and a hidden one added once.
  auto capture = [&](const std::string& abbrev, bool show) {
    if (show) {
      settings.ExcludeFromLinking.Remove(abbrev);
    } else if (!settings.ExcludeFromLinking.Contains(abbrev)) {
      settings.ExcludeFromLinking.Add(abbrev);
    }
  };
  for (const auto& c : registry.Commentaries) capture(c->GetAbbreviation(), c->ShowLinks());
  for (const auto& b : registry.Books) capture(b->GetAbbreviation(), b->ShowLinks());
}

TRestoredState RestoreState(const TSettings& settings, const TModuleRegistry& registry, const TClock& clock) {
  TRestoredState r;
  const std::vector<std::string>& ar = settings.ActiveResources;
  // Only a list of exactly five items, as CaptureActiveResources writes (Bible, commentary and
  // position, book and entry), is used; any other size keeps the defaults.
  const bool five = ar.size() == 5;
  if (five && !ar[0].empty()) r.bible = FindFromLast(registry.Bibles, ar[0], kBibleAbbrev);

  if (settings.StartupVerse == 1) {
    // StartupVerse 1 starts at the proverb of the day in the restored Bible; otherwise a stored
    // verse outside 1..kVerseCountStandard falls back to the TSettings default.
    r.starting_verse = ProverbOfTheDay(*registry.Bibles[static_cast<size_t>(r.bible)], clock);
  } else {
    const int last = settings.LastBibleVerse;
    r.starting_verse = last >= 1 && last <= kVerseCountStandard ? last : TSettings{}.LastBibleVerse;
  }

  if (!registry.Books.empty()) {
    r.book = 0;
    if (five && !ar[3].empty() && registry.BookAbbrevs.Contains(ar[3])) {
      r.book = FindFromLast(registry.Books, ar[3], kBookAbbrev);
      const int entries = registry.Books[static_cast<size_t>(r.book)]->EntryCount();
      // With an entry count of 0 the range 0..-1 admits nothing, so the entry falls back to 0; a
      // stored "7" in a book of 5 entries also gives 0.
      r.book_entry = DecimalOr(ar[4], 0, entries - 1, 0);
    }
  }
  if (!registry.Commentaries.empty()) {
    r.commentary = 0;
    // Without a stored commentary the pane follows the starting verse: verse 1 gives position 0.
    r.commentary_position = r.starting_verse - 1;
    if (five && !ar[1].empty() && registry.CommentaryAbbrevs.Contains(ar[1])) {
      r.commentary = FindFromLast(registry.Commentaries, ar[1], kCommentaryAbbrev);
      // A position that does not parse or lies outside 0..kVerseCountStandard-1 also follows the
      // starting verse.
      r.commentary_position = DecimalOr(ar[2], 0, kVerseCountStandard - 1, r.starting_verse - 1);
    }
  }
  return r;
}

std::vector<std::string> CaptureActiveResources(const std::string& bible_abbrev, const TQMCommentaryModule* commentary,
                                                int commentary_position, const TQMDictionaryModule* book,
                                                int book_entry) {
  // Always five items; an absent commentary or book leaves two empty strings, which RestoreState
  // reads as nothing stored.
  std::vector<std::string> out{bible_abbrev};
  if (commentary != nullptr) {
    out.push_back(commentary->GetAbbreviation());
    out.push_back(std::to_string(commentary_position));
  } else {
    out.insert(out.end(), 2, std::string());
  }
  if (book != nullptr) {
    out.push_back(book->GetAbbreviation());
    out.push_back(std::to_string(book_entry));
  } else {
    out.insert(out.end(), 2, std::string());
  }
  return out;
}

}  // namespace qm
