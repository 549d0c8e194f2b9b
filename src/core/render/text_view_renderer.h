// TTextViewRenderer: the document builder behind the Bible text frame
// (Bible pane and verse list pane). It turns a verse list into one HTML
// fragment: labels, the two-version, column, paragraph and show-references
// layouts, verse-text markup, search-word highlighting, Strong's links,
// footnotes, commentary / book / edit links, paging, "Next Chapter". It
// records where each verse's HTML starts (VersePositions) so the frame can
// select a label and find the verse under the caret.
//
// The renderer knows nothing of the display: the frame hands the view
// record's MainFont, MainSize, BackgroundColor and TextColor to its display
// as defaults, shows "Loading..." while the document is built, and loads
// Document() after RenderVerses returns. All text is Windows-1252; Strong's
// words stay in their font encodings inside <font face=...> (see
// legacy_fonts.h).
//
// Ownership: modules, module arrays, the Strong's data and the paragraph map
// are not owned and must outlive the renderer (the shell keeps them for the
// whole run). The settings object is read at every render for
// KeyHiLightColor, HebrewFontName, GreekFontName and VerseListPageSize; the
// display settings come from the View copy, which the owner refreshes
// before each redraw. Not copyable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/modules/strongs_module.h"
#include "core/refs/verse_sets.h"
#include "core/shell/settings.h"

namespace qm {

// Where a verse's HTML begins in the last document that contained it, and
// how many characters its label occupies on screen.
struct TVersePosition {
  int32_t SourcePos = 0;
  int32_t LabelLength = 0;
};

class TTextViewRenderer {
 public:
  explicit TTextViewRenderer(const TSettings& settings);
  TTextViewRenderer(const TTextViewRenderer&) = delete;
  TTextViewRenderer& operator=(const TTextViewRenderer&) = delete;

  // Sets the primary Bible (may be null: renders then do nothing) and grows
  // VersePositions to its VerseCount + 1 elements.
  void SetBible(const TQMBibleModule* module);
  // Sets or clears the compare Bible; a module grows VersePositions alike.
  // Every verse shows in both translations when a compare Bible other than
  // the primary one is set and paragraph mode is off.
  void SetCompareBible(const TQMBibleModule* module);
  const TQMBibleModule* Bible() const { return bible_; }
  const TQMBibleModule* CompareBible() const { return compare_; }

  // Builds the document for verses (0xFFFF entries are gap lines) and
  // returns the number of verses rendered on the shown page. Keys are
  // matched as given against the text, or against its lower-case form when
  // case_sensitive is false; a key starting with byte 0x02 / 0x03 is a
  // Strong's number in display form. show_references makes every label a
  // link to its verse (verse list). Remembers verses, keys and flags for
  // RenderPage. Without a primary Bible it returns 0 and Document() keeps
  // the previous document.
  int RenderVerses(const TVerseList& verses, const TKeyArray& keys, bool case_sensitive, bool show_references);

  // A "pn:" link: shows the page starting at list position first_shown with
  // the remembered list, keys and flags.
  int RenderPage(int first_shown);

  // Paging of the verse list: entries per page (VerseListPageSize, 100
  // when unset), the number of pages of the remembered list (at least 1) and
  // the 1-based page of the last render. A paged render with more than one
  // page puts a navigation line before and after the verses: the shown
  // positions, "First", "Previous", "Next" and "Last" links, and a page
  // choice (first, last and nearby pages as "pn:" links).
  int PageSize() const;
  int PageCount() const;
  int PageNumber() const;

  const std::string& Document() const { return document_; }
  const TVerseList& Verses() const { return verses_; }
  const TKeyArray& Keys() const { return keys_; }
  bool CaseSensitive() const { return case_sensitive_; }
  bool ShowReferences() const { return show_references_; }

  // The anchor name of a verse ("#" + verse index), as the document uses it.
  static std::string VerseAnchor(int verse_index);

  // The verse a right click at display position `caret` belongs to, for
  // the last rendered page: the last shown verse whose start lies at or
  // before the caret (the first shown one when the caret precedes them
  // all); a gap line belongs to the verse before it; below the last verse
  // the last verse. source_to_display converts a SourcePos into a display
  // position. -1 when the list is empty or holds only gaps.
  int VerseAtCaret(int caret, const std::function<int(int32_t)>& source_to_display) const;

  // ---- Set by the owner.
  TPropertiesBibleView View;
  const TQMStrongsDataModule* StrongsData = nullptr;
  const TQMCommentaryModuleArray* Commentaries = nullptr;  // commentary links ("lc:")
  const TQMDictionaryModuleArray* Books = nullptr;         // book links ("ld:")
  const std::vector<TQMCommentaryModule*>* EditableCommentaries = nullptr;  // "ec:"
  std::string_view ParagraphMap;  // byte v - 1 non-zero: a paragraph starts at verse v
  bool ShowNextChapterLink = false;  // Bible pane
  bool Paged = false;                // verse list pane

  // The shown page: list positions, 0-based. Paged renders read FirstShown
  // (clamped into the list) and set LastShown; unpaged renders set both.
  int32_t FirstShown = 0;
  int32_t LastShown = -1;

  // Indexed by verse index; never cleared, each render overwrites the
  // entries of the verses it shows. Grows to cover any index rendered.
  std::vector<TVersePosition> VersePositions;

 private:
  struct Pass;
  std::string NavigationLine() const;
  void RenderEntry(int v, Pass& pass);
  std::string TextPass(const TQMBibleModule& m, int v, Pass& pass);
  void Highlight(std::string* text, bool strongs) const;
  void StrongsLinks(std::string* text, const std::string& link_color) const;
  void AppendVerseLinks(int v, Pass& pass) const;

  const TSettings& settings_;
  const TQMBibleModule* bible_ = nullptr;
  const TQMBibleModule* compare_ = nullptr;
  TVerseList verses_;
  TKeyArray keys_;
  bool case_sensitive_ = false;
  bool show_references_ = false;
  std::string document_;
};

// A verse's text for display, never throwing: a damaged record gives
// "[Non-fatal internal error: " + the error's message + "]" in its place.
std::string SafeVerseText(const TQMBibleModule& m, int index, bool show_strongs, bool keep_footnotes);

}  // namespace qm
