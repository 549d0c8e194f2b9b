// Commentaries and books from SWORD commentaries and dictionaries.
//
//   MHCC      one comment per section, at the section's first verse (the
//             verses a section covers are linked to it in the source).
//   Scofield  references written as in print ("ge 1:5 ge 1:14") are read
//             with libsword's book names; "Scofield:Mt 7:22" references to
//             its own notes become comment links (0x0E), or verse links
//             when that verse has no note.
//   TDavid    one entry per Psalm, split at its "Verse N." headings: the
//             comment on verse N gathers, section by section (Exposition,
//             Explanatory Notes, Hints), everything headed with verse N;
//             material that belongs to the whole Psalm goes to verse 1.
//   Nave's    5322 topics as a book (identifier "KJBC") with a verse-links
//             index; topics with the same key are merged; "Nave:TOPIC"
//             references become entry links (0x06): to the topic of that
//             name, else to the first whose name starts with it and a comma
//             or blank ("JESUS" -> "JESUS, THE CHRIST"), else likewise for
//             the name without a final "S"; none found: the text stays.
// Every stored comment must compress to at most 65535 bytes; a comment
// that does not is shortened at a paragraph and says so (none of the
// shipped modules needs it).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ansi_text.h"
#include "convert/resource_text.h"
#include "convert/sword_library.h"

namespace qm {
class TQMBibleModule;
}

namespace qm::convert {

// Converted comments by verse index, with a summary.
struct ConvertedCommentary {
  std::map<int, std::string> comments;
  ResourceStats stats;
  std::vector<std::string> remarks;
};

ConvertedCommentary ConvertMhcc(const SwordLibrary& sword, AnsiEncoder* encoder);
ConvertedCommentary ConvertScofield(const SwordLibrary& sword, AnsiEncoder* encoder);
ConvertedCommentary ConvertTDavid(const SwordLibrary& sword, AnsiEncoder* encoder);

// One Psalm entry of TDavid split by verse: verse number -> raw OSIS of the
// comment on that verse (section headings repeated in each). Verses beyond
// verse_count go to the last verse; whole-Psalm material to verse 1.
std::map<int, std::string> SplitPsalmEntry(std::string_view raw, int verse_count);

// One raw Scofield entry with the source's faults mended: escaped list
// tags left in the text are removed, and a reference whose visible text is
// an instruction ("Read first chapter of Genesis") keeps that text before
// its verse link.
std::string MendScofieldEntry(std::string text);

// One raw Nave's entry with references into one-chapter books mended: the
// source marks "2Jo 1" as the reference (to verse 1) and leaves the verses
// after it (":10,11") as text; they become one reference to those verses.
std::string MendNavesEntry(const std::string& text);

// A Bible with the standard book titles and no text, in a temporary folder
// removed again on destruction: names the commented verses of the
// commentaries written. Throws std::runtime_error when it cannot be made.
class TitlesBible {
 public:
  explicit TitlesBible(const Versification& v11n);
  TitlesBible(const TitlesBible&) = delete;
  TitlesBible& operator=(const TitlesBible&) = delete;
  ~TitlesBible();
  const TQMBibleModule& bible() const { return *bible_; }

 private:
  std::string dir_;
  std::unique_ptr<TQMBibleModule> bible_;
};

// Writes a ".qmc"; reference_bible names the commented verses. Returns the
// number of comments that had to be shortened.
int WriteCommentary(const ConvertedCommentary& commentary, const std::string& title, const std::string& abbrev,
                    const std::string& identifier, const TQMBibleModule& reference_bible, const std::string& path);

struct ConvertedBook {
  std::vector<std::string> titles;  // entry order
  std::vector<std::string> texts;
  ResourceStats stats;
  int merged = 0;  // duplicate keys merged into one entry
};

ConvertedBook ConvertNaves(const SwordLibrary& sword, AnsiEncoder* encoder);

void WriteBook(const ConvertedBook& book, const std::string& title, const std::string& abbrev,
               const std::string& identifier, bool verse_links, const std::string& path);

}  // namespace qm::convert
