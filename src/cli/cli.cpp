/*
 * Runs the quillmere-cli commands. RunCli converts the arguments from UTF-8 to Windows-1252 and
 * reads the options before the command. It then loads a TModuleRegistry with only the module kinds
 * that command reads and hands over to one Cmd function. The Need helpers look up modules and
 * references and throw CliError; RunCli catches it, writes the message to standard error and
 * returns 2. Module text stays Windows-1252 inside and becomes UTF-8 only as it is written.
 * Commands that read item by item report a damaged one through ReportDamaged, go on, and return 2
 * at the end.
 */
#include "cli/cli.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "cli/plain_text.h"
#include "core/refs/reference_parser.h"
#include "core/search/bible_search.h"
#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/shell/program_folder.h"
#include "core/util/ansi.h"
#include "core/util/script_fonts.h"

namespace qm {

namespace {

// An error the user sees on standard error; the text is Windows-1252.
class CliError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Start-up's messages go to standard error as they come.
class StderrSink : public TMessageSink {
 public:
  // Only a reference to the stream is kept, so the stream must outlive the sink; RunCli keeps both
  // in scope for the whole load.
  explicit StderrSink(std::ostream& err) : err_(err) {}
  // The messages are Windows-1252, file names in them too.
  void ShowMessage(const std::string& text) override { err_ << Cp1252ToUtf8(text) << "\n"; }

 private:
  std::ostream& err_;
};

// Joins words[from..] with single blanks. It gives an empty string when from is at or past the
// end, which NeedReference and the search check then reject.
std::string JoinWords(const std::vector<std::string>& words, size_t from) {
  std::string s;
  for (size_t i = from; i < words.size(); ++i) {
    if (i > from) s.push_back(' ');
    s += words[i];
  }
  return s;
}

// Spells a verse index as long book title, chapter and verse, for example "John 3:16", still in
// Windows-1252.
std::string VerseName(const TQMBibleModule& bible, int index) {
  int book = 0, chapter = 0, verse = 0;
  bible.GetVerseRef(index, book, chapter, verse);
  return bible.GetLongBookTitle(book) + " " + std::to_string(chapter) + ":" + std::to_string(verse);
}

// What kind of module an abbreviation names, for the "wrong kind" message.
const char* KindOf(const TModuleRegistry& r, const std::string& name) {
  // Checked in the order Bible, book, commentary, and the first kind that holds the name wins.
  // Null means the name is no module of any loaded kind.
  if (r.FindBibleAnyCase(name)) return "a Bible";
  if (r.FindBookAnyCase(name)) return "a book";
  if (r.FindCommentaryAnyCase(name)) return "a commentary";
  return nullptr;
}

// Always throws a CliError saying why the lookup failed. A registry loaded with fewer kinds is
// reloaded with all kinds from the same folders, and the check repeats there. That registry
// reports kAllKinds, so the recursion stops after one level. If the full load fails, the message
// comes from the partial registry.
[[noreturn]] void NoModule(const TModuleRegistry& r, const std::string& name, const char* wanted) {
  if (r.LoadedKinds() != TModuleRegistry::kAllKinds) {
    // The command opened only the kinds it reads: whether the name is a
    // module of another kind, or one that was skipped, takes them all.
    TModuleRegistry all;
    TMessageList ignored;  // what stops start-up stopped the first load already
    if (all.Load(TProgramFolders{r.ProgramFolder, r.DataFolder}, ignored)) NoModule(all, name, wanted);
  }
  // Asking read for a commentary's abbreviation thus gives "NAME is a commentary, not a Bible"
  // rather than "no module named NAME".
  if (const char* kind = KindOf(r, name)) throw CliError(name + " is " + kind + ", not " + wanted);
  // A module whose file would not open was skipped at start-up: say why.
  if (const TModuleProblem* p = r.FindProblem(name)) throw CliError(SkippedModuleMessage(name, *p));
  throw CliError("no module named " + name);
}

// The returned reference points into the registry and is valid only while that registry lives; the
// same holds for NeedBook and NeedCommentary.
const TQMBibleModule& NeedBible(const TModuleRegistry& r, const std::string& name) {
  if (const TQMBibleModule* b = r.FindBibleAnyCase(name)) return *b;
  NoModule(r, name, "a Bible");
}

const TQMDictionaryModule& NeedBook(const TModuleRegistry& r, const std::string& name) {
  if (const TQMDictionaryModule* b = r.FindBookAnyCase(name)) return *b;
  NoModule(r, name, "a book");
}

const TQMCommentaryModule& NeedCommentary(const TModuleRegistry& r, const std::string& name) {
  if (const TQMCommentaryModule* c = r.FindCommentaryAnyCase(name)) return *c;
  NoModule(r, name, "a commentary");
}

// The reference text read with the reference Bible's titles; at least one
// range or "Unrecognized reference.".
TVerseRangeList NeedReference(const TModuleRegistry& r, const std::string& text) {
  TVerseRangeList ranges;
  int stop = 0;
  // An empty text is not parsed at all, so it falls straight to the error below.
  if (!text.empty()) ParseVerseRefs(text, *r.ReferenceBible, stop, ranges);
  if (ranges.empty()) throw CliError("Unrecognized reference.");
  return ranges;
}

// a holds the command words with the command name at a[0], so n counts it: read needs 3 words,
// "read BIBLE REFERENCE". Words beyond n are not checked here.
void NeedArgs(const std::vector<std::string>& a, size_t n, const char* usage) {
  if (a.size() < n) throw CliError(std::string("usage: quillmere-cli [--home DIR] ") + usage);
}

// Lists Bibles, then books, then commentaries. Each whole line is converted, so abbreviations and
// titles come out in UTF-8.
void CmdModules(const TModuleRegistry& r, std::ostream& out) {
  for (const auto& b : r.Bibles) out << Cp1252ToUtf8("bible\t" + b->GetBibleAbbrev() + "\t" + b->GetBibleTitle()) << "\n";
  for (const auto& b : r.Books) out << Cp1252ToUtf8("book\t" + b->GetAbbreviation() + "\t" + b->GetTitle()) << "\n";
  for (const auto& c : r.Commentaries) {
    out << Cp1252ToUtf8("commentary\t" + c->GetAbbreviation() + "\t" + c->GetTitle()) << "\n";
  }
}

void CmdProblems(const TModuleRegistry& r, std::ostream& out) {
  // Paths are the system's (UTF-8); reasons are Windows-1252.
  for (const auto& p : r.Problems()) out << p.file << "\t" << Cp1252ToUtf8(p.reason) << "\n";
}

// A damaged verse, comment or entry: its message goes to standard error and
// the command goes on with the rest, ending with status 2.
int ReportDamaged(const std::exception& e, std::ostream& out, std::ostream& err) {
  // Flushing standard output first keeps the lines already printed ahead of the message when both
  // streams share a terminal.
  out.flush();
  err << Cp1252ToUtf8(e.what()) << "\n";
  return 2;
}

// Returns 0, or 2 once any verse of the reference could not be read; a later good verse does not
// reset it.
int CmdRead(const TModuleRegistry& r, const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  NeedArgs(a, 3, "read BIBLE REFERENCE...");
  const TQMBibleModule& bible = NeedBible(r, a[1]);
  int status = 0;
  for (const TVerseRange& range : NeedReference(r, JoinWords(a, 2))) {
    // Range bounds are inclusive, and each index goes to GetVerseText and VerseName unchanged.
    for (int v = range.StartVerse; v <= range.EndVerse; ++v) {
      // The text first, so that a damaged verse never leaves half a line.
      std::string text;
      try {
        text = VerseToPlainUtf8(bible.GetVerseText(v, /*show_strongs=*/false, /*keep_footnotes=*/false));
      } catch (const EModuleError& e) {
        status = ReportDamaged(e, out, err);
        continue;
      }
      out << Cp1252ToUtf8(VerseName(bible, v)) << "\t" << text << "\n";
    }
  }
  return status;
}

// Returns nothing, so a finished search ends with status 0; damaged verses only add notices on
// standard error.
void CmdSearch(const TModuleRegistry& r, const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  NeedArgs(a, 2, "search BIBLE [--mode all|any|one|phrase] [--case] [--footnotes] [--range all|ot|nt] TERM...");
  const TQMBibleModule& bible = NeedBible(r, a[1]);
  int mode = kSearchAllWords;
  bool case_sensitive = false, footnotes = false;
  int first = 1, last = bible.VerseCount();
  std::vector<std::string> terms;
  bool options = true;
  // Options and terms may be mixed, and a later --mode or --range overrides an earlier one. After
  // "--" every word is a term, so a word such as "--case" can be searched for.
  for (size_t i = 2; i < a.size(); ++i) {
    const std::string& w = a[i];
    if (options && w == "--") {
      options = false;
    } else if (options && (w == "--mode" || w == "--range")) {
      if (i + 1 >= a.size()) throw CliError(w + " needs a value");
      const std::string v = a[++i];
      if (w == "--mode") {
        if (v == "all") mode = kSearchAllWords;
        else if (v == "any") mode = kSearchAnyWord;
        else if (v == "one") mode = kSearchOnlyOneWord;
        else if (v == "phrase") mode = kSearchExactPhrase;
        else throw CliError("unknown search mode " + v + " (all, any, one or phrase)");
      } else {
        // The comma expressions set both bounds: ot keeps the start at 1, and nt keeps the end at
        // the Bible's last verse.
        if (v == "all") first = 1, last = bible.VerseCount();
        else if (v == "ot") first = 1, last = kLastOldTestamentVerse;
        else if (v == "nt") first = kFirstNewTestamentVerse, last = bible.VerseCount();
        else throw CliError("unknown search range " + v + " (all, ot or nt)");
      }
    } else if (options && w == "--case") {
      case_sensitive = true;
    } else if (options && w == "--footnotes") {
      footnotes = true;
    } else if (options && w.size() > 2 && w.compare(0, 2, "--") == 0) {
      throw CliError("unknown option " + w);
    } else {
      // Words that reach here are terms, including a lone "-" and words with a single leading
      // dash.
      terms.push_back(w);
    }
  }
  std::string query = JoinWords(terms, 0);
  // A query of only blanks, or no terms at all, stops before any search.
  if (query.find_first_not_of(' ') == std::string::npos) throw CliError("You did not enter any search words.");
  TVerseList verses;
  TKeyArray keys;
  // If the core finds fault with the query, its message becomes the error and no search runs.
  const std::string problem = SearchQueryProblem(query, case_sensitive);
  if (!problem.empty()) throw CliError(problem);
  TSkippedVerseLog skipped;
  SearchBible(bible, query, mode, &verses, &keys, case_sensitive, footnotes, first, last);
  for (uint16_t v : verses) out << Cp1252ToUtf8(VerseName(bible, v)) << "\n";
  out << verses.size() << " verses\n";
  // Flushed so that the results come before the damaged-verse notices on a shared terminal.
  out.flush();
  for (const std::string& m : skipped.Messages()) err << "A damaged verse was skipped: " << m << "\n";
}

// "H430" / "g3056": language and number; false when it is not a Strong's
// number of the data file.
bool ParseStrongs(const std::string& s, bool* hebrew, int* n) {
  // Accepts a letter and one to five digits, with leading zeros allowed, so "h0430" gives Hebrew
  // 430. The output parameters may be written even when false is returned.
  if (s.size() < 2 || s.size() > 6) return false;
  const char c = AnsiUpperChar(s[0]);
  if (c != 'H' && c != 'G') return false;
  *hebrew = c == 'H';
  *n = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    *n = *n * 10 + (s[i] - '0');
  }
  // Zero, and numbers past the data file's count for that language, are rejected.
  return *n >= 1 && *n <= (*hebrew ? TQMStrongsDataModule::kHebrewCount : TQMStrongsDataModule::kGreekCount);
}

// Prints the original word in Unicode, then the transliteration with its second form in brackets
// when there is one. A heading, a blank line and the lexicon article follow.
void CmdStrongs(const TModuleRegistry& r, const std::vector<std::string>& a, std::ostream& out) {
  NeedArgs(a, 2, "strongs H430|G3056");
  bool hebrew = true;
  int n = 0;
  // Exactly one argument is allowed: "H 430" arrives as two words and is rejected, and the message
  // shows the words as given.
  if (a.size() != 2 || !ParseStrongs(a[1], &hebrew, &n)) {
    throw CliError("not a Strong's number: " + JoinWords(a, 1) + " (H1..H8674 or G1..G5624)");
  }
  const TQMStrongsDataModule& data = *r.StrongsData;
  const std::string word = hebrew ? data.GetHebrewWord(n) : data.GetGreekWord(n);
  const std::string translit = hebrew ? data.GetHebrewTranslit(n) : data.GetGreekTranslit(n);
  const std::string form2 = hebrew ? data.GetHebrewForm2(n) : data.GetGreekForm2(n);
  // Hebrew words are decoded as Windows-1255 and Greek ones by the Symbol font layout; the
  // transliteration is Windows-1252.
  out << (hebrew ? Cp1255HebrewToUtf8(word) : SymbolGreekToUtf8(word)) << "\n";
  out << Cp1252ToUtf8(form2.empty() ? translit : translit + " (" + form2 + ")") << "\n";
  out << "Strong's " << (hebrew ? "Hebrew" : "Greek") << " Definition #" << n << "\n";
  const TQMDictionaryModule* lexicon = hebrew ? r.HebrewLexicon : r.GreekLexicon;
  // Lexicon entries are indexed from zero, so Strong's number 430 reads entry 429. A missing
  // lexicon and an empty article both print the placeholder.
  const std::string article = lexicon != nullptr ? lexicon->GetEntryText(n - 1) : std::string();
  out << "\n";
  if (article.empty()) {
    out << "(no lexicon article)\n";
  } else {
    out << EntryToPlainUtf8(article, lexicon->Titles(), *r.ReferenceBible) << "\n";
  }
}

// Prints each commented verse of the reference as a heading, a blank line and the plain comment,
// with a blank line between comments. Returns 2 if any comment was damaged.
int CmdComment(const TModuleRegistry& r, const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
  NeedArgs(a, 3, "comment COMMENTARY REFERENCE...");
  const TQMCommentaryModule& commentary = NeedCommentary(r, a[1]);
  const TVerseRangeList ranges = NeedReference(r, JoinWords(a, 2));
  bool any = false;
  int status = 0;
  for (const TVerseRange& range : ranges) {
    for (int v = range.StartVerse; v <= range.EndVerse; ++v) {
      // Commentary entries are indexed from zero, while verse numbers in the ranges start at one.
      if (!commentary.HasComment(v - 1)) continue;
      std::string text;
      try {
        // Converted before anything is printed, so a damaged comment leaves no heading behind.
        text = EntryToPlainUtf8(commentary.GetComment(v - 1), commentary.CommentedVerses(), *r.ReferenceBible);
      } catch (const EModuleError& e) {
        status = ReportDamaged(e, out, err);
        continue;
      }
      if (any) out << "\n";
      any = true;
      // The heading is spelled with the reference Bible's book titles.
      out << Cp1252ToUtf8(VerseName(*r.ReferenceBible, v)) << "\n\n" << text << "\n";
    }
  }
  // When no verse had a comment and none failed, the commentary's text at the first verse of the
  // first range is printed as it is.
  if (!any && status == 0) out << Cp1252ToUtf8(commentary.GetComment(ranges.front().StartVerse - 1)) << "\n";
  return status;
}

// The title is matched as typed, after conversion to Windows-1252. A negative index from
// IndexOfTitle means no such entry.
void CmdEntry(const TModuleRegistry& r, const std::vector<std::string>& a, std::ostream& out) {
  NeedArgs(a, 3, "entry BOOK TITLE...");
  const TQMDictionaryModule& book = NeedBook(r, a[1]);
  const std::string title = JoinWords(a, 2);
  const int entry = book.IndexOfTitle(title);
  if (entry < 0) throw CliError("no entry titled \"" + title + "\" in " + book.GetAbbreviation());
  const std::string text = book.GetEntryText(entry);  // before any output: it may be damaged
  out << Cp1252ToUtf8(book.Titles()[static_cast<size_t>(entry)]) << "\n";
  // An entry with empty text prints only its title.
  if (!text.empty()) out << "\n" << EntryToPlainUtf8(text, book.Titles(), *r.ReferenceBible) << "\n";
}

}  // namespace

std::string CliUsage() {
  return "Usage: quillmere-cli [--home DIR] COMMAND [ARGUMENTS]\n"
         "\n"
         "Reads the modules of a Quillmere program folder: DIR, else the folder named\n"
         "by the environment variable QUILLMERE_HOME, else the installed library\n"
         "(../share/quillmere/library beside this program) together with your own\n"
         "modules in $XDG_DATA_HOME/quillmere (default ~/.local/share/quillmere).\n"
         "\n"
         "Commands:\n"
         "  modules                   one line per module: kind (bible, book,\n"
         "                            commentary), abbreviation, title; tab-separated\n"
         "  problems                  module files skipped at start-up, and why (also\n"
         "                            when start-up stops at a missing or damaged file)\n"
         "  read BIBLE REFERENCE...   the verses of a reference, one per line:\n"
         "                            book chapter:verse, a tab, the text\n"
         "                            e.g. read KJV \"John 3:16-18; 4:2\"\n"
         "  search BIBLE [OPTIONS] TERM...\n"
         "                            the matching verses, then a line \"N verses\"\n"
         "      --mode all|any|one|phrase   all of the words (default), any of them,\n"
         "                                  only one of them, or the exact phrase\n"
         "      --case                      match capitals in terms that have them\n"
         "      --footnotes                 count words inside footnotes too\n"
         "      --range all|ot|nt           whole Bible (default), Old or New Testament\n"
         "      --                          the words after it are terms\n"
         "    Terms: words; word*, *word and *word* wildcards; H430 or G3056 for a\n"
         "    Strong's number (Bibles with Strong's numbers)\n"
         "  strongs H430|G3056        the word, transliteration and second form of a\n"
         "                            Strong's number, then its lexicon article\n"
         "  comment COMMENTARY REFERENCE...\n"
         "                            the comments on the verses of a reference\n"
         "  entry BOOK TITLE...       the entry of a book with that title\n"
         "  --help                    this text\n"
         "\n"
         "Modules are named by abbreviation (see \"modules\"), matched ignoring case.\n"
         "References are read with the book names of the KJV module. Output is UTF-8.\n"
         "\n"
         "Exit status: 0 on success; 2 on any error, with a message on standard error\n"
         "(an unknown or skipped module, \"Unrecognized reference.\", a damaged verse,\n"
         "comment or entry, a program folder that lacks pmap.dat, stgdat.qm4 or the KJV\n"
         "module). read and comment show the undamaged verses; search skips a damaged\n"
         "verse with a notice on standard error.\n";
}

// Options are read only before the command word. The first word not starting with "-" is the
// command, and everything after it belongs to the command.
int RunCli(const std::vector<std::string>& raw_args, std::ostream& out, std::ostream& err, const char* env_home,
           const std::string& exe_folder) {
  // Arguments arrive as UTF-8; the modules speak Windows-1252.
  std::vector<std::string> args;
  for (const auto& a : raw_args) args.push_back(Utf8ToCp1252(a));

  std::optional<std::string> home;
  size_t i = 0;
  try {
    for (; i < args.size() && args[i].compare(0, 1, "-") == 0; ++i) {
      if (args[i] == "--help" || args[i] == "-h") {
        out << CliUsage();
        return 0;
      }
      if (args[i] == "--home") {
        if (i + 1 >= args.size()) throw CliError("--home needs a folder");
        // The folder is taken from raw_args, not args, so a path keeps its UTF-8 bytes for the
        // file system; the same holds for "--home=".
        home = raw_args[++i];
      } else if (args[i].compare(0, 7, "--home=") == 0) {
        home = raw_args[i].substr(7);
      } else {
        throw CliError("unknown option " + args[i]);
      }
    }
    // Options with no command print the usage on standard error and fail, unlike --help, which
    // prints on standard output and succeeds.
    if (i >= args.size()) {
      err << CliUsage();
      return 2;
    }
    const std::vector<std::string> cmd(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    const std::string& name = cmd[0];
    // The command name is checked before any module is loaded, so a mistyped command fails without
    // reading the program folder.
    static const char* const kCommands[] = {"modules", "problems", "read", "search", "strongs", "comment", "entry"};
    bool known = false;
    for (const char* c : kCommands) known = known || name == c;
    if (!known) throw CliError("unknown command " + name + " (see quillmere-cli --help)");

    // Each command opens the kinds of module it reads (Bibles always).
    unsigned kinds = TModuleRegistry::kAllKinds;
    // kinds 0 still loads the Bibles. strongs and entry add the book kind, whose type the lexicons
    // share, and comment adds commentaries.
    if (name == "read" || name == "search") kinds = 0;
    else if (name == "strongs" || name == "entry") kinds = TModuleRegistry::kBooks;
    else if (name == "comment") kinds = TModuleRegistry::kCommentaries;
    TModuleRegistry registry;
    StderrSink sink(err);
    if (!registry.Load(ResolveProgramFolders(home, env_home, exe_folder), sink, kinds)) {
      // What was found wrong so far still helps to repair the folder.
      if (name == "problems") CmdProblems(registry, out);
      return 2;
    }

    // Only read and comment pass a status back; the other commands return 0 or throw.
    int status = 0;
    if (name == "modules") CmdModules(registry, out);
    else if (name == "problems") CmdProblems(registry, out);
    else if (name == "read") status = CmdRead(registry, cmd, out, err);
    else if (name == "search") CmdSearch(registry, cmd, out, err);
    else if (name == "strongs") CmdStrongs(registry, cmd, out);
    else if (name == "comment") status = CmdComment(registry, cmd, out, err);
    else CmdEntry(registry, cmd, out);
    out.flush();
    return status;
  } catch (const std::exception& e) {
    // The program's and the core's messages are Windows-1252, file names in
    // them too; only the file system's own errors carry UTF-8 paths.
    const bool system = dynamic_cast<const std::filesystem::filesystem_error*>(&e) != nullptr;
    err << (system ? std::string(e.what()) : Cp1252ToUtf8(e.what())) << "\n";
    return 2;
  }
}

}  // namespace qm
