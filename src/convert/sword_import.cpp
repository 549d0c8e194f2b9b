/*
 * Lists the SWORD modules found in one given folder or in the standard SWORD folders, and converts
 * chosen ones into the program's Bible, commentary and book files. The configurations in each
 * mods.d folder are read into ModuleConf, classed by their driver, and checked by Refusal for
 * unsupported drivers, locks and damaged data files; ListSwordModules also samples the first
 * entries through ScriptCheck. ImportSwordModules finds each named module and builds a ModuleJob
 * that carries the library, the configuration, the encoder, the script counts and the progress
 * callback. It then dispatches by kind to a Write function, which reads entries through
 * ModuleJob::Osis and ResourceConverter. Output goes to a ".part" file renamed into place after
 * the last cancel point, and a Stop thrown from progress cancels the current module and every
 * later one.
 */
#include "convert/sword_import.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "convert/ansi_text.h"
#include "convert/bible_text.h"
#include "convert/convert_bible.h"
#include "convert/convert_resources.h"
#include "convert/markup_tokens.h"
#include "convert/resource_text.h"
#include "convert/sword_library.h"
#include "core/modules/bible_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/shell/added_modules.h"
#include "core/util/ansi.h"

namespace fs = std::filesystem;

namespace qm::convert {
namespace {

// One module configuration file ("mods.d/NAME.conf").
struct ModuleConf {
  std::string name;
  std::map<std::string, std::string> values;  // first value of each key
  std::vector<std::string> features;          // every Feature= and GlobalOptionFilter=
  // Path of the file read, quoted in the lock message.
  std::string file;

  // A missing key gives "", the same as a key present with an empty value; Has tells the two
  // apart, as Refusal does for CipherKey.
  std::string Get(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  }
  bool Has(const std::string& key) const { return values.count(key) != 0; }
};

// Strips blanks, tabs and line ends from the end, but only blanks and tabs from the front.
std::string TrimConf(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// Reads the first section of a configuration file; values continued with a
// final "\" are joined. nullopt when the file has no section.
std::optional<ModuleConf> ReadConf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  ModuleConf conf;
  conf.file = path.string();
  std::string line, key, value;
  bool continued = false;
  // Only the first value of a key is kept in values, because emplace does not overwrite. Every
  // Feature and GlobalOptionFilter value is appended to features.
  auto store = [&] {
    if (key.empty()) return;
    if (key == "Feature" || key == "GlobalOptionFilter") conf.features.push_back(value);
    conf.values.emplace(key, value);
    key.clear();
  };
  while (std::getline(in, line)) {
    line = TrimConf(line);
    // A continuation line is appended after a blank, and a final "\" keeps the value open.
    // Example: "About=Line one\" followed by "two" gives "Line one two".
    if (continued) {
      continued = !line.empty() && line.back() == '\\';
      if (continued) line.pop_back();
      value += " " + line;
      if (!continued) store();
      continue;
    }
    if (!line.empty() && line[0] == '[') {
      // A second section header ends the reading, so only the first section counts.
      if (!conf.name.empty()) break;
      size_t end = line.find(']');
      conf.name = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
      continue;
    }
    size_t eq = line.find('=');
    // Lines before the first section, lines without "=", and lines starting with "#" are skipped.
    if (conf.name.empty() || eq == std::string::npos || line[0] == '#') continue;
    key = TrimConf(line.substr(0, eq));
    value = TrimConf(line.substr(eq + 1));
    continued = !value.empty() && value.back() == '\\';
    if (continued) {
      value.pop_back();
    } else {
      store();
    }
  }
  // A value still open at the end of the file is stored as read.
  if (continued) store();
  if (conf.name.empty()) return std::nullopt;
  return conf;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string KindOf(const std::string& driver) {
  // Drivers are compared in lower case. An unknown driver is returned as given, and TargetOf then
  // rejects it.
  std::string d = Lower(driver);
  if (d == "rawtext" || d == "rawtext4" || d == "ztext" || d == "ztext4") return kSwordKindBible;
  if (d == "rawcom" || d == "rawcom4" || d == "zcom" || d == "zcom4") return kSwordKindCommentary;
  if (d == "rawfiles") return kSwordKindPersonal;
  if (d == "rawld" || d == "rawld4" || d == "zld") return kSwordKindDictionary;
  if (d == "rawgenbook") return kSwordKindBook;
  return driver.empty() ? std::string("unknown") : driver;
}

// Sort rank for listings: the five kinds in this order, anything else after them.
int KindRank(const std::string& kind) {
  static const char* const kOrder[] = {kSwordKindBible, kSwordKindCommentary, kSwordKindDictionary, kSwordKindBook,
                                       kSwordKindPersonal};
  for (int i = 0; i < 5; ++i) {
    if (kind == kOrder[i]) return i;
  }
  return 5;
}

// The abbreviation and file name a module gets: its name with letters,
// digits, "-" and "_" kept, as long as the format's abbreviation field
// allows (6 characters for Bibles, 10 for the others).
std::string Abbreviation(const std::string& name, const std::string& kind) {
  // Other characters are dropped, not replaced. Example: a Bible named "KJV 1769" gives "KJV176",
  // cut at 6 characters.
  const size_t width = kind == kSwordKindBible ? 6 : 10;
  std::string out;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out.push_back(c);
    if (out.size() == width) break;
  }
  return out;
}

// The path under the program folder. An unknown kind gives "", which is how Refusal detects an
// unsupported driver.
std::string TargetOf(const std::string& kind, const std::string& name) {
  std::string abbrev = Abbreviation(name, kind);
  if (kind == kSwordKindBible) return "Bibles/" + abbrev + ".qmb";
  if (kind == kSwordKindCommentary) return "Commentaries/" + abbrev + ".qmc";
  if (kind == kSwordKindPersonal) return "User/" + abbrev + ".qmc";
  if (kind == kSwordKindDictionary || kind == kSwordKindBook) return "Books/" + abbrev + ".qmk";
  return std::string();
}

fs::path DataFolder(const ModuleConf& conf, const std::string& sword_dir) {
  std::string data = conf.Get("DataPath");
  // A leading "./" is removed, and a relative path is taken from the SWORD folder.
  if (data.rfind("./", 0) == 0) data = data.substr(2);
  fs::path p = fs::path(data).is_absolute() ? fs::path(data) : fs::path(sword_dir) / data;
  // Dictionaries and general books name the file stem, not a folder.
  std::string kind = KindOf(conf.Get("ModDrv"));
  if (kind == kSwordKindDictionary || kind == kSwordKindBook) {
    // A DataPath without a final "/" names a file stem, so its parent folder is used. Example:
    // "modules/lexdict/x/x" gives the folder ".../x".
    if (!data.empty() && data.back() != '/') p = p.parent_path();
  }
  return p;
}

// A missing or unreadable file reads as size 0.
uint64_t FileSize(const fs::path& p) {
  std::error_code ec;
  uint64_t n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

// Checks the index files of verse-keyed modules against their data files:
// every record must lie inside its data file. Returns the damaged file or
// "".
std::string CheckVerseFiles(const fs::path& dir, const std::string& driver) {
  std::string d = Lower(driver);
  bool z = d == "ztext" || d == "zcom" || d == "ztext4" || d == "zcom4";
  // A driver ending in "4" uses four-byte sizes in the verse index.
  bool four = d.back() == '4';
  for (const char* testament : {"ot", "nt"}) {
    fs::path index, data;
    if (z) {
      // Block index: (offset u32, size u32, uncompressed u32) per block.
      index = dir / (std::string(testament) + ".bzs");
      data = dir / (std::string(testament) + ".bzz");
      // A testament without an index is skipped, so a module holding only one testament passes.
      if (!fs::exists(index)) continue;
      std::ifstream in(index, std::ios::binary);
      uint64_t data_size = FileSize(data);
      if (!fs::exists(data)) return data.string() + " is missing";
      unsigned char rec[12];
      while (in.read(reinterpret_cast<char*>(rec), 12)) {
        // The fields are little-endian. Example: the bytes 10 00 00 00 20 00 00 00 give offset 16
        // and size 32, which need a data file of at least 48 bytes. The third field is not
        // checked.
        uint64_t off = rec[0] | rec[1] << 8 | rec[2] << 16 | static_cast<uint64_t>(rec[3]) << 24;
        uint64_t size = rec[4] | rec[5] << 8 | rec[6] << 16 | static_cast<uint64_t>(rec[7]) << 24;
        if (off + size > data_size) return data.string() + " is shorter than its index says";
      }
      // A partial record at the end is not read by the loop, so this size check catches it
      // afterwards.
      if (FileSize(index) % 12 != 0) return index.string() + " is damaged (its size is no multiple of 12)";
    } else {
      // Verse index: (offset u32, size u16 or u32) per verse.
      index = dir / (std::string(testament) + ".vss");
      data = dir / testament;
      if (!fs::exists(index)) continue;
      if (!fs::exists(data)) return data.string() + " is missing";
      uint64_t data_size = FileSize(data);
      // Records are 6 bytes (u32 offset, u16 size) or 8 bytes (u32 offset, u32 size).
      size_t rec_size = four ? 8 : 6;
      std::ifstream in(index, std::ios::binary);
      unsigned char rec[8];
      while (in.read(reinterpret_cast<char*>(rec), static_cast<std::streamsize>(rec_size))) {
        uint64_t off = rec[0] | rec[1] << 8 | rec[2] << 16 | static_cast<uint64_t>(rec[3]) << 24;
        uint64_t size = rec[4] | rec[5] << 8;
        if (four) size |= static_cast<uint64_t>(rec[6]) << 16 | static_cast<uint64_t>(rec[7]) << 24;
        // Records of size zero, verses without text, are not checked against the data size.
        if (size > 0 && off + size > data_size) return data.string() + " is shorter than its index says";
      }
      if (FileSize(index) % rec_size != 0) {
        return index.string() + " is damaged (its size is no multiple of " + std::to_string(rec_size) + ")";
      }
    }
  }
  return std::string();
}

// Why a module cannot be converted, from its configuration and files; ""
// when it can.
std::string Refusal(const ModuleConf& conf, const std::string& sword_dir) {
  // The checks run from cheapest to most costly: driver and name, lock, the data folder being
  // present and not empty, and the index records, for Bibles and commentaries only.
  std::string kind = KindOf(conf.Get("ModDrv"));
  if (TargetOf(kind, conf.name).empty()) {
    return "module driver \"" + conf.Get("ModDrv") + "\" is not supported";
  }
  if (Abbreviation(conf.name, kind).empty()) return "its name has no letters or digits to name a file";
  // A CipherKey line with an empty value counts as locked. A module with a key set, or with no
  // CipherKey line, passes.
  if (conf.Has("CipherKey") && conf.Get("CipherKey").empty()) {
    return "locked: the module is enciphered and its unlock key is not set (CipherKey in " + conf.file + ")";
  }
  fs::path dir = DataFolder(conf, sword_dir);
  if (!fs::is_directory(dir)) return "damaged: its data folder " + dir.string() + " is missing";
  bool any = false;
  std::error_code ec;
  // The loop only looks for a first entry. An iteration error leaves any false, and the folder is
  // reported as empty.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    (void)e;
    any = true;
    break;
  }
  if (!any) return "damaged: its data folder " + dir.string() + " is empty";
  if (kind == kSwordKindBible || kind == kSwordKindCommentary) {
    std::string bad = CheckVerseFiles(dir, conf.Get("ModDrv"));
    if (!bad.empty()) return "damaged: " + bad;
  }
  return std::string();
}

std::vector<ModuleConf> ReadConfs(const std::string& sword_dir) {
  std::vector<ModuleConf> confs;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(sword_dir) / "mods.d", ec)) {
    if (e.path().extension() == ".conf") files.push_back(e.path());
  }
  // Files are sorted by path, so the order of the modules does not depend on the order of the
  // directory listing.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    // Files without a driver (the globals of some front ends) are no modules.
    if (auto conf = ReadConf(f); conf && conf->Has("ModDrv")) confs.push_back(std::move(*conf));
  }
  return confs;
}

// status is "ready" or the refusal text. No text is sampled here.
TSwordModuleInfo InfoOf(const ModuleConf& conf, const std::string& sword_dir) {
  TSwordModuleInfo info;
  info.name = conf.name;
  info.kind = KindOf(conf.Get("ModDrv"));
  info.language = conf.Get("Lang");
  info.description = conf.Get("Description");
  info.folder = sword_dir;
  info.target = TargetOf(info.kind, conf.name);
  std::string why = Refusal(conf, sword_dir);
  info.ready = why.empty();
  info.status = info.ready ? "ready" : why;
  return info;
}

// Every SWORD folder searched, with its module configurations; a name
// found twice is kept from the first folder.
std::vector<std::pair<std::string, ModuleConf>> FindModules(const std::string& sword_dir) {
  std::vector<std::string> folders;
  // With no folder given, the standard folders are searched in order. A given folder must hold
  // mods.d, or an exception is thrown. Names are compared in lower case, so the first folder wins
  // whatever the case.
  if (sword_dir.empty()) {
    folders = StandardSwordFolders();
  } else {
    if (!fs::is_directory(fs::path(sword_dir) / "mods.d")) {
      throw std::runtime_error("no SWORD modules in " + sword_dir + ": it has no \"mods.d\" folder");
    }
    folders.push_back(sword_dir);
  }
  std::vector<std::pair<std::string, ModuleConf>> found;
  std::set<std::string> names;
  for (const auto& folder : folders) {
    for (auto& conf : ReadConfs(folder)) {
      if (names.insert(Lower(conf.name)).second) found.emplace_back(folder, std::move(conf));
    }
  }
  return found;
}

// ---- Text ---------------------------------------------------------------

struct Stop {};  // thrown from the reading callbacks when cancelled


// Plain text as OSIS: markup characters escaped, line breaks as breaks.
std::string EscapeText(const std::string& s) {
  // Carriage returns are dropped and each newline becomes one "<lb/>", so CRLF gives a single
  // break.
  std::string out;
  for (char c : EscapeHtml(s)) {
    if (c == '\n') out += "<lb/>";
    else if (c != '\r') out.push_back(c);
  }
  return out;
}

// ThML and the HTML of personal notes to the OSIS the resource converter
// reads: emphasis, breaks, paragraphs, headings, notes and scripture
// references (<scripRef passage="John 1:1">, the passage read with
// libsword's book names); other tags leave their text. A "&" that starts
// no entity is escaped.
std::string ThmlToOsis(std::string_view thml, const SwordLibrary& sword) {
  std::string out;
  MarkupTokenizer tokens(thml);
  MarkupToken t;
  std::vector<std::string> open;  // the OSIS end tag of each open element
  auto open_as = [&](const std::string& start, const std::string& end) {
    out += start;
    open.push_back(end);
  };
  while (tokens.Next(&t)) {
    if (t.kind == MarkupToken::kText) {
      // A "&" counts as an entity start when a ";" follows within 8 characters with no blank, "&"
      // or "<" between. "&nbsp;" becomes a plain blank. Example: "R&D" gives "R&amp;D", while
      // "&amp;" is copied as it stands.
      for (size_t i = 0; i < t.body.size(); ++i) {
        char c = t.body[i];
        if (c == '&') {
          size_t semi = t.body.find(';', i);
          bool entity = semi != std::string_view::npos && semi - i <= 8 &&
                        t.body.substr(i + 1, semi - i - 1).find_first_of(" &<") == std::string_view::npos;
          std::string_view name = entity ? t.body.substr(i + 1, semi - i - 1) : std::string_view();
          if (name == "nbsp") {
            out += " ";
            i = semi;
            continue;
          }
          if (!entity) {
            out += "&amp;";
            continue;
          }
        }
        out.push_back(c);
      }
      continue;
    }
    // Tag names are compared in lower case, so "<B>" and "<b>" are the same.
    std::string name = Lower(std::string(t.name));
    if (t.kind == MarkupToken::kEnd) {
      // Any tracked end tag pops the innermost open element, whatever its name, and writes that
      // element's end; untracked end tags are dropped.
      static const char* const kTracked[] = {"b", "strong", "i", "em", "u", "sup", "sub", "scripref",
                                             "note", "h1", "h2", "h3", "h4", "h5", "h6", "p"};
      bool tracked = false;
      for (const char* k : kTracked) tracked = tracked || name == k;
      if (tracked && !open.empty()) {
        out += open.back();
        open.pop_back();
      }
      continue;
    }
    bool empty = t.kind == MarkupToken::kEmpty;
    // Empty forms such as "<b/>" open nothing.
    auto hi = [&](const char* type) {
      if (!empty) open_as(std::string("<hi type=\"") + type + "\">", "</hi>");
    };
    if (name == "b" || name == "strong") hi("bold");
    else if (name == "i" || name == "em") hi("italic");
    else if (name == "u") hi("underline");
    else if (name == "sup") hi("super");
    else if (name == "sub") hi("sub");
    else if (name == "br") out += "<lb/>";
    else if (name == "p") {
      // "<p/>" is a line break, while a "<p>" element becomes an OSIS paragraph.
      if (empty) out += "<lb/>";
      else open_as("<p>", "</p>");
    } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6' && !empty) {
      open_as("<title>", "</title>");
    } else if (name == "note" && !empty) {
      open_as("<note placement=\"foot\">", "</note>");
    } else if (name == "scripref" && !empty) {
      std::string ref = sword.OsisRefOf(t.Attr("passage"));
      // A passage that gives no OSIS reference still pushes an empty end, so the later
      // "</scripRef>" pops its own entry; its text stays as plain text.
      if (ref.empty()) open_as("", "");
      else open_as("<reference osisRef=\"" + ref + "\">", "</reference>");
    }
  }
  // Elements still open at the end are closed in reverse order.
  while (!open.empty()) {
    out += open.back();
    open.pop_back();
  }
  return out;
}

// The script of a code point that the module formats cannot hold, or
// nullptr when they can (Latin, Greek, Hebrew, punctuation, symbols,
// marks). Windows-1252 holds Latin; Greek and Hebrew go into font runs.
const char* UnheldScript(char32_t cp) {
  struct Range {
    char32_t first, last;
    const char* name;
  };
  // Ranges are searched in order, and a code point outside all of them gives nullptr.
  static const Range kRanges[] = {
      {0x0400, 0x052F, "Cyrillic"},   {0x0530, 0x058F, "Armenian"},  {0x0600, 0x06FF, "Arabic"},
      {0x0700, 0x074F, "Syriac"},     {0x0750, 0x077F, "Arabic"},    {0x0780, 0x07BF, "Thaana"},
      {0x0900, 0x0DFF, "Indic"},      {0x0E00, 0x0E7F, "Thai"},      {0x0E80, 0x0EFF, "Lao"},
      {0x0F00, 0x0FFF, "Tibetan"},    {0x1000, 0x109F, "Myanmar"},   {0x10A0, 0x10FF, "Georgian"},
      {0x1100, 0x11FF, "Hangul"},     {0x1200, 0x139F, "Ethiopic"},  {0x13A0, 0x13FF, "Cherokee"},
      {0x1400, 0x167F, "Canadian syllabics"}, {0x1780, 0x17FF, "Khmer"}, {0x1800, 0x18AF, "Mongolian"},
      {0x1C80, 0x1C8F, "Cyrillic"},   {0x2C00, 0x2C5F, "Glagolitic"}, {0x2C80, 0x2CFF, "Coptic"},
      {0x2D00, 0x2D2F, "Georgian"},   {0x2DE0, 0x2DFF, "Cyrillic"},  {0x2E80, 0x2FDF, "Chinese"},
      {0x3040, 0x30FF, "Japanese"},   {0x3100, 0x312F, "Chinese"},   {0x3130, 0x318F, "Hangul"},
      {0x3400, 0x4DBF, "Chinese"},    {0x4E00, 0x9FFF, "Chinese"},   {0xA000, 0xA4CF, "Yi"},
      {0xA640, 0xA69F, "Cyrillic"},   {0xAC00, 0xD7AF, "Hangul"},    {0xF900, 0xFAFF, "Chinese"},
      {0xFB50, 0xFDFF, "Arabic"},     {0xFE70, 0xFEFE, "Arabic"},    {0x20000, 0x2FFFF, "Chinese"},
  };
  for (const auto& r : kRanges) {
    if (cp >= r.first && cp <= r.last) return r.name;
  }
  return nullptr;
}

bool IsLetterLike(char32_t cp) {
  // ASCII letters count. Above ASCII, everything from 0xC0 counts except 0xD7, 0xF7 and the range
  // 0x2000 to 0x2BFF, so letters of any script pass, and Refused takes its ratio over these.
  if (cp < 0x80) return std::isalpha(static_cast<int>(cp)) != 0;
  return cp >= 0xC0 && cp != 0xD7 && cp != 0xF7 && !(cp >= 0x2000 && cp <= 0x2BFF);
}

// Counts the letters of a module's text that the formats cannot hold.
class ScriptCheck {
 public:
  // Markup is skipped from "<" to ">", and an unclosed "<" ends the scan of that text. Each unheld
  // letter adds its script, and up to eight distinct examples are kept.
  void Scan(const std::string& utf8) {
    for (size_t pos = 0; pos < utf8.size();) {
      char32_t cp = NextCodePoint(utf8, &pos);
      if (cp == '<') {  // markup names no script
        size_t end = utf8.find('>', pos);
        if (end == std::string::npos) break;
        pos = end + 1;
        continue;
      }
      if (!IsLetterLike(cp)) continue;
      ++letters_;
      if (const char* script = UnheldScript(cp)) {
        ++unheld_;
        scripts_.insert(script);
        if (examples_.size() < 8 && std::find(examples_.begin(), examples_.end(), cp) == examples_.end()) {
          examples_.push_back(cp);
        }
      }
    }
  }
  // The module is refused when more than one letter in a hundred is of a
  // script the formats cannot hold: a stray word in a footnote is dropped
  // and counted, a text in that script is not converted at all.
  bool Refused() const { return unheld_ > 0 && unheld_ * 100 > letters_; }
  // Scripts come out in set order, and each example is followed by its code point as "U+XXXX".
  std::string Describe(const std::string& module) const {
    std::string scripts;
    for (const auto& s : scripts_) scripts += (scripts.empty() ? "" : ", ") + s;
    std::string chars;
    for (char32_t cp : examples_) {
      std::string one;
      AppendUtf8(&one, cp);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      chars += (chars.empty() ? "" : ", ") + std::string("\"") + one + "\" (" + code + ")";
    }
    return module + " is written in a script the Quillmere module formats cannot hold (" + scripts +
           "): for example " + chars + "; it was not converted";
  }
  int unheld() const { return unheld_; }

 private:
  long letters_ = 0;
  long unheld_ = 0;
  std::set<std::string> scripts_;
  std::vector<char32_t> examples_;
};

// ---- Conversion of one module -------------------------------------------

struct ModuleJob {
  const SwordLibrary& sword;
  const ModuleConf& conf;
  AnsiEncoder encoder;
  ScriptCheck script;
  std::function<void(int)> progress;  // percent; throws Stop when cancelled
  std::vector<std::string> remarks;

  // Encoding and SourceType are asked of the library once per job and cached in the optionals
  // below.
  bool Utf8() {
    if (!utf8) utf8 = Lower(sword.ConfigEntry(conf.name, "Encoding")) == "utf-8";
    return *utf8;
  }
  std::string SourceType() {
    if (!source_type) source_type = sword.ConfigEntry(conf.name, "SourceType");
    return *source_type;
  }
  std::optional<bool> utf8;
  std::optional<std::string> source_type;

  // A raw entry as UTF-8 OSIS (or TEI), scanned for its script.
  std::string Osis(const std::string& raw) {
    // A module that is not UTF-8 is read as Windows-1252 and converted first, so every later step
    // sees UTF-8.
    std::string text = Utf8() ? raw : Cp1252ToUtf8(raw);
    std::string type = SourceType();
    // ThML is converted here and GBF through the library. OSIS and TEI pass unchanged, and any
    // other source type is treated as plain text or HTML.
    if (type == "ThML") {
      text = ThmlToOsis(text, sword);
    } else if (type == "GBF") {
      text = sword.ToOsis(conf.name, type, text);
    } else if (type != "OSIS" && type != "TEI") {
      // Plain text, and the personal notes of other programs, which may
      // hold HTML: line breaks become breaks, the HTML is read as ThML.
      if (text.find('<') == std::string::npos) {
        text = EscapeText(text);
      } else {
        std::string lines;
        for (char c : text) {
          if (c == '\n') lines += "<br/>";
          else if (c != '\r') lines.push_back(c);
        }
        text = ThmlToOsis(lines, sword);
      }
    }
    // Every entry read through Osis is scanned, so the counts cover all the text a Write function
    // reads; CheckScript then decides for the whole module.
    script.Scan(text);
    return text;
  }

  // Called after reading and before writing, so a module written mostly in an unheld script is
  // refused without producing a file.
  void CheckScript() const {
    if (script.Refused()) throw std::runtime_error(script.Describe(conf.name));
  }

  std::string Title() const {
    std::string d = conf.Get("Description");
    return d.empty() ? conf.name : d;
  }
};

// Scripture references are parsed against the library's KJV versification, and only the scripture
// callback is set. The callback holds a reference to sword, which must outlive the links.
ResourceLinks ScriptureLinks(const SwordLibrary& sword) {
  ResourceLinks links;
  links.scripture = [&sword](std::string_view ref, TVerseRangeList* out) {
    return ParseOsisRefs(ref, sword.Kjv(), out);
  };
  return links;
}

void WriteBible(ModuleJob& job, const std::string& path) {
  BibleSource source;
  source.module = job.conf.name;
  source.versification = job.conf.Get("Versification");
  source.to_osis = [&job](const std::string& raw) { return job.Osis(raw); };
  source.progress = job.progress;
  ConvertedBible bible = ConvertBibleText(job.sword, source, BibleTextOptions(), &job.encoder);
  job.CheckScript();
  // A Bible without verse text is refused, after the script check.
  if (bible.with_text == 0) throw std::runtime_error(job.conf.name + " has no verse text");
  bool italics = false;
  // The italics flag is set when any verse text contains "[".
  for (const auto& v : bible.verses) {
    if (v && v->find('[') != std::string::npos) {
      italics = true;
      break;
    }
  }
  WriteBibleModule(bible, job.sword.Kjv(), job.Title(), Abbreviation(job.conf.name, kSwordKindBible), bible.strongs > 0, italics,
                   bible.notes > 0, path);
  // The conversion's remarks replace any earlier ones, and the summary line goes first, since
  // ImportSwordModules quotes the first remark in its message.
  job.remarks = bible.remarks;
  char line[200];
  std::snprintf(line, sizeof line, "%d verses with text, %d Strong's numbers, %d footnotes", bible.with_text,
                bible.strongs, bible.notes);
  job.remarks.insert(job.remarks.begin(), line);
}

void WriteComments(ModuleJob& job, const std::string& path, bool personal, const TQMBibleModule& titles) {
  const Versification& v11n = job.sword.Kjv();
  std::string versification = job.conf.Get("Versification");
  ConvertedCommentary commentary;
  ResourceConverter converter(&job.encoder, ScriptureLinks(job.sword));
  int other_books = 0, moved = 0, last_percent = -1;
  job.sword.ForEachVerse(job.conf.name, [&](const std::string& osis_book, int chapter, int verse,
                                            const std::string& raw) {
    std::string book = osis_book;
    int c = chapter, v = verse;
    // Only verse-level keys are mapped from the module's versification to the standard one;
    // introductions, with chapter or verse 0, keep their numbers.
    if (c > 0 && v > 0) job.sword.ToStandard(versification, &book, &c, &v);
    int b = BookFromOsis(book);
    // Books outside the 66 are counted and dropped.
    if (b == 0) {
      ++other_books;
      return;
    }
    // Book and chapter introductions go with the first verse.
    c = std::max(c, 1);
    v = std::max(v, 1);
    int index = v11n.Index(b, c, v);
    std::string prefix;
    // When Index gives 0, the text goes to the last verse of its chapter, or of the book's last
    // chapter if the chapter lies beyond it, with its own number in bold in front. Example: 3:17
    // in a chapter of 16 verses goes to 3:16 with the prefix "<b>3:17</b> ".
    if (index == 0) {
      int slot_chapter = std::min(c, v11n.ChapterCount(b));
      index = v11n.Index(b, slot_chapter, v11n.VerseCount(b, slot_chapter));
      prefix = "<b>" + std::to_string(c) + ":" + std::to_string(v) + "</b> ";
      ++moved;
    }
    // Progress follows the verse index through the whole Bible, and a report goes out only when
    // the percent changes.
    int percent = index * 100 / v11n.TotalVerses();
    if (percent != last_percent && job.progress) job.progress(percent);
    last_percent = percent;
    std::string text = converter.Convert(job.Osis(raw));
    // Empty conversions add nothing. Texts that land on the same verse are joined with "<p>".
    if (text.empty()) return;
    auto& slot = commentary.comments[index];
    slot = slot.empty() ? prefix + text : slot + "<p>" + prefix + text;
  });
  job.CheckScript();
  CommentaryModuleInfo info;
  info.title = job.Title();
  info.abbreviation = Abbreviation(job.conf.name, kSwordKindCommentary);
  // Personal notes use the identifier "USER", and other modules the first seven characters of the
  // abbreviation.
  info.identifier = personal ? "USER" : info.abbreviation.substr(0, 7);
  commentary.stats = converter.stats();
  WriteCommentary(commentary, info.title, info.abbreviation, info.identifier, titles, path);
  job.remarks.push_back(std::to_string(commentary.comments.size()) + " comments");
  if (other_books > 0) job.remarks.push_back(std::to_string(other_books) + " comments on books outside the 66 left out");
  if (moved > 0) {
    job.remarks.push_back(std::to_string(moved) +
                          " comments on verses the standard versification lacks added to the verse before them");
  }
}

// A Strong's number key ("H0430", "00430", "G2424"): the number, or 0.
int StrongsKey(const std::string& key, char letter) {
  // A leading letter is dropped only when it matches letter in either case, and the rest must be
  // one to five digits. Example: "h0430" with 'H' gives 430, but "G2424" with 'H' gives 0.
  std::string k = key;
  if (!k.empty() && std::toupper(static_cast<unsigned char>(k[0])) == letter) k = k.substr(1);
  if (k.empty() || k.size() > 5 || k.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(k);
}

void WriteDictionary(ModuleJob& job, const std::string& path, bool lexicon_roles) {
  std::vector<std::pair<std::string, std::string>> entries;
  int total = 0;
  // The entries are walked twice: first only to count them for progress, then to read them.
  job.sword.ForEachEntry(job.conf.name, [&](const std::string&, const std::string&) { ++total; });
  int last_percent = -1;
  job.sword.ForEachEntry(job.conf.name, [&](const std::string& key, const std::string& raw) {
    // Progress is the share of entries read so far; an empty module reports 0.
    int percent = total == 0 ? 0 : static_cast<int>(entries.size() * 100 / static_cast<size_t>(total));
    if (percent != last_percent && job.progress) job.progress(percent);
    last_percent = percent;
    entries.emplace_back(job.Utf8() ? key : Cp1252ToUtf8(key), job.Osis(raw));
  });
  job.CheckScript();

  // A Hebrew or Greek Strong's dictionary keeps number n at entry n - 1,
  // where the Strong's popups look for it.
  char letter = 0;
  // The last HebrewDef or GreekDef feature decides the letter.
  for (const auto& f : job.conf.features) {
    if (f == "HebrewDef") letter = 'H';
    if (f == "GreekDef") letter = 'G';
  }
  std::map<std::string, int> positions;  // upper-case key -> entry number
  ConvertedBook book;
  int count = 0;
  // For a Strong's dictionary, the titles "H1" up to the highest number among the keys are made
  // first, with empty texts, so number n sits at index n - 1 even where the module lacks it.
  if (letter != 0) {
    for (const auto& e : entries) count = std::max(count, StrongsKey(e.first, letter));
    for (int n = 1; n <= count; ++n) {
      book.titles.push_back(std::string(1, letter) + std::to_string(n));
      book.texts.emplace_back();
    }
  }
  auto upper_of = [](std::string k) {
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
  };
  // Other keys get positions after the Strong's slots, in first-seen order. A key repeated in any
  // case keeps its first position, and next does not move.
  int next = count;
  for (const auto& e : entries) {
    int n = letter != 0 ? StrongsKey(e.first, letter) : 0;
    if (n > 0) positions.emplace(upper_of(e.first), n - 1);
    else if (positions.emplace(upper_of(e.first), next).second) ++next;
  }
  ResourceLinks links = ScriptureLinks(job.sword);
  // Entry links name "module:key", compared without regard to case. A target in another work gives
  // -1, and a key this book lacks gives kEntryNotFound.
  const std::string prefix = Lower(job.conf.name) + ":";
  links.entry = [&](std::string_view target) {
    std::string t(target);
    if (Lower(t).rfind(prefix, 0) != 0) return -1;
    auto it = positions.find(upper_of(t.substr(prefix.size())));
    return it == positions.end() ? kEntryNotFound : it->second;
  };
  ResourceConverter converter(&job.encoder, links);
  int merged = 0;
  for (const auto& [key, osis] : entries) {
    std::string text = converter.Convert(osis);
    // A position below the titles so far is a Strong's slot or a key already written, and the text
    // is joined to it. Otherwise positions come in order, so push_back puts the key at its own
    // position.
    size_t at = static_cast<size_t>(positions[upper_of(key)]);
    if (at < book.titles.size()) {
      // A Strong's number, or the same key twice: one entry, texts joined.
      auto& slot = book.texts[at];
      // merged counts only joins onto a slot that already has text, so a Strong's slot filled for
      // the first time is not counted.
      if (!slot.empty()) ++merged;
      slot = slot.empty() ? text : slot + "<p>" + text;
      continue;
    }
    book.titles.push_back(job.encoder.Encode(key, ScriptMode::kPlain));
    book.texts.push_back(text);
  }
  book.stats = converter.stats();
  book.merged = merged;
  std::string abbrev = Abbreviation(job.conf.name, kSwordKindBook);
  std::string identifier = abbrev.substr(0, 7);
  // With lexicon_roles, Strong's dictionaries take the identifiers "StrHeb" or "StrGrk".
  if (lexicon_roles && letter == 'H') identifier = "StrHeb";
  if (lexicon_roles && letter == 'G') identifier = "StrGrk";
  WriteBook(book, job.Title(), abbrev, identifier, true, path);
  job.remarks.push_back(std::to_string(book.titles.size()) + " entries" +
                        (letter != 0 ? std::string(", kept at their Strong's numbers (") + letter + "1, " +
                                           letter + "2, ...)"
                                     : std::string()) +
                        (merged > 0 ? ", " + std::to_string(merged) + " duplicate keys merged" : std::string()));
}

void WriteGeneralBook(ModuleJob& job, const std::string& path) {
  ConvertedBook book;
  ResourceConverter converter(&job.encoder, ScriptureLinks(job.sword));
  std::vector<std::pair<std::string, std::string>> nodes;
  job.sword.ForEachNode(job.conf.name, [&](const std::vector<std::string>& trail, bool leaf, const std::string& raw) {
    // The total is not known while the nodes are read, so progress reports 0 every 50 nodes, which
    // still lets a cancel throw Stop.
    if (job.progress && nodes.size() % 50 == 0) job.progress(0);
    bool has_text = raw.find_first_not_of(" \t\r\n") != std::string::npos;
    // Branch nodes without text are left out. Leaves are kept even when empty, so each leaf has an
    // entry.
    if (!leaf && !has_text) return;
    std::string title;
    for (const auto& part : trail) title += (title.empty() ? "" : " / ") + (job.Utf8() ? part : Cp1252ToUtf8(part));
    nodes.emplace_back(title, has_text ? job.Osis(raw) : std::string());
  });
  job.CheckScript();
  int last_percent = -1;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // The second pass converts the nodes in document order and reports real percentages.
    int percent = static_cast<int>(i * 100 / nodes.size());
    if (percent != last_percent && job.progress) job.progress(percent);
    last_percent = percent;
    std::string title = job.encoder.Encode(nodes[i].first, ScriptMode::kPlain);
    // Line breaks in titles become blanks.
    std::replace(title.begin(), title.end(), '\n', ' ');
    book.titles.push_back(title);
    book.texts.push_back(converter.Convert(nodes[i].second));
  }
  book.stats = converter.stats();
  std::string abbrev = Abbreviation(job.conf.name, kSwordKindBook);
  WriteBook(book, job.Title(), abbrev, abbrev.substr(0, 7), true, path);
  job.remarks.push_back(std::to_string(book.titles.size()) + " entries in document order, titled with their path");
}


// Reads the first entries of a module through the script check.
void SampleText(ModuleJob* job, const std::string& kind) {
  // Reads up to 40 entries through Osis only, so the script counts fill while nothing is
  // converted. Stop ends the reading early and is swallowed here; other exceptions reach the
  // caller.
  constexpr int kSample = 40;
  int seen = 0;
  try {
    if (kind == kSwordKindBible || kind == kSwordKindCommentary || kind == kSwordKindPersonal) {
      job->sword.ForEachVerse(job->conf.name, [&](const std::string&, int, int, const std::string& raw) {
        job->Osis(raw);
        if (++seen == kSample) throw Stop();
      });
    } else if (kind == kSwordKindDictionary) {
      job->sword.ForEachEntry(job->conf.name, [&](const std::string&, const std::string& raw) {
        job->Osis(raw);
        if (++seen == kSample) throw Stop();
      });
    } else if (kind == kSwordKindBook) {
      job->sword.ForEachNode(job->conf.name, [&](const std::vector<std::string>&, bool, const std::string& raw) {
        job->Osis(raw);
        if (++seen == kSample) throw Stop();
      });
    }
  } catch (const Stop&) {
  }
}

}  // namespace

std::vector<std::string> StandardSwordFolders() {
  // Candidates in order: SWORD_PATH, ~/.sword, then the system folder, which is the last DataPath=
  // of /etc/sword.conf or else /usr/share/sword. Only folders with mods.d are kept, and folders
  // that resolve to the same path are kept once, the first winning.
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("SWORD_PATH"); env != nullptr && *env) candidates.push_back(env);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
    candidates.push_back((fs::path(home) / ".sword").string());
  }
  std::string system = "/usr/share/sword";
  std::ifstream conf("/etc/sword.conf");
  for (std::string line; std::getline(conf, line);) {
    line = TrimConf(line);
    if (line.rfind("DataPath=", 0) == 0) system = line.substr(9);
  }
  candidates.push_back(system);
  std::vector<std::string> folders;
  for (const auto& c : candidates) {
    if (!fs::is_directory(fs::path(c) / "mods.d")) continue;
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(c, ec);
    bool dup = false;
    for (const auto& f : folders) dup = dup || fs::weakly_canonical(f, ec) == canonical;
    if (!dup) folders.push_back(c);
  }
  return folders;
}

std::vector<TSwordModuleInfo> ListSwordModules(const std::string& sword_dir) {
  std::vector<TSwordModuleInfo> list;
  // One library per folder, made on first need and shared by the modules of that folder.
  std::map<std::string, std::unique_ptr<SwordLibrary>> libraries;
  for (const auto& [folder, conf] : FindModules(sword_dir)) {
    TSwordModuleInfo info = InfoOf(conf, folder);
    if (info.ready) {
      // The first entries tell a text in another script; the whole text is
      // checked again when the module is converted.
      try {
        auto& sword = libraries[folder];
        if (!sword) sword = std::make_unique<SwordLibrary>(folder);
        // The job has no progress callback, so sampling cannot be cancelled.
        ModuleJob job{*sword, conf, {}, {}, {}, {}, std::nullopt, std::nullopt};
        SampleText(&job, info.kind);
        if (job.script.Refused()) {
          info.ready = false;
          info.status = job.script.Describe(conf.name);
        }
      } catch (const std::exception& e) {
        info.ready = false;
        info.status = std::string("damaged: ") + e.what();
      }
    }
    list.push_back(std::move(info));
  }
  // Stable sort by kind rank, then by name without regard to case.
  std::stable_sort(list.begin(), list.end(), [](const TSwordModuleInfo& a, const TSwordModuleInfo& b) {
    int ka = KindRank(a.kind), kb = KindRank(b.kind);
    if (ka != kb) return ka < kb;
    return Lower(a.name) < Lower(b.name);
  });
  return list;
}

TSwordImportResult ImportSwordModules(const std::string& sword_dir, const std::vector<std::string>& names,
                                      const std::string& program_folder, const TSwordImportOptions& options) {
  TSwordImportResult result;
  // A name that is not found gives a failed item, not an exception from the whole call.
  auto found = FindModules(sword_dir);
  const int count = static_cast<int>(names.size());
  for (int i = 0; i < count; ++i) {
    TSwordImportItem item;
    item.name = names[static_cast<size_t>(i)];
    // After a cancel, the remaining names are reported as not converted, without any work.
    if (result.cancelled) {
      item.message = "not converted: cancelled";
      result.modules.push_back(item);
      continue;
    }
    // Each progress report first checks for a cancel and throws Stop; percent is clamped to 0 to
    // 100.
    auto report = [&](int percent) {
      if (options.cancelled && options.cancelled()) throw Stop();
      if (options.progress) {
        TSwordImportProgress p;
        p.module = item.name;
        p.index = i;
        p.count = count;
        p.percent = std::clamp(percent, 0, 100);
        options.progress(p);
      }
    };
    fs::path tmp;
    try {
      const std::pair<std::string, ModuleConf>* match = nullptr;
      for (const auto& f : found) {
        // The last match wins; FindModules already keeps one module per lower-case name.
        if (Lower(f.second.name) == Lower(item.name)) match = &f;
      }
      if (match == nullptr) {
        throw std::runtime_error("no SWORD module named " + item.name +
                                 (sword_dir.empty() ? " in the standard SWORD folders" : " in " + sword_dir));
      }
      const std::string& folder = match->first;
      const ModuleConf& conf = match->second;
      // The item takes the configuration's spelling of the name.
      item.name = conf.name;
      std::string why = Refusal(conf, folder);
      if (!why.empty()) throw std::runtime_error(why);
      std::string kind = KindOf(conf.Get("ModDrv"));
      fs::path target = fs::path(program_folder) / TargetOf(kind, conf.name);
      // An existing file is kept unless replace is set.
      if (fs::exists(target) && !options.replace) {
        throw std::runtime_error(target.string() + " exists already (use replace to overwrite it)");
      }
      fs::create_directories(target.parent_path());
      report(0);
      SwordLibrary sword(folder);
      ModuleJob job{sword, conf, {}, {}, report, {}, std::nullopt, std::nullopt};
      tmp = target;
      tmp += ".part";
      // Errors from the Write functions get the module name and data folder added, unless the
      // message already names the module. Stop passes through unchanged.
      try {
        if (kind == kSwordKindBible) {
          WriteBible(job, tmp.string());
        } else if (kind == kSwordKindCommentary || kind == kSwordKindPersonal) {
          TitlesBible titles(sword.Kjv());
          WriteComments(job, tmp.string(), kind == kSwordKindPersonal, titles.bible());
        } else if (kind == kSwordKindDictionary) {
          WriteDictionary(job, tmp.string(), options.lexicon_roles);
        } else {
          WriteGeneralBook(job, tmp.string());
        }
      } catch (const Stop&) {
        throw;
      } catch (const std::exception& e) {
        std::string what = e.what();
        if (what.find(conf.name) == std::string::npos) {
          what = conf.name + " could not be read (files in " + DataFolder(conf, folder).string() + "): " + what;
        }
        throw std::runtime_error(what);
      }
      // Each non-empty line of the encoder's report becomes a remark.
      std::string report_text = job.encoder.Report();
      std::istringstream lines(report_text);
      for (std::string l; std::getline(lines, l);) {
        if (!l.empty()) job.remarks.push_back(l);
      }
      // The last point where a cancel counts: once the file is in place the
      // module is added, and is reported so.
      report(100);
      // The rename puts the finished file in place. tmp is then cleared, so the cleanup below does
      // not remove the target.
      fs::rename(tmp, target);
      tmp.clear();
      std::string record_error;
      // A failure to record is only a remark; the module stays converted.
      if (!RecordAddedModule(program_folder, TargetOf(kind, conf.name), &record_error)) {
        job.remarks.push_back("not recorded as added (Remove Module will not offer it): " + record_error);
      }
      item.ok = true;
      item.file = target.string();
      item.remarks = job.remarks;
      item.message = kind + " " + conf.name + " -> " + TargetOf(kind, conf.name) +
                     (job.remarks.empty() ? std::string() : ": " + job.remarks.front());
    } catch (const Stop&) {
      result.cancelled = true;
      item.message = "cancelled";
    } catch (const std::exception& e) {
      item.message = e.what();
    }
    // On failure or cancel, the partial file and a ".tmp" file beside it are removed, and errors
    // are ignored.
    if (!tmp.empty()) {
      std::error_code ec;
      fs::remove(tmp, ec);
      fs::remove(fs::path(tmp.string() + ".tmp"), ec);
    }
    result.modules.push_back(item);
  }
  return result;
}

}  // namespace qm::convert
