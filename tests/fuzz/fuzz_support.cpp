/*
 * Shared support for the fuzz targets. It lists every target with its entry function and seed
 * inputs, and aborts the process when a check fails. It writes inputs into one per-process scratch
 * folder, made on first use and removed at exit. It builds two fixed Bible modules, each only
 * once, and encodes note-set and search inputs in the layouts their targets read.
 * CheckFindAgreesWithTexts compares a threaded Find scan with a unit-by-unit reading of the same
 * resource.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/modules/bible_module.h"
#include "core/modules/bible_writer.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/modules/strongs_writer.h"
#include "core/search/text_search.h"
#include "core/shell/settings.h"
#include "core/shell/settings_store.h"
#include "core/util/coding.h"
#include "support/test_support.h"

namespace qm::fuzz {

namespace fs = std::filesystem;

const std::vector<FuzzTarget>& AllTargets() {
  // Each name must also be a case in SeedInputs, which throws for any name it does not know.
  static const std::vector<FuzzTarget> targets = {
      {"bible_module", FuzzBibleModule},       {"strongs_module", FuzzStrongsModule},
      {"book_module", FuzzBookModule},         {"commentary_module", FuzzCommentaryModule},
      {"note_set", FuzzNoteSet},               {"settings", FuzzSettings},
      {"reference_parser", FuzzReferenceParser}, {"bible_search", FuzzBibleSearch},
  };
  return targets;
}

void FuzzCheck(bool ok, const char* what) {
  // abort, not an exception, so a target's own catch clauses cannot hide a broken promise, and the
  // fuzzer records the input as a crash.
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

namespace {

std::string MakeScratchFolder() {
  // Bases are tried in order: the folder named by QM_FUZZ_SCRATCH, then /dev/shm when it is
  // writable, then the system temporary folder. mkdtemp fills in the XXXXXX with a fresh name, and
  // the first base that works is used.
  std::vector<std::string> bases;
  // scripts/fuzz names a folder it removes at the end, so that the folders
  // of processes that crashed (and ran no exit handler) go too.
  if (const char* base = std::getenv("QM_FUZZ_SCRATCH"); base != nullptr && *base != '\0') bases.push_back(base);
  if (::access("/dev/shm", W_OK) == 0) bases.push_back("/dev/shm");
  bases.push_back(fs::temp_directory_path().string());
  for (const std::string& base : bases) {
    std::string tmpl = base + "/qmfuzz-XXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) return tmpl;
  }
  throw std::runtime_error("cannot make a scratch folder");
}

// Declared ahead because Scratch registers it, and it calls Scratch in turn.
void RemoveScratchFolder();

// Kept on the heap for the whole run: the exit handler that removes the
// folder runs after static objects are destroyed.
const std::string& Scratch() {
  // The lambda runs once, on first use, and the handler is registered only after the folder
  // exists. The string is never deleted, so the handler can still read it.
  static const std::string* const folder = [] {
    auto* f = new std::string(MakeScratchFolder());
    std::atexit(RemoveScratchFolder);
    return f;
  }();
  return *folder;
}

void RemoveScratchFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal at exit from throwing.
  fs::remove_all(Scratch(), ec);
}

}  // namespace

const std::string& ScratchFolder() { return Scratch(); }

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  // Each target reuses one name per input, so every run writes over the previous input's path.
  const std::string path = ScratchFolder() + "/" + name;
  // Replaced, not rewritten in place: a reader may still map the old file.
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes at the offset reached. Zero or an
  // error closes the descriptor and throws.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + path);
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return path;
}

// ---- Fixed modules ---------------------------------------------------------

namespace {

BibleModuleInfo SmallBibleInfo() {
  // The Strong's, italics and footnote flags match the markup used in the small Bible's verses.
  BibleModuleInfo info;
  info.title = "Small Fuzz Bible";
  info.abbrev = "SFB";
  info.font_name = "Arial";
  info.strongs = true;
  info.italics = true;
  info.footnotes = true;
  return info;
}

// Three books of two short chapters: enough for every kind of verse text
// (Strong's numbers, footnotes, supplied words, small text, word
// references, a verse without text) and for the versification's rounding.
void AddSmallBible(BibleModuleWriter& w) {
  // Books are numbered 1..3 in the order added. The eleven verses below are indexes 1..11: Genesis
  // 1..5, Exodus 6..8, 1 John 9..11. The search seeds' ranges and the commentary seed's verse
  // count rely on this.
  w.AddBook("Ge", "Genesis");
  w.AddBook("Ex", "Exodus");
  w.AddBook("1Jo", "1 John");
  w.AddVerse(1, 1, 1, "In the beginning<H7225> God<H430> created<H1254> the heaven and the earth.");
  w.AddVerse(1, 1, 2, "And the earth was without form, and void; and darkness [was] upon the deep.");
  w.AddVerse(1, 1, 3, "And God said, Let there be light: and there was light.{Or, be it so.} ");
  w.AddVerse(1, 2, 1, "Thus the heavens and the earth were finished, and all the host of them.");
  // A verse with no text at all.
  w.AddVerse(1, 2, 2, std::nullopt);
  w.AddVerse(2, 1, 1, "Now these [are] the names of the children of Israel<H3478>.");
  w.AddVerse(2, 1, 2, "Reuben, Simeon, Levi, and Judah, <<small words>> and more words.");
  w.AddVerse(2, 2, 1, "And there went a man of the house of Levi<H3878>, and took [to wife] a daughter.");
  w.AddVerse(3, 1, 1, "That which was from the beginning, which we have heard<G191>, the Word<G3056> of life;");
  w.AddVerse(3, 1, 2, "(For the life was manifested, and we have seen [it], and bear witness.)");
  w.AddVerse(3, 2, 1, "My little children, these things write I unto you, that ye sin not.{Greek: teknia.} X");
}

std::unique_ptr<TQMBibleModule> OpenBuilt(const std::string& name, const std::string& bytes) {
  return std::make_unique<TQMBibleModule>(WriteScratchFile(name, bytes));
}

}  // namespace

std::string SmallBibleBytes() {
  BibleModuleWriter w(SmallBibleInfo());
  AddSmallBible(w);
  return w.Build();
}

const TQMBibleModule& SmallBible() {
  // Built on first use and kept for the process. Its file name differs from every target input, so
  // writing an input never replaces the file behind it.
  static const std::unique_ptr<TQMBibleModule> bible = OpenBuilt("fixed-small.qmb", SmallBibleBytes());
  return *bible;
}

const TQMBibleModule& StandardBible() {
  static const std::unique_ptr<TQMBibleModule> bible = [] {
    BibleModuleInfo info;
    info.title = "King James Version";
    info.abbrev = "KJV";
    // The file lives in the scratch folder, so it is removed with it at exit.
    const std::string path = ScratchFolder() + "/fixed-standard.qmb";
    // Short verse texts keep the build quick; only titles and verse
    // numbers matter to the parser and the import.
    testing::BuildStandardBible(path, info,
                                [](int, int, int, int) -> std::optional<std::string> { return "v"; });
    return std::make_unique<TQMBibleModule>(path);
  }();
  return *bible;
}

// ---- Input layouts ---------------------------------------------------------

std::string NoteSetInput(const std::vector<std::pair<int, std::string>>& notes, bool whole_import) {
  // Layout: one byte holding the note count (at most 127) with 0x80 for a whole import, then for
  // each note a 16-bit verse minus one and a 32-bit offset into the texts, then the texts back to
  // back. {1,"ab"},{2,"c"} gives 0x02, (0,0), (1,2), "abc".
  std::string head, data;
  const size_t k = std::min<size_t>(notes.size(), 127);
  head.push_back(static_cast<char>(k | (whole_import ? 0x80 : 0)));
  size_t n = 0;
  for (const auto& [verse, text] : notes) {
    // Notes past the 127th are dropped, so the head and the texts stay in step.
    if (++n > k) break;
    // Verse 1 is stored as 0 and verse 31102 as 31101. Verse 0 would wrap to 0xFFFF.
    PutFixed16(&head, static_cast<uint16_t>(verse - 1));
    PutFixed32(&head, static_cast<uint32_t>(data.size()));
    data += text;
  }
  return head + data;
}

std::string SearchInput(int mode, bool case_sensitive, bool include_footnotes, int start, int end,
                        const std::string& query) {
  std::string s;
  // This matches the header FuzzBibleSearch reads. Start and end go in as 16-bit values and are
  // read back signed, so -1 survives as 0xFFFF.
  s.push_back(static_cast<char>((mode & 7) | (case_sensitive ? 8 : 0) | (include_footnotes ? 16 : 0)));
  PutFixed16(&s, static_cast<uint16_t>(start));
  PutFixed16(&s, static_cast<uint16_t>(end));
  return s + query;
}

// ---- Seeds -----------------------------------------------------------------

namespace {

std::vector<std::string> BibleSeeds() {
  // The second seed sets none of the markup flags and has a chapter whose only verse has no text.
  std::vector<std::string> seeds{SmallBibleBytes()};
  BibleModuleInfo plain;
  plain.title = "Plain";
  plain.abbrev = "PL";
  BibleModuleWriter w(plain);
  w.AddBook("Ps", "Psalms");
  w.AddVerse(1, 1, 1, "Blessed is the man that walketh not in the counsel of the ungodly.");
  w.AddVerse(1, 1, 2, "But his delight is in the law; and in his law doth he meditate.");
  w.AddVerse(1, 2, 1, std::nullopt);
  seeds.push_back(w.Build());
  return seeds;
}

std::vector<std::string> StrongsSeeds() {
  StrongsDataWriter w;
  // Entries at number 1 and at high numbers put data at both ends of the Hebrew and Greek tables.
  w.SetHebrew(1, {"ab", "'ab", "awb"});
  w.SetHebrew(430, {"elohiym", "'elohiym", "el-o-heem'"});
  w.SetHebrew(8674, {"last", "last", "last"});
  w.SetGreek(1, {"A", "alpha", "al'-fah"});
  w.SetGreek(3056, {"logos", "logos", "log'-os"});
  w.SetGreek(5624, {"o", "ophelimos", "o-fel'-ee-mos"});
  return {w.Build()};
}

std::vector<std::string> BookSeeds() {
  std::vector<std::string> seeds;
  // An empty user book: the header alone.
  {
    // The fourth field chooses whether entries carry verse-link lists. Here it is off, with no
    // entries.
    BookModuleInfo info{"Empty Notes", "EMPTY", "USER", false};
    seeds.push_back(BookModuleBuilder(info).Build());
  }
  // Entries without and with verse-link lists (0x05 list 0x08; items are
  // base-205 verse numbers, "a+b" a range).
  for (bool links : {false, true}) {
    BookModuleInfo info{"Fuzz Dictionary", "FD", "KJBC", links};
    BookModuleBuilder b(info);
    b.AddEntry("Aaron", "<p>Brother of Moses. See \x05" "1,2+3\x08 and \x05" "5\x08.");
    b.AddEntry("Abel", "");
    b.AddEntry("Light", "<p>\x01Hebrew run\x01 and a \x02link\x02.");
    b.AddEntry("Zion", "<p>Last entry \x05" "z\x08");
    seeds.push_back(b.Build());
  }
  return seeds;
}

std::vector<std::string> CommentarySeeds() {
  std::vector<std::string> seeds;
  const TQMBibleModule& bible = SmallBible();
  // A commentary over the small Bible's eleven verses: the verse count in
  // the header sets the table size, so the seed stays small.
  {
    CommentaryModuleBuilder full(CommentaryModuleInfo{"Fuzz Commentary", "FC", "USER"}, &bible);
    // A full-size build is made only for its header. The verse count is then overwritten with 11,
    // and the real seed is built from that header.
    std::string header(full.Build().substr(0, TQMCommentaryModule::kHeaderSize));
    EncodeFixed32(header.data() + TQMCommentaryModule::kVerseCountField, 11);
    CommentaryModuleBuilder b(header, &bible);
    // Positions are zero-based: 10 is the eleventh and last verse.
    b.SetComment(0, "<p>In the beginning: see \x05" "3\x08.");
    b.SetComment(4, "A second comment.");
    b.SetComment(10, "The last verse.");
    seeds.push_back(b.Build());
  }
  // A new, empty user commentary of the standard size.
  seeds.push_back(CommentaryModuleBuilder(CommentaryModuleInfo{"Empty", "EC", "USER"}, nullptr).Build());
  return seeds;
}

std::vector<std::string> NoteSetSeeds() {
  const std::vector<std::pair<int, std::string>> notes = {
      {1, "In the beginning. See #Gen 1:2, and #Joh 3:16-18; also #Ps 23."},
      {2, "  An indented line\r\n\r\nafter a blank line; #nothing here"},
      {31102, "The last verse #Re 22:21."}};
  return {
      NoteSetInput({}, true),
      NoteSetInput(notes, false),
      NoteSetInput(notes, true),
      NoteSetInput({{26046, "#1 John 1:1,3 #Mt 5:3-7:29 # #Ex 3-5"}}, false),
  };
}

std::vector<std::string> SettingsSeeds() {
  // The stored form of settings that differ from the defaults everywhere
  // the kinds differ: bookmarks, colours, fractions, lists.
  TSettings s;
  s.BibleView.MainSize = 14;
  s.BibleView.MainFont = "Times New Roman";
  s.BibleView.ItalicsMode = 2;
  s.DictView.LinkColor = 0x0080FF00;
  s.LeftTopPct = 0.3;
  s.Bookmarks[0] = TBookmarkSlot{kBookmarkPassage, "KJV", 26046, "John 1:1"};
  s.Bookmarks[9] = TBookmarkSlot{kBookmarkBookEntry, "FD", -1, "Aaron"};
  s.SearchKeyHistory = {"love one another", "faith", "\"quoted\"", ""};
  s.ExcludeFromLinking.Add("MHCC");
  s.ActiveResources = {"KJV", "MHCC", "26045", "", ""};
  TMemorySettingsStore store;
  SaveSettings(s, store, nullptr);
  // The defaults are saved only to list the value names in store order; the selectors index that
  // list.
  TMemorySettingsStore defaults;
  SaveSettings(TSettings(), defaults, nullptr);

  // Record layout of the settings target: selector (index into the value
  // names, in the order the store lists them), kind, length, bytes.
  std::vector<std::string> names;
  for (const auto& [name, value] : *defaults.GetKey(kSettingsKey)) names.push_back(name);
  std::string all;
  for (const auto& [name, value] : *store.GetKey(kSettingsKey)) {
    size_t selector = 0;
    while (selector < names.size() && names[selector] != name) ++selector;
    std::string payload = value.bytes;
    if (value.kind == TStoreKind::kInteger) {
      // Integer values travel as four bytes written by PutFixed32, not as their stored bytes.
      payload.clear();
      PutFixed32(&payload, value.integer);
    }
    // Capped so the size fits the single length byte.
    if (payload.size() > 254) payload.resize(254);
    all.push_back(static_cast<char>(selector));
    all.push_back(static_cast<char>(value.kind));
    all.push_back(static_cast<char>(payload.size()));
    all += payload;
  }
  // The empty input comes first, then every changed value as one record stream.
  return {std::string(), all};
}

std::vector<std::string> ReferenceSeeds() {
  return {"1 john 3:16-18; 4:2", "gen 1:1,3", "jn 3:16", "Ps 23", "mk 1:1-2:3, 5",
          "gen 3-5:2", "rev 22:21 and more", "Ge 1:1,2,3; Ex 2:1-Lev 3", "dt. 6:4", "x"};
}

std::vector<std::string> SearchSeeds() {
  return {
      SearchInput(0, false, true, 1, 11, "the earth"),
      SearchInput(1, true, false, 1, 11, "God Israel *eth"),
      SearchInput(2, false, false, 1, 11, "light *ea* h430"),
      SearchInput(3, false, true, 1, 11, "the beginning"),
      SearchInput(3, false, false, 9, 11, "we have seen it"),
      SearchInput(0, false, true, 1, 11, "g3056 G191"),
  };
}

}  // namespace

std::vector<std::string> SeedInputs(const std::string& target) {
  if (target == "bible_module") return BibleSeeds();
  if (target == "strongs_module") return StrongsSeeds();
  if (target == "book_module") return BookSeeds();
  if (target == "commentary_module") return CommentarySeeds();
  if (target == "note_set") return NoteSetSeeds();
  if (target == "settings") return SettingsSeeds();
  if (target == "reference_parser") return ReferenceSeeds();
  if (target == "bible_search") return SearchSeeds();
  throw std::invalid_argument("no fuzz target " + target);
}

namespace {

class SilentSearchHost : public TTextSearchHost {
 public:
  // Every prompt is answered empty, false or no, so a scan never waits for a user.
  TFindRequest ShowFindDialog(const std::string&) override { return {}; }
  void ShowInformation(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return false; }
  void SetStatus(const std::string&) override {}
  int CurrentPlace() override { return 0; }
  bool FindInShownText(const std::string&, bool) override { return false; }
  void ShowUnit(int) override {}
};

}  // namespace

void CheckFindAgreesWithTexts(const TSearchableResource& resource) {
  // For each needle, the reference answer is the first unit whose prepared text contains it, or
  // -1. If HasUnit throws, its message becomes the expected failure and the reading stops there.
  for (const char* word : {"e", "the", "zq"}) {
    // Needle and texts are prepared with the same flag, so both sides are compared in the same
    // form.
    const std::string needle = PrepareSearchText(word, false);
    int expected = -1;
    std::string expected_error;
    for (int unit = 0; unit < resource.UnitLimit() && expected < 0; ++unit) {
      try {
        if (!resource.HasUnit(unit)) continue;
      } catch (const std::exception& e) {
        expected_error = e.what();
        break;
      }
      if (PrepareSearchText(resource.SearchText(unit), false).find(needle) != std::string::npos) expected = unit;
    }
    // Twice: the second scan passes over units by what the first learnt.
    for (int pass = 0; pass < 2; ++pass) {
      SilentSearchHost host;
      TResourceTextSearch search(resource, host);
      search.SetScanThreads(2);
      try {
        FuzzCheck(search.Scan(0, needle, false) == expected, "Find's scan disagrees with the unit texts");
        FuzzCheck(expected_error.empty(), "Find's scan read what a unit-by-unit reading could not");
      } catch (const std::exception& e) {
        FuzzCheck(e.what() == expected_error, "Find's scan failed where a unit-by-unit reading did not");
      }
    }
  }
}

}  // namespace qm::fuzz
