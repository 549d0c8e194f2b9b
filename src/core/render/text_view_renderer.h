// TTextViewRenderer: the document builder behind the Bible text frame
// (Bible pane and verse list pane). It turns a render request (verses, the
// versions to show, sources, options) into one HTML fragment: labels, the
// parallel, column, paragraph and show-references layouts, verse-text
// markup, search-word highlighting, Strong's links, footnotes, commentary /
// book / edit links, paging, "Next Chapter". The result carries where each
// shown verse's HTML starts so the frame can select a label and find the
// verse under the caret.
//
// The renderer knows nothing of the display and keeps no state between
// renders: the frame hands the view record's MainFont, MainSize,
// BackgroundColor and TextColor to its display as defaults, shows
// "Loading..." while the document is built, and loads the result's HTML.
// All text is Windows-1252; Strong's words stay in their font encodings
// inside <font face=...> (see legacy_fonts.h).
//
// Ownership: the modules a request names are not owned and must outlive the
// render. Not copyable (it refers to the settings object).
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

// The shared modules a document links to. Not owned; they outlive every
// render that names them (the registry keeps them for the whole run).
struct TRenderSources {
  const TQMStrongsDataModule* StrongsData = nullptr;
  const TQMCommentaryModuleArray* Commentaries = nullptr;  // commentary links ("lc:")
  const TQMDictionaryModuleArray* Books = nullptr;         // book links ("ld:")
  const std::vector<TQMCommentaryModule*>* EditableCommentaries = nullptr;  // "ec:"
  std::string_view ParagraphMap;  // byte v - 1 non-zero: a paragraph starts at verse v
};

// Everything one document is built from. A pane fills it from its own state
// and hands it over whole; the renderer never changes it.
struct TRenderRequest {
  // The versions shown: the first is the primary Bible (labels, book titles,
  // "Next Chapter"), the others stand beside it. Null entries are ignored.
  std::vector<const TQMBibleModule*> Bibles;
  TVerseList Verses;  // 0xFFFF entries are gap lines
  // Matched as given against the text, or against its lower-case form when
  // CaseSensitive is false; a key starting with byte 0x02 / 0x03 is a
  // Strong's number in display form.
  TKeyArray Keys;
  bool CaseSensitive = false;
  bool ShowReferences = false;  // every label a link to its verse (verse list)
  TPropertiesBibleView View;
  TRenderSources Sources;
  bool ShowNextChapterLink = false;  // Bible pane
  bool Paged = false;                // verse list pane
  int32_t FirstShown = 0;            // paged: list position of the page's first entry
  // One-version column layout: the label column's width in pixels (at least
  // the widest label of the page, see VerseLabel). When set, every verse
  // row is a full-width table of its own with the label column this wide,
  // so the rows line up and a display can load and lay out the page in
  // parts; 0 puts all rows in one table sized by its content.
  int LabelColumnWidth = 0;

  // The primary Bible, or null when none is given.
  const TQMBibleModule* Bible() const;
  // The versions a render shows: the primary Bible, then every other
  // given Bible once, in order. Paragraph mode shows the primary alone.
  std::vector<const TQMBibleModule*> ShownVersions() const;
};

// Where a shown verse's HTML begins in the document and how many characters
// its label occupies on screen.
struct TVersePosition {
  int32_t Verse = 0;
  int32_t SourcePos = 0;
  int32_t LabelLength = 0;
};

struct TRenderResult {
  std::string Html;
  // One entry per verse shown, in document order (gap lines have none).
  std::vector<TVersePosition> VersePositions;
  // The shown page: list positions, 0-based (-1 / empty list: nothing).
  int32_t FirstShown = 0;
  int32_t LastShown = -1;
  int Count = 0;  // verses rendered (gap lines not counted)
  // Offsets in Html, ascending and above 0, where a part of the page starts
  // that stands alone: each piece between two of them (and before the
  // first, after the last) is complete markup, and the pieces shown one
  // after the other show the same as the whole. A verse's part holds the
  // gap lines before it; what stands before the first verse goes with it,
  // what follows the last with the last. Empty for the one-table layouts
  // (two versions in columns, columns without LabelColumnWidth).
  std::vector<int32_t> PartStarts;

  // The first position recorded for a verse, or null when it is not shown.
  const TVersePosition* PositionOf(int verse) const;
};

// Layouts by the number of versions shown (ParaMode off):
//   one: the labels and text of the column, running or reference layout;
//     in columns one table, or with LabelColumnWidth a full-width table
//     per verse row (label column that wide, notes column a fixed share
//     when a row can have notes, the text the rest);
//   two: every verse in both translations, each text followed by " (abbr)";
//   three or more: always aligned columns, a header row with each
//     version's abbreviation, one row per verse with its label once, a cell
//     per version (in the version's own font; right to left when its verse
//     text is Hebrew) and the notes cell. Each row is a full-width table of
//     its own whose columns take fixed shares of the width (the notes
//     column none when no row can have notes), so the rows line up.
// The running layouts put each verse (with its notes) in a block of its own.
// Links, Strong's words, footnotes and search-word highlighting apply in
// every version's text; verse links stand once in the row's notes.
class TTextViewRenderer {
 public:
  // The settings are read at every render for KeyHiLightColor,
  // HebrewFontName, GreekFontName and VerseListPageSize.
  explicit TTextViewRenderer(const TSettings& settings);
  TTextViewRenderer(const TTextViewRenderer&) = delete;
  TTextViewRenderer& operator=(const TTextViewRenderer&) = delete;

  // Builds the document for a request. Without a primary Bible the result
  // is empty (Count 0, no HTML). A paged request shows the page starting at
  // FirstShown (clamped into the list) with a navigation line before and
  // after the verses when the list does not fit one page: the shown
  // positions, "First", "Previous", "Next" and "Last" links, and a page
  // choice (first, last and nearby pages as "pn:" links).
  TRenderResult Render(const TRenderRequest& request) const;

  // Entries per page (VerseListPageSize, 100 when unset), the number of
  // pages of a list (at least 1) and the 1-based page a result shows.
  int PageSize() const;
  int PageCount(size_t list_size) const;
  int PageNumber(const TRenderResult& result, size_t list_size) const;

  // The anchor name of a verse ("#" + verse index), as the document uses it.
  static std::string VerseAnchor(int verse_index);
  // A verse's label as the column and running layouts write it: the long
  // book title, "&nbsp;" and chapter:verse (shown in bold).
  static std::string VerseLabel(const TQMBibleModule& bible, int verse_index);

  // The verse a right click at display position `caret` belongs to, for a
  // rendered page of `verses`: the last shown verse whose start lies at or
  // before the caret (the first shown one when the caret precedes them
  // all); a gap line belongs to the verse before it; below the last verse
  // the last verse. source_to_display converts a SourcePos into a display
  // position. -1 when the list is empty or holds only gaps.
  static int VerseAtCaret(const TVerseList& verses, const TRenderResult& result, int caret,
                          const std::function<int(int32_t)>& source_to_display);

 private:
  struct Pass;
  std::string NavigationLine(const Pass& pass) const;
  void ParallelColumns(Pass& pass) const;
  void ColumnRowTables(Pass& pass) const;
  // Whether a shown version shows footnotes; whether a verse can carry
  // commentary, book or edit links.
  static bool AnyFootnotes(const Pass& pass);
  static bool AnyVerseLinks(const Pass& pass);
  void RenderEntry(int v, Pass& pass) const;
  std::string TextPass(const TQMBibleModule& m, int v, Pass& pass, bool* right_to_left) const;
  void Highlight(std::string* text, bool strongs, const TRenderRequest& request) const;
  void StrongsLinks(std::string* text, const std::string& link_color, const TQMStrongsDataModule* strongs) const;
  void AppendVerseLinks(int v, Pass& pass) const;

  const TSettings& settings_;
};

// A verse's text for display, never throwing: a damaged record gives
// "[Non-fatal internal error: " + the error's message + "]" in its place.
std::string SafeVerseText(const TQMBibleModule& m, int index, bool show_strongs, bool keep_footnotes);

}  // namespace qm
