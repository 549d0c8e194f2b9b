// Book entries and comments as export text, and the search form of stored
// text.
#include <string>

#include <gtest/gtest.h>

#include "core/export/entry_export.h"
#include "core/util/base205.h"
#include "render_fixture.h"

namespace qm {
namespace {

using testing::RenderModules;
namespace t = qm::testing;

// Item(s) is one verse index in base 205, and Item(s, d) adds a second number after "+". Item(1,
// 2) exports as "Genesis 1:1-3", so the second number counts the verses that follow: verse 1 plus
// 2 more ends at verse 3.
std::string Item(int s) { return IntToBase205(static_cast<uint32_t>(s)); }
std::string Item(int s, int d) { return IntToBase205(static_cast<uint32_t>(s)) + "+" + IntToBase205(static_cast<uint32_t>(d)); }
std::string List(const std::string& items) { return "\x05" + items + "\x08"; }

// Code bytes are dropped and each tag becomes one space, so " <b>bold</b> " leaves two spaces on
// each side. 0x07, 0x09 and bytes from 0x7F up pass through unchanged, as do a tag with no closing
// ">" and any tag after a stray ">".
TEST(StripDisplayCodes, RemovesCodesAndTags) {
  struct {
    std::string text, stripped;
  } cases[] = {
      {"\x01" "abc\x08 <b>bold</b> text", "abc  bold  text"},
      {"<p>x<br>y", " x y"},
      {"\x05" "1+2\x08 and \x06" "3\x08", "1+2 and 3"},
      {"a > b <i>c</i>", "a > b <i>c</i>"},  // a ">" before the first "<" stops the scan
      {"x <i>y</i> z > w <b>", "x  y  z > w <b>"},
      {"x <unclosed", "x <unclosed"},
      {"a\x07" "b\x04\x09" "c", "a\x07" "b\x09" "c"},  // 0x07 and 0x09 are no codes
      {"plain text long enough\x01 for words<i>x</i>\x08" "12345678", "plain text long enough for words x 12345678"},
      {"\xC9\xE9\xFF\x80\x7F" " caf\xE9 \x06\x07\x09\x08", "\xC9\xE9\xFF\x80\x7F" " caf\xE9 \x07\x09"},
      {"", ""},
  };
  // The same into a buffer that held a longer text before.
  std::string reused = "the previous text of the buffer, longer than any case";
  for (const auto& c : cases) {
    EXPECT_EQ(StripDisplayCodes(c.text), c.stripped) << c.text;
    // The reused buffer starts longer than any expected result, so this overload must replace its
    // old content rather than write over its start.
    StripDisplayCodes(c.text, &reused);
    EXPECT_EQ(reused, c.stripped) << c.text;
  }
}

class EntryExportTest : public ::testing::Test {
 protected:
  RenderModules& m = RenderModules::Get();
  const TQMBibleModule& bible = m.Plain();
  const TQMDictionaryModule& book = *m.Books()[0];         // Creation, God, Light
  const TQMCommentaryModule& cmt = *m.Commentaries()[0];  // Genesis 1:1, Genesis 1:3
};

// Plain mode folds CR/LF breaks and runs of spaces into single spaces and trims the ends. HTML
// becomes text with <p> and <blockquote> as blank lines, <br> as one CRLF and &NBSP; as a space,
// in any letter case. HTML mode keeps tags but turns a newline into a space. Entry link n counts
// from 0, so 1 names "God" and 9 gives an error text. Only plain mode keeps the 0x01 and 0x02
// runs.
TEST_F(EntryExportTest, BookEntryText) {
  struct {
    const char* name;
    std::string text;
    bool plain;
    std::string exported;
  } cases[] = {
      {"codes_and_joined_lines",
       "See " + List(Item(1, 2) + "," + Item(t::kGen2v1)) + " and \x06" "1\x08.\r\nSecond line\r\n\r\n  third  ", true,
       "See Genesis 1:1-3; 2:1 and God. Second line third"},
      {"html_to_plain",
       "<p>Para<BR>line<blockquote>q</BLOCKQUOTE>&NBSP;x<font color=red>y</font><unclosed", true,
       "\r\n\r\nPara\r\nline\r\n\r\nq\r\n\r\n xy"},
      {"html_kept", "<p>Para<br>\n<b>x</b>", false, "<p>Para<br> <b>x</b>"},
      {"range_past_last_verse_is_its_first_verse", List(Item(31100, 5)), true, "Revelation 22:19"},
      {"comment_link_removed_from_books", "x \x0E" + IntToBase205Fixed(26137, 2) + "y", true, "x y"},
      {"strongs_numbers_keep_text_font_runs_become_font_elements",
       "\x01" "abc\x08 H\x03" "430\x08 \x02" "logoV\x08 \x04" "3056\x08", false,
       "<font face=\"Basic Hebrew\" size=+1>abc</font> H430 <font face=\"Symbol\" size=+1>logoV</font> 3056"},
      {"plain_keeps_font_runs_for_the_utf8_edge", "\x01" "abc\x08 \x02" "logoV\x08 \x03" "430\x08\x08",
       true, "\x01" "abc\x08 \x02" "logoV\x08 430"},
      {"entry_link_outside_list", "\x06" "9\x08", true, "[Non-fatal internal error: entry link out of range ($9)]"},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryTextForExport(c.text, book, bible, c.plain), c.exported) << c.name;
}

// With a commentary as the module, entry link 1 resolves to its second comment, Genesis 1:3. A
// 0x0E link carrying a two-digit base-205 verse index becomes a reference instead of being
// removed, as it is for a book.
TEST_F(EntryExportTest, CommentaryLinksBecomeCommentReferences) {
  EXPECT_EQ(EntryTextForExport("a \x06" "1\x08 b \x0E" + IntToBase205Fixed(t::kJohn3v16, 2) + " c", cmt, bible, true),
            "a See cmt. on Genesis 1:3 b See cmt. on John 3:16 c");
}

// Only verses that have a comment give a block, so {4, 5} gives "", and a start below 1 still
// reaches Genesis 1:1. Each plain block ends in two CRLF pairs; HTML blocks have no trailing
// separator.
TEST_F(EntryExportTest, CommentaryRanges) {
  const TVerseRangeList ranges{{1, 5}, {t::kJohn3v16, t::kJohn3v16}};
  EXPECT_EQ(CommentaryRangesText(ranges, bible, cmt, true),
            "[[ CMT GENESIS 1:1 ]]\r\n\r\nOn the beginning.\r\n\r\n[[ CMT GENESIS 1:3 ]]\r\n\r\nOn light.\r\n\r\n");
  EXPECT_EQ(CommentaryRangesText(ranges, bible, cmt, false),
            "<p><font size=+1><b>CMT Genesis 1:1</b></font><p>On the beginning."
            "<p><font size=+1><b>CMT Genesis 1:3</b></font><p>On light.");
  EXPECT_EQ(CommentaryRangesText({{4, 5}}, bible, cmt, true), "");
  EXPECT_EQ(CommentaryRangesText({{-1, 1}}, bible, cmt, true),
            "[[ CMT GENESIS 1:1 ]]\r\n\r\nOn the beginning.\r\n\r\n");
}

// The indices are the first and last entry, inclusive: (0, 1) gives two entries and (1, 1) gives
// one. Out-of-range bounds such as (-5, 99) are clamped to the whole list.
TEST_F(EntryExportTest, BookEntries) {
  EXPECT_EQ(BookEntriesText(0, 1, bible, true, book),
            "[[ BK - Creation ]]\r\n\r\nSee Genesis 1:1-3.\r\n\r\n[[ BK - God ]]\r\n\r\nAlso Genesis 1:1 and "
            "Creation.\r\n\r\n");
  EXPECT_EQ(BookEntriesText(1, 1, bible, false, book),
            "<p><font size=+1><b>BK - God</b></font><p>Also Genesis 1:1 and Creation.");
  EXPECT_EQ(BookEntriesText(-5, 99, bible, false, book),
            "<p><font size=+1><b>BK - Creation</b></font><p>See Genesis 1:1-3."
            "<p><font size=+1><b>BK - God</b></font><p>Also Genesis 1:1 and Creation."
            "<p><font size=+1><b>BK - Light</b></font><p>Light Genesis 1:3.");
}

}  // namespace
}  // namespace qm
