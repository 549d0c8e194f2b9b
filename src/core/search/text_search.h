// Find First / Find Next of a literal text in the book or commentary shown in
// its pane: a plain substring scan over the module's units in order.
//
// Units: a book's entries 0..EntryCount-1; a commentary's verse positions
// 0..31101 that have a comment. Each unit's text is the stored text without
// its display codes (StripDisplayCodes). Without "Case Sensitive" the search
// text and the unit text are lower-cased in the letters A..Z only; other
// letters must match exactly.
//
// TResourceTextSearch runs the whole command: the dialog comes back after
// every search until Cancel; Find Next first looks further in the shown text
// (after the selection), then scans from the unit after the pane's current
// one; when nothing is left it offers to start again from the beginning.
// The dialog, the pane, the status bar and the message boxes are reached
// through TTextSearchHost.
//
// The scan shares its units among a few threads (runs of units handed out
// in order), and the caller's thread takes the results run by run in unit
// order: the host is called on the caller's thread only, its SetStatus once
// for every scanned unit up to the one found, in order (a host may paint
// less often), and the unit found is the first from the start whatever the
// number of threads. An error reading a unit's place in the file surfaces
// on the caller's thread when the scan reaches that unit, as it would
// without threads.
//
// The resource and the host must outlive the search object. A damaged unit
// (its record does not decode) is skipped, never ends the search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/util/zlib_codec.h"

namespace qm {

inline constexpr const char* kNoSearchWordsMessage =
    "You did not enter any search words.\nIf you are having difficulty performing a search,\n"
    "please click help for search instructions.";
inline constexpr const char* kBookTextNotFoundMessage =
    "Search text not found in this dictionary.\nIf you are having difficulty performing a search,\n"
    "please click help for search instructions.";
inline constexpr const char* kCommentaryTextNotFoundMessage =
    "Search text not found in this commentary.\nIf you are having difficulty performing a search,\n"
    "please click help for search instructions.";
inline constexpr const char* kSearchAgainQuestion =
    "Search text not found.\nWould you like to search again from the beginning?";
inline constexpr const char* kResourceSearchHelpTopic = "Zuvirudo290";

enum class TFindMode { kFirst, kNext };

// The button that closed the search dialog.
enum class TFindButton { kCancel, kFindFirst, kFindNext };

// What the dialog held when it closed.
struct TFindRequest {
  TFindButton button = TFindButton::kCancel;
  std::string text;  // as typed (Windows-1252), not trimmed
  bool case_sensitive = false;
};

// The scanned module: a book or a commentary. It remembers which bytes each
// scanned unit's stored text holds, so that later scans pass over units that
// cannot match without inflating them again.
// REQUIRES: the module does not change while this object is in use.
class TSearchableResource {
 public:
  explicit TSearchableResource(const TQMDictionaryModule& book) : book_(&book) {}
  explicit TSearchableResource(const TQMCommentaryModule& commentary) : commentary_(&commentary) {}

  bool IsCommentary() const { return commentary_ != nullptr; }
  std::string Title() const;
  // Units are 0..UnitLimit()-1; a commentary's always 31102.
  int UnitLimit() const;
  bool HasUnit(int unit) const;
  // The unit's stored text without display codes; empty when the unit has no
  // text or its record is damaged.
  std::string SearchText(int unit) const;

  // Reads the stored texts of units first..end-1 in one go where the module
  // allows, before a scan takes them one by one. Never throws.
  void ReadAhead(int first, int end) const;

  // Makes room for what scans learn about each unit. Call on the scanning
  // thread before UnitContains runs on any thread.
  void PrepareScan() const;
  // True when the unit's text (as SearchText gives it, lower-cased in A..Z
  // unless case_sensitive) contains needle (prepared with PrepareSearchText).
  // A unit an earlier call found lacking one of needle's letters is passed
  // over without inflating; otherwise inflater inflates its stored text.
  // REQUIRES: PrepareScan was called; HasUnit(unit). Calls for different
  // units may run on different threads at once, each with its own inflater.
  bool UnitContains(int unit, std::string_view needle, bool case_sensitive, RecordInflater* inflater) const;

  // "Searching %d/%d..." before unit (1-based in the text).
  std::string ProgressText(int unit) const;
  // The same into *out, reusing its storage.
  void ProgressText(int unit, std::string* out) const;
  const char* NotFoundMessage() const;

 private:
  // The unit's compressed text as stored; empty when the unit has none.
  // Throws EDamagedRecord when its record lies outside the file.
  std::string_view StoredRecord(int unit) const;

  const TQMDictionaryModule* book_ = nullptr;
  const TQMCommentaryModule* commentary_ = nullptr;
  // Per unit, 0 until a scan reached it, then kMaskKnown and one bit per
  // class of bytes its stored text may hold (letters A..Z counted as a..z):
  // those of the text once inflated, until then those its compressed
  // header allows (taking every byte from '{' on as possible).
  static constexpr uint64_t kMaskKnown = uint64_t{1} << 63;
  mutable std::vector<uint64_t> byte_masks_;
};

class TTextSearchHost {
 public:
  virtual ~TTextSearchHost() = default;

  // Shows the search dialog modally with this caption; the dialog keeps its
  // text and check box between showings.
  virtual TFindRequest ShowFindDialog(const std::string& caption) = 0;
  // Lets pending window messages run once.
  virtual void ProcessMessages() {}
  // An information box with OK and Help (the resource search's help topic).
  virtual void ShowInformation(const std::string& text) = 0;
  // An information box with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The status bar's text, painted at once ("" clears).
  virtual void SetStatus(const std::string& text) = 0;

  // The pane: its current entry number or commentary verse position; finding
  // text after the caret in the shown text (selecting it and scrolling it
  // into view, true when found); showing a unit.
  virtual int CurrentPlace() = 0;
  virtual bool FindInShownText(const std::string& text, bool case_sensitive) = 0;
  virtual void ShowUnit(int unit) = 0;
};

// The search text as compared: lower-cased in A..Z unless case-sensitive.
std::string PrepareSearchText(std::string_view text, bool case_sensitive);

// True when text holds nothing but blanks (bytes up to the space).
bool IsBlankSearchText(std::string_view text);

class TResourceTextSearch {
 public:
  TResourceTextSearch(const TSearchableResource& resource, TTextSearchHost& host);
  TResourceTextSearch(const TResourceTextSearch&) = delete;
  TResourceTextSearch& operator=(const TResourceTextSearch&) = delete;

  // The command: caption "Search " + title, the dialog shown until Cancel.
  void Run();

  // One search with a typed text (steps after the dialog closed with a Find
  // button): true when a match was shown. An empty text is reported.
  bool Find(TFindMode mode, std::string_view typed, bool case_sensitive);

  // The scan alone: the first unit from start on whose text contains needle
  // (prepared with PrepareSearchText), -1 when none. Reports progress.
  int Scan(int start, std::string_view needle, bool case_sensitive);

  // The number of threads a scan uses, at least 1 (one: all on the
  // caller's thread). By default the machine's cores, at most kMaxScanThreads.
  static constexpr int kMaxScanThreads = 4;
  void SetScanThreads(int threads);

 private:
  const TSearchableResource& resource_;
  TTextSearchHost& host_;
  int scan_threads_;
};

}  // namespace qm
