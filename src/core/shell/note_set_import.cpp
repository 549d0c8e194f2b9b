#include "core/shell/note_set_import.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/modules/bible_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/modules/module_error.h"
#include "core/refs/reference_scanner.h"
#include "core/refs/verse_sets.h"
#include "core/shell/string_list.h"
#include "core/util/safe_file.h"
#include "core/util/stored_text.h"
#include "core/util/zlib_codec.h"
#include "core/util/ansi.h"

namespace qm {

namespace fs = std::filesystem;

namespace {

// Working bytes of the line conversion. A "#" becomes kMarker while the
// line is scanned; a marker that starts no reference becomes kNoReference
// so the scan moves past it; both turn back into "#" at the end.
constexpr char kNoReference = '\x01';
constexpr char kMarker = '\x02';

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool OneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

std::string_view TrimBlanksAndControls(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlankOrControl(s[b])) ++b;
  while (e > b && IsBlankOrControl(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Lines separated by CR LF (a lone CR or LF also ends a line).
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

std::string Counter(int n, int of) { return std::to_string(n) + " / " + std::to_string(of); }

// The file name part of a path, and the path without its last extension.
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutLastExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

bool SameAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// base + extension as a regular file: the exact name first, else a file in
// the same folder whose name differs only in the letter case of the
// extension (note sets come from a system that ignored letter case, and the
// file dialog's filter shows "*.NMI"). Empty when there is none.
std::string FindNoteSetFile(const std::string& base, const std::string& extension) {
  std::error_code ec;
  const std::string exact = base + extension;
  if (fs::is_regular_file(exact, ec)) return exact;
  const size_t slash = base.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : base.substr(0, slash));
  const std::string stem = slash == std::string::npos ? base : base.substr(slash + 1);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != stem.size() + extension.size() || name.compare(0, stem.size(), stem) != 0) continue;
    if (!SameAsciiIgnoringCase(std::string_view(name).substr(stem.size()), extension)) continue;
    std::error_code ec2;
    if (it->is_regular_file(ec2)) return it->path().string();
  }
  return {};
}

// Replaces the marker at m and the reference after it by a verse-link list.
// Returns the position after the replacement, or npos when no reference
// starts there (the line is unchanged).
size_t LinkReferenceAt(std::string& line, size_t m, const TQMBibleModule& bible) {
  // The reference is read up to the next "#": two markers never share a span.
  size_t end = line.find_first_of(std::string_view("\x01\x02", 2), m + 1);
  if (end == std::string::npos) end = line.size();
  TVerseRangeList ranges;
  const size_t len = ScanReference(std::string_view(line.data() + m + 1, end - (m + 1)), bible, &ranges);
  const std::string list = len > 0 ? VerseRangesToText(ranges) : std::string();
  if (list.empty()) return std::string::npos;

  std::string link;
  link.reserve(list.size() + 2);
  link += kVerseLinksCode;
  link += list;
  link += kCodeTerminator;
  line.replace(m, 1 + len, link);
  return m + link.size();
}

// Where the coded run that a cut at n would split starts, or n when the cut
// splits none (a run without its terminator is split by any cut after its
// code).
class RunAround : public TStoredTextVisitor {
 public:
  RunAround(std::string_view text, size_t n) : text_(text), n_(n), start_(n) {}
  size_t Start() const { return start_; }

  void Text(std::string_view) override {}
  void Run(const TStoredRun& run) override { Check(run); }
  bool FontStart(const TStoredRun& run) override {
    Check(run);
    return false;
  }

 private:
  void Check(const TStoredRun& run) {
    const size_t start = static_cast<size_t>(run.Raw.data() - text_.data());
    if (start < n_ && (n_ < start + run.Raw.size() || !run.Closed)) start_ = std::min(start_, start);
  }

  std::string_view text_;
  size_t n_, start_;
};

// Where a shortened note may end: at or before n, before a blank or line
// break when one lies within the last 200 characters, and never inside a
// coded run (the verse-link lists) or an HTML tag.
size_t SafeCut(const std::string& text, size_t n) {
  n = std::min(n, text.size());
  const size_t floor = n > 200 ? n - 200 : 0;
  for (size_t i = n; i > floor; --i) {
    if (OneOf(text[i - 1], " \t\r\n")) {
      n = i - 1;
      break;
    }
  }
  for (bool moved = true; moved && n > 0;) {
    moved = false;
    RunAround around(text, n);
    ScanStoredText(text, &around);
    if (around.Start() < n) {
      n = around.Start();
      moved = true;
      continue;
    }
    const size_t tag = text.rfind('<', n - 1);
    if (tag != std::string::npos) {
      const size_t close = text.find('>', tag);
      if (close == std::string::npos || close >= n) {
        n = tag;
        moved = true;
      }
    }
  }
  // A CR LF pair is not split.
  if (n > 0 && n < text.size() && text[n - 1] == '\r' && text[n] == '\n') --n;
  return n;
}

void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

// ---- Messages -------------------------------------------------------------

std::string ImportReadErrorMessage(const std::string& file, const std::string& reason) {
  return "Unable to import: cannot read " + PathForMessage(file) + ".\n" + reason;
}

std::string ImportWriteErrorMessage(const std::string& reason) {
  return "Unable to write the imported commentary.\n" + reason;
}

std::string ImportBadAbbreviationMessage(const std::string& abbreviation) {
  return abbreviation + " cannot be used as a file name. Please try a different abbreviation.";
}

std::string ImportSuccessMessage(const std::string& program_folder) {
  return "Conversion successful. The imported Note Set has been placed in \n" + PathForMessage(program_folder) +
         "User/" + "\n" +
         "as a user-created commentary." + "\n" + "\n" +
         "THIS MODULE IS NOW AVAILABLE IN QUILLMERE 4." + "\n" +
         "YOU CAN ACCESS OR EDIT THE NEW MODULE AT ONCE, WITHOUT RESTARTING QUILLMERE 4.";
}

std::string ShortenedNoteNotice(size_t kept, size_t total, const std::string& note_set_name) {
  std::string where = note_set_name.empty() ? "the original note set" : "the note set \"" + note_set_name + "\"";
  return "[Note shortened on import: it was too long to store as one comment. The first " + std::to_string(kept) +
         " of its " + std::to_string(total) + " characters are shown above; the complete note is still in " +
         where + ".]";
}

// ---- Opening and naming ---------------------------------------------------

std::string NoteSetStartFolder(const std::vector<std::string>& candidates, const std::string& home) {
  for (const std::string& c : candidates) {
    std::error_code ec;
    if (!c.empty() && fs::is_directory(c, ec)) return c;
  }
  return home;
}

const std::vector<std::string>& DefaultNoteSetFolders() {
  static const std::vector<std::string> folders = {
      "C:\\Program Files\\Quillmere95", "C:\\Program Files\\Quillmere97", "C:\\Program Files\\Quillmere"};
  return folders;
}

bool OpenNoteSet(const std::string& chosen_file, TNoteSetFiles* files, TImportFeedback& feedback) {
  files->base = WithoutLastExtension(chosen_file);
  files->name = std::string(TrimBlanksAndControls(FileNamePart(files->base)));
  files->index.Close();
  files->data.Close();

  const std::string index_path = FindNoteSetFile(files->base, ".nmi");
  const std::string data_path = FindNoteSetFile(files->base, ".nmd");
  if (index_path.empty() || data_path.empty()) {
    feedback.ShowError(kImportMissingFilesMessage);
    return false;
  }
  if (!files->index.Open(index_path)) {
    feedback.ShowError(ImportReadErrorMessage(index_path, files->index.error()));
    return false;
  }
  if (!files->data.Open(data_path)) {
    feedback.ShowError(ImportReadErrorMessage(data_path, files->data.error()));
    files->index.Close();
    return false;
  }
  if (files->index.size() != kNoteSetIndexSize) {
    feedback.ShowError(kImportIndexSizeMessage);
    files->index.Close();
    files->data.Close();
    return false;
  }
  return true;
}

TImportNames ProposeImportNames(const std::string& name, const TSortedStringList* module_names) {
  const std::string trimmed(TrimBlanksAndControls(name));
  auto in_use = [&](const std::string& s) { return module_names != nullptr && module_names->Contains(s); };

  TImportNames names;
  names.old_name_label = kImportOldNamePrefix + trimmed;

  std::string title = trimmed.substr(0, std::min<size_t>(trimmed.size(), 45));
  while (!title.empty() && IsBlankOrControl(title.back())) title.pop_back();
  names.title = in_use(title) ? std::string() : title;

  std::string abbrev;
  if (!trimmed.empty()) abbrev += trimmed[0];
  for (size_t i = 1; i < trimmed.size() && abbrev.size() < 7; ++i) {
    if (IsBlank(trimmed[i - 1]) && !IsBlankOrControl(trimmed[i])) abbrev += trimmed[i];
  }
  names.abbreviation = in_use(abbrev) ? std::string() : abbrev;
  return names;
}

// ---- Loading --------------------------------------------------------------

TImportResult LoadNoteSet(const TNoteSetFiles& files, TNoteSet* notes, TImportFeedback& feedback) {
  *notes = TNoteSet();
  feedback.BeginPass(kPassLoadingIndex, 0);
  const uint64_t data_size = files.data.size();
  std::vector<uint64_t> offsets(kNoteSetVerses + 1);
  try {
    uint64_t previous = 0;
    for (int k = 0; k < kNoteSetVerses; ++k) {
      const auto value = static_cast<int32_t>(files.index.U32(4ull * static_cast<uint64_t>(k)));
      // Every note must lie inside the data file, in verse order.
      if (value < 0 || static_cast<uint64_t>(value) > data_size || static_cast<uint64_t>(value) < previous) {
        feedback.ShowError(kImportDataCorruptMessage);
        return TImportResult::kFailed;
      }
      offsets[static_cast<size_t>(k)] = previous = static_cast<uint64_t>(value);
    }
  } catch (const FileRangeError&) {  // an index that is not the size OpenNoteSet checked
    feedback.ShowError(kImportIndexSizeMessage);
    return TImportResult::kFailed;
  }
  offsets[kNoteSetVerses] = data_size;
  if (feedback.AbortRequested()) return TImportResult::kAborted;

  feedback.BeginPass(kPassLoadingEntries, kNoteSetVerses);
  for (int g = 1; g <= kNoteSetVerses; ++g) {
    const uint64_t from = offsets[static_cast<size_t>(g - 1)];
    const uint64_t to = offsets[static_cast<size_t>(g)];
    const std::string_view note = TrimBlanksAndControls(files.data.Slice(from, to - from));
    if (!note.empty()) {
      notes->lines[static_cast<size_t>(g - 1)] = SplitLines(note);
      ++notes->count;
      feedback.Progress(g, Counter(g, kNoteSetVerses));
    }
    if (feedback.AbortRequested()) return TImportResult::kAborted;
  }
  return TImportResult::kImported;
}

// ---- Converting -----------------------------------------------------------

std::string ConvertNoteLine(std::string_view raw, const TQMBibleModule& bible) {
  // Control bytes are display codes in stored text; old notes are plain
  // text, so any found there are dropped (tabs stay).
  std::string line;
  line.reserve(raw.size() + 8);
  for (char c : raw) {
    if (static_cast<unsigned char>(c) >= ' ' || c == '\t') line += c;
  }
  if (std::all_of(line.begin(), line.end(), IsBlankOrControl)) return "<p>";
  const bool indented = IsBlank(line[0]);

  std::replace(line.begin(), line.end(), '#', kMarker);
  size_t from = 0;
  for (;;) {
    const size_t m = line.find(kMarker, from);
    if (m == std::string::npos || m + 1 >= line.size()) break;
    const size_t next = LinkReferenceAt(line, m, bible);
    if (next == std::string::npos) {
      line[m] = kNoReference;
      from = m + 1;
    } else {
      from = next;
    }
  }
  std::replace(line.begin(), line.end(), kNoReference, '#');
  std::replace(line.begin(), line.end(), kMarker, '#');
  return indented ? "<p>" + line : line;
}

std::string ConvertNoteLines(const std::vector<std::string>& lines, const TQMBibleModule& bible) {
  std::string text;
  for (const std::string& l : lines) {
    text += ConvertNoteLine(l, bible);
    text += "\r\n";
  }
  return text;
}

std::string FitNoteToRecord(const std::string& text, const std::string& note_set_name, bool* shortened,
                            size_t record_limit) {
  *shortened = false;
  if (Deflate(text).size() <= record_limit) return text;
  *shortened = true;
  auto compose = [&](size_t n) {
    return text.substr(0, n) + "\r\n<p>" + ShortenedNoteNotice(n, text.size(), note_set_name) + "\r\n";
  };
  auto fits = [&](size_t n) { return Deflate(compose(n)).size() <= record_limit; };

  // The longest prefix that fits: compressed size grows with the prefix
  // (not strictly, so the result is checked again after moving the cut).
  size_t lo = 0, hi = text.size();
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid;
  }
  size_t cut = SafeCut(text, lo);
  while (cut > 0 && !fits(cut)) cut = SafeCut(text, cut - std::max<size_t>(1, cut / 64));
  return compose(cut);
}

TImportResult ConvertNoteSet(const TNoteSet& notes, const std::string& title, const std::string& abbreviation,
                             const TImportEnvironment& env, TImportFeedback& feedback,
                             const std::string& note_set_name, TConvertReport* report) {
  if (env.reference_bible == nullptr) throw std::invalid_argument("ConvertNoteSet needs the reference Bible");
  const TQMBibleModule& bible = *env.reference_bible;
  TConvertReport local_report;
  TConvertReport& rep = report != nullptr ? *report : local_report;
  rep = TConvertReport();

  // Pass 1: the stored form of every note.
  feedback.BeginPass(kPassFormatting, notes.count + 1);
  std::vector<std::string> converted(kNoteSetVerses);
  int counter = 0;
  const size_t slots = std::min<size_t>(notes.lines.size(), kNoteSetVerses);
  for (size_t k = 0; k < slots; ++k) {
    if (notes.lines[k].empty()) continue;
    ++counter;
    converted[k] = ConvertNoteLines(notes.lines[k], bible);
    feedback.Progress(counter, Counter(counter, notes.count));
    if (feedback.AbortRequested()) return TImportResult::kAborted;
  }

  // The User folder and the names of the new files.
  const std::string folder = env.program_folder + "User";
  try {
    CreateFolders(folder);
  } catch (const FileWriteError&) {
    feedback.ShowError(kImportUserFolderMessage);
    return TImportResult::kFailed;
  }
  const std::string target = UserModulePath(folder, abbreviation, ".qmc");
  const std::string temp = UserModulePath(folder, abbreviation, ".tmp");
  if (target.empty()) {
    feedback.ShowError(ImportBadAbbreviationMessage(abbreviation));
    return TImportResult::kFailed;
  }
  if (PathExists(target)) {
    feedback.ShowError(kImportTargetExistsMessage);
    return TImportResult::kFailed;
  }

  CommentaryModuleBuilder builder(CommentaryModuleInfo{title, abbreviation, "USER"}, &bible);
  try {
    // The ".tmp" file exists from here on; it gets its real content at the
    // end and is then renamed.
    WriteFileDurably(temp, builder.Build());
  } catch (const FileWriteError& e) {
    feedback.ShowError(ImportWriteErrorMessage(e.what()));
    return TImportResult::kFailed;
  }

  try {
    // Pass 2: compress every note into its record.
    feedback.BeginPass(kPassWritingEntries, kNoteSetVerses);
    for (int i = 1; i <= kNoteSetVerses; ++i) {
      const std::string& text = converted[static_cast<size_t>(i - 1)];
      if (!text.empty()) {
        feedback.Progress(i, Counter(i, kNoteSetVerses));
        bool shortened = false;
        builder.SetComment(i - 1, FitNoteToRecord(text, note_set_name, &shortened));
        if (shortened) rep.shortened_verses.push_back(i);
        ++rep.notes_written;
      }
      if (feedback.AbortRequested()) return TImportResult::kAborted;  // the ".tmp" file stays
    }

    // Pass 3: the whole file, then the rename.
    feedback.BeginPass(kPassWritingData, 0);
    const std::string content = builder.Build();
    WriteFileDurably(temp, content);
    if (PathExists(target)) {  // made by someone else meanwhile: never overwritten
      RemoveQuietly(temp);
      feedback.ShowError(kImportTargetExistsMessage);
      return TImportResult::kFailed;
    }
    ReplaceFile(temp, target, "");
    rep.module_path = target;
  } catch (const FileWriteError& e) {
    RemoveQuietly(temp);
    feedback.ShowError(ImportWriteErrorMessage(e.what()));
    return TImportResult::kFailed;
  } catch (const EModuleError& e) {  // a note or the whole file beyond the format
    RemoveQuietly(temp);
    feedback.ShowError(ImportWriteErrorMessage(e.what()));
    return TImportResult::kFailed;
  }
  return TImportResult::kImported;
}

// ---- The whole import -----------------------------------------------------

TImportResult ImportNoteSet(const std::string& chosen_file, const TImportEnvironment& env,
                            TNoteSetImportHost& host, TConvertReport* report) {
  TNoteSetFiles files;
  if (!OpenNoteSet(chosen_file, &files, host)) return TImportResult::kFailed;

  TImportNames chosen;
  if (!host.AskNames(ProposeImportNames(files.name, env.module_names), &chosen)) return TImportResult::kCancelled;

  // The progress window is up and the command disabled until the end,
  // whatever ends the import.
  struct Running {
    explicit Running(TNoteSetImportHost& h) : host(h) { host.SetImportRunning(true); }
    ~Running() { host.SetImportRunning(false); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    TNoteSetImportHost& host;
  } running(host);

  TNoteSet notes;
  const TImportResult loaded = LoadNoteSet(files, &notes, host);
  if (loaded != TImportResult::kImported) return loaded;
  files.index.Close();
  files.data.Close();
  return ConvertNoteSet(notes, chosen.title, chosen.abbreviation, env, host, files.name, report);
}

}  // namespace qm
