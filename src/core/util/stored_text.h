// The control codes of stored book and commentary text, and the one scanner
// that splits such text into plain text and coded runs.
//
// Codes (single bytes; a run ends at the next kCodeTerminator):
//   0x01 text 0x08   text in the Hebrew font
//   0x02 text 0x08   text in the Greek font
//   0x03 number 0x08 Hebrew Strong's number link
//   0x04 number 0x08 Greek Strong's number link
//   0x05 list 0x08   verse-link list (see core/render/link_target.h)
//   0x06 hex 0x08    link to another entry, by position in the link list
//   0x0E d1 d2       link to the comment on one verse (two base-205 digits,
//                    no terminator)
// A run whose terminator is missing ends with the text. A font run's body
// may hold further codes; they end where the font run ends, so a code inside
// a font run shares its terminator.
#pragma once

#include <string_view>

namespace qm {

inline constexpr char kHebrewFontCode = '\x01';
inline constexpr char kGreekFontCode = '\x02';
inline constexpr char kHebrewStrongsCode = '\x03';
inline constexpr char kGreekStrongsCode = '\x04';
inline constexpr char kVerseLinksCode = '\x05';
inline constexpr char kEntryLinkCode = '\x06';
inline constexpr char kCodeTerminator = '\x08';
inline constexpr char kCommentLinkCode = '\x0E';

// True for the bytes that start a run (0x01-0x06, 0x0E).
constexpr bool IsStoredCode(char c) { return (c >= '\x01' && c <= '\x06') || c == kCommentLinkCode; }

// One coded run as stored.
struct TStoredRun {
  char Code = 0;            // one of the start codes above
  std::string_view Body;    // between the code and its terminator; the digits of 0x0E
  std::string_view Raw;     // the whole run: code, body and terminator when present
  bool Closed = false;      // false when the text ended first (0x0E: fewer than two digits)
};

// Receives the pieces of a stored text in order. Each visitor turns them
// into one output (HTML, export text, editor text, hints, plain text, the
// verse-link index); what a visitor does not override is dropped.
class TStoredTextVisitor {
 public:
  virtual ~TStoredTextVisitor() = default;

  // Text between runs; never empty, never holds a start code. Stray
  // terminators come through StrayTerminator instead.
  virtual void Text(std::string_view text) = 0;

  // A Strong's link (0x03, 0x04), verse-link list (0x05), entry link (0x06)
  // or comment link (0x0E).
  virtual void Run(const TStoredRun& run) = 0;

  // A Hebrew or Greek font run. Returns whether its body is scanned (the
  // pieces arrive between FontStart and FontEnd); when false, FontEnd still
  // follows at once.
  virtual bool FontStart(const TStoredRun& run) { (void)run; return true; }
  virtual void FontEnd(const TStoredRun& run) { (void)run; }

  // A terminator outside any run.
  virtual void StrayTerminator() {}
};

// Scans text from its start to its end, in one pass.
void ScanStoredText(std::string_view text, TStoredTextVisitor* visitor);

}  // namespace qm
