// TSettings: every user setting of the application, its default, and how it
// is kept in the settings store (settings_store.h) under kSettingsKey.
//
// The program holds one TSettings, created with the defaults below before
// the main window exists; LoadSettings fills it once at start-up and
// SaveSettings writes it once at close. Every other part reads and changes
// its fields directly on the user-interface thread.
//
// Stored kinds: bool and 32-bit integers (ItalicsMode widened) as integers;
// strings as strings; colours as 4-byte binary blocks (the value
// little-endian); fractions as 8-byte binary blocks (IEEE-754 double,
// little-endian); bookmarks as 95-byte blocks (bookmark_slot.h); string
// lists as comma text (comma_text.h). A stored value of another kind or
// size, or one its control does not offer (a font size outside 6..20, a
// style number beyond the list, an impossible colour or verse), is ignored:
// the setting keeps its default.
//
// Colours are 0x00BBGGRR; 0x80000000 + n names system colour n (5 = window
// background, 8 = window text).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/shell/bookmark_slot.h"
#include "core/shell/string_list.h"

namespace qm {

class TSettingsStore;
class TMessageSink;

using TColor = uint32_t;

inline constexpr TColor kColorWindow = 0x80000005;      // system window background
inline constexpr TColor kColorWindowText = 0x80000008;  // system window text

// Display settings of a pane that shows Bible text (Bible pane, verse list).
struct TPropertiesBibleView {
  bool ColumnMode = true;
  bool ParaMode = false;
  bool ShowParagraphMarks = true;  // never stored
  bool LinkCommentaries = true;
  bool LinkDictionaries = true;
  bool ShowEditLinks = true;
  bool ShowFootnotes = false;
  TColor BackgroundColor = kColorWindow;
  TColor TextColor = kColorWindowText;
  TColor FootnotesColor = 0x00800080;    // purple
  TColor StrongsLinkColor = 0x00008000;  // green
  TColor CommentLinkColor = 0x00808000;  // teal
  TColor DictLinkColor = 0x00008080;     // olive
  uint8_t ItalicsMode = 0;  // 0 italics, 1 brackets as stored, 2 neither
  std::string MainFont = "Arial";
  int32_t MainSize = 10;

  bool operator==(const TPropertiesBibleView&) const = default;
};

// Display settings of the book and commentary panes.
struct TPropertiesResourceView {
  TColor BackgroundColor = kColorWindow;
  TColor TextColor = kColorWindowText;
  TColor LinkColor = 0x00FF0000;  // blue
  std::string MainFont = "Arial";
  int32_t MainSize = 10;

  bool operator==(const TPropertiesResourceView&) const = default;
};

// The verse list's defaults differ from the Bible pane's in the marks and
// links it shows.
TPropertiesBibleView DefaultVerseListView();

inline constexpr int kBookmarkCount = 10;
// Font sizes the size boxes and the font size commands offer.
inline constexpr int32_t kMinFontSize = 6;
inline constexpr int32_t kMaxFontSize = 20;
inline constexpr uint32_t kMaxItalicsMode = 2;
inline constexpr size_t kMaxFontNameLength = 100;
inline constexpr size_t kSearchHistoryLength = 20;
inline constexpr size_t kActiveResourceCount = 5;
inline constexpr double kDefaultLeftPanelPct = 0.45;
inline constexpr double kDefaultLeftTopPct = 0.5;
inline constexpr double kDefaultRightBottomPct = 0.45;

struct TSettings {
  TPropertiesBibleView BibleView;                          // Bible pane
  TPropertiesBibleView VerseListView = DefaultVerseListView();
  TPropertiesResourceView DictView;                        // book pane
  TPropertiesResourceView CommentView;                     // commentary pane

  TColor KeyHiLightColor = 0x000000FF;  // red

  // Copy and export formatting.
  int32_t VerseExportStyle = 0;  // 0..5 = styles A..F
  bool IncludeBrackets = false;
  bool IncludeFootnotes = false;
  bool IncludeVersionTag = false;

  std::array<TBookmarkSlot, kBookmarkCount> Bookmarks{};

  // Pane proportions.
  double LeftPanelPct = kDefaultLeftPanelPct;
  double LeftTopPct = kDefaultLeftTopPct;
  double RightBottomPct = kDefaultRightBottomPct;

  // Window state at the last close.
  bool ViewVerseList = true;
  bool ViewBible = true;
  bool ViewDict = true;
  bool ViewComment = true;
  bool ClosedMaximized = true;

  bool PopupKJBC = true;
  bool LinkMultipleVerses = false;
  // "Follow the Bible" of the commentary and book panes: they show what
  // belongs to the Bible pane's current verse as it moves.
  bool CommentaryFollowsBible = false;
  bool BookFollowsBible = false;
  int32_t StartupVerse = 0;         // 0 last passage, 1 today's proverb
  int32_t LastBibleVerse = 26046;   // John 1:1
  int32_t SearchBibleDefault = 0;   // 0 Bible searched last, 1 Bible pane's
  int32_t Theme = 0;                // 0 light, 1 dark, 2 follow the desktop

  std::vector<std::string> SearchKeyHistory;  // newest first, at most 20
  TSortedStringList ExcludeFromLinking;       // abbreviations, case-insensitive
  // Exactly five items when written by the close handler: Bible, commentary,
  // commentary verse position, book, book entry number.
  std::vector<std::string> ActiveResources;
  // The versions shown beside each Bible tab, one item per tab that has
  // any: the tab Bible's abbreviation, then each compared version's in the
  // order shown, joined by "|" (see ParallelVersionsFor).
  std::vector<std::string> ParallelVersions;

  // Never stored.
  std::string HebrewFontName = "Basic Hebrew";
  std::string GreekFontName = "Symbol";
  int32_t VerseListPageSize = 100;

  bool operator==(const TSettings&) const = default;
};

// Fills settings from the store's kSettingsKey. Values that are missing, of
// another kind or size, or outside what the setting's control offers leave
// the field as it was: integers outside their range (read as signed 32-bit),
// colours that are neither red-green-blue nor a system colour 0..30, italics
// modes above 2, fractions not strictly between 0 and 1, empty or unprintable
// font names. The search history keeps its first 20 distinct non-empty items,
// ActiveResources its first five. When the key cannot be opened nothing
// changes. The string
// lists that are stored are replaced by their decoded form. Never fails.
void LoadSettings(TSettings& settings, TSettingsStore& store);

// Writes every stored setting under kSettingsKey, the ten bookmarks first.
// When the key cannot be opened for writing, shows "Error: Unable to write
// configuration to Registry." through sink (when given), writes nothing and
// returns false.
bool SaveSettings(const TSettings& settings, TSettingsStore& store, TMessageSink* sink);

// The abbreviations of the versions shown beside the Bible `bible` (its
// abbreviation, compared ignoring ASCII case), in order; empty when none.
std::vector<std::string> ParallelVersionsFor(const TSettings& settings, const std::string& bible);
// Remembers them (an empty list forgets the Bible's entry).
void SetParallelVersionsFor(TSettings& settings, const std::string& bible, const std::vector<std::string>& versions);
inline constexpr size_t kMaxParallelVersionEntries = 200;

// "Bookmark 0" .. "Bookmark 9".
std::string BookmarkValueName(int slot);

// Six upper-case hexadecimal digits, red green blue, for after the "#" of an
// HTML colour. The top byte is ignored (system colours are not resolved):
// 0x80000005 gives "050000".
std::string ColorToHtml(TColor color);

}  // namespace qm
