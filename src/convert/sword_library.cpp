/*
 * Opens an installed SWORD library for the converter through libsword and answers questions about
 * its modules and about Bible references. The constructor finds the system folder from its
 * argument, SWORD_PATH, the first DataPath= line of /etc/sword.conf or /usr/share/sword, in that
 * order. It copies every mods.d configuration into a fresh temporary folder, corrects the copies
 * as it goes and links the system modules folder there, so the SWMgr sees only those copies. It
 * then builds kjv_ from libsword's KJV versification and checks its counts; the reference parsers
 * resolve against kjv_. Every module lookup goes through Module, which throws a message naming the
 * package to install.
 */
#include "convert/sword_library.h"

#include <gbfosis.h>
#include <swlog.h>
#include <treekey.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>
#include <listkey.h>
#include <versificationmgr.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qm::convert {
namespace {

// The whole file is read as bytes; a file that cannot be opened yields an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Trailing CR, space and newline are stripped but only leading spaces, so "  ModDrv=zCom\r"
// becomes "ModDrv=zCom" while tabs stay.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\n')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string DefaultSystemDir() {
  if (const char* env = std::getenv("SWORD_PATH"); env != nullptr && *env) return env;
  std::ifstream conf("/etc/sword.conf");
  std::string line;
  while (std::getline(conf, line)) {
    line = Trim(line);
    // 9 is the length of "DataPath="; only the first such line counts, and a missing file falls
    // through to the default.
    if (line.rfind("DataPath=", 0) == 0) return line.substr(9);
  }
  return "/usr/share/sword";
}

// The error_code overload makes a missing or unreadable folder count as having no such file
// instead of throwing; only direct entries are looked at, and ext must include its dot.
bool HasFileWithExtension(const fs::path& dir, const std::string& ext) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ext) return true;
  }
  return false;
}

// Rewrites one module configuration file with the corrections the
// converter needs; adds a description of each to *fixes.
std::string FixConf(const std::string& text, const fs::path& system_dir, std::vector<std::string>* fixes) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  // Only the first "[...]" line is taken as the section. For ModDrv= and DataPath= the last
  // matching line wins, wherever it stands.
  std::string section, driver, data_path;
  bool has_encoding = false, has_source = false;
  size_t header_line = 0, driver_line = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string l = Trim(lines[i]);
    if (!l.empty() && l[0] == '[' && section.empty()) {
      // "[KJV]" gives "KJV": the name runs from after '[' to before the first ']'.
      section = l.substr(1, l.find(']') - 1);
      header_line = i;
    } else if (l.rfind("ModDrv=", 0) == 0) {
      driver = l.substr(7);
      driver_line = i;
    } else if (l.rfind("DataPath=", 0) == 0) {
      data_path = l.substr(9);
    } else if (l.rfind("Encoding=", 0) == 0) {
      has_encoding = true;
    } else if (l.rfind("SourceType=", 0) == 0) {
      has_source = true;
    }
  }
  // Text without a section header is returned unchanged and adds no fix.
  if (section.empty()) return text;

  // A relative DataPath is resolved against the system folder, where the data really is, not
  // against the private copy.
  fs::path data = fs::path(data_path).is_absolute() ? fs::path(data_path) : system_dir / data_path;
  // The driver is switched only when the data folder holds files of the other driver's extension
  // and none of its own; a folder holding both or neither keeps its ModDrv.
  if (driver == "zCom4" && !HasFileWithExtension(data, ".czv") && HasFileWithExtension(data, ".bzv")) {
    lines[driver_line] = "ModDrv=zCom";
    fixes->push_back(section + ": ModDrv zCom4 -> zCom (its data files are zCom)");
  } else if (driver == "zCom" && !HasFileWithExtension(data, ".bzv") && HasFileWithExtension(data, ".czv")) {
    lines[driver_line] = "ModDrv=zCom4";
    fixes->push_back(section + ": ModDrv zCom -> zCom4 (its data files are zCom4)");
  }
  // Encoding and SourceType are added only for modules listed in DefaultSources, and only when the
  // file lacks them; SourceType also needs a non-empty source_type.
  std::vector<std::string> added;
  for (const auto& src : DefaultSources()) {
    if (src.name != section) continue;
    if (!has_encoding) {
      added.push_back("Encoding=UTF-8");
      fixes->push_back(section + ": added Encoding=UTF-8");
    }
    if (!has_source && !src.source_type.empty()) {
      added.push_back("SourceType=" + src.source_type);
      fixes->push_back(section + ": added SourceType=" + src.source_type);
    }
  }
  // The added lines go right after the header so they belong to that section; with nothing added
  // the insert changes nothing. Every line is written back ending in "\n".
  lines.insert(lines.begin() + static_cast<long>(header_line) + 1, added.begin(), added.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace

// Built once on first call; FixConf reads the SourceType to add from it and Module reads the
// package name to suggest.
const std::vector<SourceModule>& DefaultSources() {
  static const std::vector<SourceModule> sources = {
      {"engKJV2006eb", "sword-text-kjv", "OSIS"},
      {"engWEB2015eb", "sword-text-web", "OSIS"},
      {"spaRV1909eb", "sword-text-sparv", "OSIS"},
      {"MHCC", "sword-comm-mhcc", "OSIS"},
      {"Scofield", "sword-comm-scofield", "OSIS"},
      {"TDavid", "sword-comm-tdavid", "OSIS"},
      {"StrongsHebrew", "sword-dict-strongs-hebrew", "TEI"},
      {"StrongsGreek", "sword-dict-strongs-greek", "TEI"},
      {"Nave", "sword-dict-naves", "TEI"},
  };
  return sources;
}

SwordLibrary::SwordLibrary(const std::string& system_dir)
    : system_dir_(system_dir.empty() ? DefaultSystemDir() : system_dir) {
  fs::path sys(system_dir_);
  // Checked before the temporary folder is made, so a missing library leaves nothing behind.
  if (!fs::is_directory(sys / "mods.d")) {
    throw std::runtime_error("no SWORD module folder (mods.d) in " + system_dir_ +
                             "; install the sword-* packages (scripts/install-deps)");
  }
  // mkdtemp replaces the XXXXXX in place in tmpl's own buffer, which is why tmpl is passed
  // writable and then kept as the folder name.
  std::string tmpl = (fs::temp_directory_path() / "qmconvert-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  private_dir_ = tmpl;
  fs::create_directory(fs::path(private_dir_) / "mods.d");
  for (const auto& e : fs::directory_iterator(sys / "mods.d")) {
    if (e.path().extension() != ".conf") continue;
    // Each corrected copy keeps its file name; the descriptions of all corrections collect in
    // fixes_.
    std::string fixed = FixConf(ReadText(e.path()), sys, &fixes_);
    std::ofstream(fs::path(private_dir_) / "mods.d" / e.path().filename(), std::ios::binary) << fixed;
  }
  // The link target is made absolute because the link lives in the temporary folder; relative
  // DataPath entries of the copies then reach the system data through it.
  if (fs::exists(sys / "modules")) fs::create_directory_symlink(fs::absolute(sys / "modules"),
                                                                fs::path(private_dir_) / "modules");

  // Below error level, libsword's log messages are not shown.
  sword::SWLog::getSystemLog()->setLogLevel(sword::SWLog::LOG_ERROR);
  // Only this folder: modules of the same name in ~/.sword are not mixed in.
  mgr_ = std::make_unique<sword::SWMgr>((private_dir_ + "/").c_str(), true, nullptr, false, false);

  // The standard versification.
  const sword::VersificationMgr::System* sys11n =
      sword::VersificationMgr::getSystemVersificationMgr()->getVersificationSystem("KJV");
  // The loop below indexes StandardBooks() by the same book number, so the count must be exactly
  // 66.
  if (sys11n == nullptr || sys11n->getBookCount() != 66) {
    throw std::runtime_error("libsword has no 66-book KJV versification");
  }
  std::vector<std::vector<int>> chapters;
  // chapters[b][c-1] gets the verse count of chapter c of book b; a book whose OSIS name differs
  // from StandardBooks() at the same index stops the construction.
  for (int b = 0; b < 66; ++b) {
    const auto* book = sys11n->getBook(b);
    if (std::string(book->getOSISName()) != StandardBooks()[b].osis) {
      throw std::runtime_error(std::string("unexpected book ") + book->getOSISName() + " in the KJV versification");
    }
    std::vector<int> verses;
    for (int c = 1; c <= book->getChapterMax(); ++c) verses.push_back(book->getVerseMax(c));
    chapters.push_back(std::move(verses));
  }
  kjv_ = std::make_unique<Versification>(std::move(chapters));
  // Both the total and the index of the last verse of book index 39 must match the constants, so
  // an altered versification is caught even when its total happens to agree.
  if (kjv_->TotalVerses() != kVerseCountStandard ||
      kjv_->Index(39, kjv_->ChapterCount(39), kjv_->VerseCount(39, kjv_->ChapterCount(39))) !=
          kLastOldTestamentVerse) {
    throw std::runtime_error("the KJV versification of libsword does not have 31102 verses");
  }
}

// The SWMgr is released first so that it no longer uses the folder when the folder is deleted; the
// error_code form keeps the destructor from throwing.
SwordLibrary::~SwordLibrary() {
  mgr_.reset();
  std::error_code ec;
  if (!private_dir_.empty()) fs::remove_all(private_dir_, ec);
}

bool SwordLibrary::Has(const std::string& name) const { return mgr_->getModule(name.c_str()) != nullptr; }

// For a name found in DefaultSources the message names its package, otherwise the generic "a
// sword-* package".
sword::SWModule& SwordLibrary::Module(const std::string& name) const {
  sword::SWModule* m = mgr_->getModule(name.c_str());
  if (m == nullptr) {
    std::string package = "a sword-* package";
    for (const auto& s : DefaultSources()) {
      if (s.name == name) package = s.package;
    }
    throw std::runtime_error("SWORD module " + name + " is not installed in " + system_dir_ + " (Debian package " +
                             package + "; scripts/install-deps installs it)");
  }
  return *m;
}

void SwordLibrary::ForEachVerse(
    const std::string& module,
    const std::function<void(const std::string&, int, int, const std::string&)>& fn) const {
  sword::SWModule& m = Module(module);
  std::unique_ptr<sword::SWKey> key(m.createKey());
  auto* vk = dynamic_cast<sword::VerseKey*>(key.get());
  if (vk == nullptr) throw std::runtime_error(module + " is not keyed by verse");
  // With intros on, introductions also reach fn, as chapter or verse 0 of their book.
  vk->setIntros(true);
  // Commentaries store a comment on a range of verses once and link the
  // other verses to it: such a comment is read at its first verse only.
  std::unique_ptr<sword::SWKey> previous;
  // The loop ends when increment moves past the last verse and sets the key's error.
  for (vk->setPosition(sword::TOP); !vk->popError(); vk->increment()) {
    if (vk->getTestament() == 0 || vk->getBook() == 0) continue;  // module and testament headings
    // previous is replaced even for a linked verse, so a whole chain of verses linked to one
    // comment is skipped after its first verse.
    bool linked = previous && m.isLinked(previous.get(), vk);
    previous.reset(vk->clone());
    if (linked) continue;
    m.setKey(*vk);
    std::string raw = m.getRawEntry();
    // Entries holding only whitespace are not reported.
    if (raw.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    fn(vk->getOSISBookName(), vk->getChapter(), vk->getVerse(), raw);
  }
}

// Unlike ForEachVerse, every entry is passed, empty ones included, with libsword's key text as its
// name.
void SwordLibrary::ForEachEntry(const std::string& module,
                                const std::function<void(const std::string&, const std::string&)>& fn) const {
  sword::SWModule& m = Module(module);
  for (m.setPosition(sword::TOP); !m.popError(); m.increment()) {
    std::string raw = m.getRawEntry();
    fn(m.getKeyText(), raw);
  }
}

// A key missing from the module's configuration gives an empty string, not an error.
std::string SwordLibrary::ConfigEntry(const std::string& module, const std::string& key) const {
  const char* value = Module(module).getConfigEntry(key.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

// Walks the tree depth first, parent before children; path holds the local names from the root's
// child down to the node and the root itself is never reported.
void SwordLibrary::ForEachNode(
    const std::string& module,
    const std::function<void(const std::vector<std::string>&, bool, const std::string&)>& fn) const {
  sword::SWModule& m = Module(module);
  std::unique_ptr<sword::SWKey> key(m.createKey());
  auto* tree = dynamic_cast<sword::TreeKey*>(key.get());
  if (tree == nullptr) throw std::runtime_error(module + " is not a general book");
  std::vector<std::string> path;
  std::function<void()> children = [&] {
    if (!tree->firstChild()) return;
    do {
      path.emplace_back(tree->getLocalName());
      bool leaf = !tree->hasChildren();
      m.setKey(*tree);
      std::string raw = m.getRawEntry();
      fn(path, leaf, raw);
      children();
      path.pop_back();
    } while (tree->nextSibling());
    // Returning to the parent after the last sibling puts the key back where the caller's
    // nextSibling expects it.
    tree->parent();
  };
  tree->root();
  children();
}

// Only GBF text is converted, using the module's current key; any other source type is returned
// untouched.
std::string SwordLibrary::ToOsis(const std::string& module, const std::string& source_type,
                                 const std::string& raw) const {
  sword::SWModule& m = Module(module);
  sword::SWBuf buf(raw.c_str());
  if (source_type == "GBF") {
    sword::GBFOSIS filter;
    filter.processText(buf, m.getKey(), &m);
  } else {
    return raw;
  }
  return std::string(buf.c_str(), buf.length());
}

// The passage is parsed in the KJV versification; text that yields no verse gives an empty string.
std::string SwordLibrary::OsisRefOf(const std::string& passage) const {
  sword::VerseKey vk;
  vk.setVersificationSystem("KJV");
  sword::ListKey list = vk.parseVerseList(passage.c_str(), nullptr, true);
  if (list.getCount() == 0) return std::string();
  const char* osis = list.getOSISRefRangeText();
  return osis == nullptr ? std::string() : std::string(osis);
}

// Translates a reference in place into KJV; an empty or KJV system, or one libsword does not know,
// leaves it as it was. The translated end verse is discarded.
void SwordLibrary::ToStandard(const std::string& versification, std::string* osis_book, int* chapter,
                              int* verse) const {
  if (versification.empty() || versification == "KJV") return;
  auto* mgr = sword::VersificationMgr::getSystemVersificationMgr();
  const auto* from = mgr->getVersificationSystem(versification.c_str());
  const auto* to = mgr->getVersificationSystem("KJV");
  if (from == nullptr || to == nullptr) return;
  const char* book = osis_book->c_str();
  int c = *chapter, v = *verse, end = *verse;
  from->translateVerse(to, &book, &c, &v, &end);
  if (book != nullptr) *osis_book = book;
  *chapter = c;
  *verse = v;
}

std::string SwordLibrary::PlainVerse(const std::string& module, const std::string& osis_book, int chapter,
                                     int verse) const {
  sword::SWModule& m = Module(module);
  std::unique_ptr<sword::SWKey> key(m.createKey());
  auto* vk = dynamic_cast<sword::VerseKey*>(key.get());
  // A module not keyed by verse gives an empty string, not an error.
  if (vk == nullptr) return std::string();
  vk->setText((osis_book + " " + std::to_string(chapter) + ":" + std::to_string(verse)).c_str());
  m.setKey(*vk);
  return m.stripText();
}

std::string SwordLibrary::OsisBook(const std::string& name) const {
  auto it = book_cache_.find(name);
  // Failed names are cached as empty strings too, so an unknown name is parsed only once.
  if (it != book_cache_.end()) return it->second;
  // Printed references abbreviate Judges "jud", which libsword reads as Jude.
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "jud") return book_cache_[name] = "Judg";
  sword::VerseKey vk;
  vk.setVersificationSystem("KJV");
  // " 1:1" is appended so libsword parses the name as a reference; the name counts as a book only
  // when exactly one key results.
  sword::ListKey list = vk.parseVerseList((name + " 1:1").c_str(), nullptr, false);
  std::string osis;
  if (list.getCount() == 1) {
    if (auto* v = dynamic_cast<sword::VerseKey*>(list.getElement(0))) osis = v->getOSISBookName();
  }
  book_cache_[name] = osis;
  return osis;
}

// Returns how many items could not be resolved; each resolved item becomes an OSIS reference that
// ParseOsisRefs adds to out. With a book resolving to B, "Ge 28:1-5; 30" gives "B.28.1-B.28.5" and
// then "B.30", because a book name holds for the numbers that follow it.
int SwordLibrary::ParseBookRefs(std::string_view refs, TVerseRangeList* out) const {
  // Items are "<book> <chapter>[:<verse>][-[<chapter>:]<verse>]"; a book name
  // may start with a digit ("1co") and may be followed by a dot.
  int unresolved = 0;
  size_t pos = 0;
  std::string book;
  bool book_named = false;
  auto skip = [&] {
    while (pos < refs.size() && (refs[pos] == ' ' || refs[pos] == ';' || refs[pos] == ',')) ++pos;
  };
  while (true) {
    skip();
    if (pos >= refs.size()) break;
    size_t start = pos;
    size_t end = pos;
    while (end < refs.size() && refs[end] != ' ' && refs[end] != ';' && refs[end] != ',') ++end;
    std::string_view tok = refs.substr(start, end - start);
    pos = end;
    // A token is numeric only when it starts with a digit and holds nothing but digits, ':', '-'
    // and '.', so "1co" is read as a book name.
    bool numeric = std::isdigit(static_cast<unsigned char>(tok[0])) &&
                   tok.find_first_not_of("0123456789:-.") == std::string_view::npos;
    // "28:1-de 30:20": a range that ends in another book.
    size_t dash = tok.find('-');
    auto has_letter = [](std::string_view x) {
      for (char c : x) {
        if (std::isalpha(static_cast<unsigned char>(c))) return true;
      }
      return false;
    };
    // For "28:1-de 30:20" the next token "30:20" is consumed as the end, giving "B.28.1-D.30.20"
    // where D is what "de" resolves to; D then becomes the current book.
    if (std::isdigit(static_cast<unsigned char>(tok[0])) && dash != std::string_view::npos &&
        has_letter(tok.substr(dash + 1)) &&
        tok.substr(0, dash).find_first_not_of("0123456789:.") == std::string_view::npos) {
      skip();
      size_t end2 = pos;
      while (end2 < refs.size() && refs[end2] != ' ' && refs[end2] != ';' && refs[end2] != ',') ++end2;
      std::string_view last = refs.substr(pos, end2 - pos);
      pos = end2;
      std::string book2 = OsisBook(std::string(tok.substr(dash + 1)));
      std::string a(tok.substr(0, dash)), b(last);
      for (char& c : a) c = c == '.' ? ':' : c;
      for (char& c : b) c = c == '.' ? ':' : c;
      size_t ca = a.find(':'), cb = b.find(':');
      // When either side lacks a chapter:verse or a book is unknown, the item counts once as
      // unresolved and its consumed end token is dropped.
      if (book.empty() || book2.empty() || ca == std::string::npos || cb == std::string::npos) {
        ++unresolved;
        continue;
      }
      std::string ref = book + "." + a.substr(0, ca) + "." + a.substr(ca + 1) + "-" + book2 + "." +
                        b.substr(0, cb) + "." + b.substr(cb + 1);
      unresolved += ParseOsisRefs(ref, *kjv_, out);
      book = book2;
      continue;
    }
    if (!numeric) {
      std::string name(tok);
      // "Scofield:Mt" becomes "Mt": a prefix is cut only when the name starts with a letter and
      // the colon comes after its third character.
      size_t colon = name.find(':');  // "Scofield:Mt" - a work prefix
      if (colon != std::string::npos && colon > 2 && colon + 1 < name.size() &&
          std::isalpha(static_cast<unsigned char>(name[0]))) {
        name = name.substr(colon + 1);
      }
      while (!name.empty() && name.back() == '.') name.pop_back();
      book = OsisBook(name);
      if (book.empty()) ++unresolved;  // its numbers are not counted again
      book_named = true;
      continue;
    }
    // Numbers before any book name count as unresolved one by one; after a book name that did not
    // resolve they are skipped uncounted.
    if (book.empty()) {
      if (!book_named) ++unresolved;
      continue;
    }
    // chapter[:verse][-[chapter:]verse]
    std::string t(tok);
    // Dots are read as chapter-verse separators, so "28.1-5" is handled like "28:1-5".
    for (char& c : t) {
      if (c == '.') c = ':';
    }
    std::string first = t, second;
    size_t range_dash = t.find('-');
    if (range_dash != std::string::npos) {
      first = t.substr(0, range_dash);
      second = t.substr(range_dash + 1);
    }
    // A second part without a colon takes the chapter of the first: "28:1-5" gives
    // "B.28.1-B.28.5", "28-30" gives "B.28-B.30" and "28:1-30:5" gives "B.28.1-B.30.5".
    auto osis = [&](const std::string& cv, const std::string& chapter_of_first) {
      size_t c = cv.find(':');
      if (c == std::string::npos) {
        return chapter_of_first.empty() ? book + "." + cv : book + "." + chapter_of_first + "." + cv;
      }
      return book + "." + cv.substr(0, c) + "." + cv.substr(c + 1);
    };
    std::string a = osis(first, "");
    std::string ref = a;
    if (!second.empty()) {
      size_t c = first.find(':');
      std::string chapter = c == std::string::npos ? "" : first.substr(0, c);
      ref += "-" + osis(second, chapter);
    }
    unresolved += ParseOsisRefs(ref, *kjv_, out);
  }
  return unresolved;
}

}  // namespace qm::convert
