// The editor's conversions between stored and editable text: verse-link
// lists as "#references|", paragraph marks as blank lines, and everything
// else passed through.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/modules/bible_module.h"
#include "core/refs/verse_sets.h"
#include "core/render/editable_text.h"
#include "support/test_support.h"

namespace qm {
namespace {

class EditableTextTest : public ::testing::Test {
 protected:
  // Runs once, before any fixture is built. The member initialisers below call V, so bible_ must
  // already be set by then.
  static void SetUpTestSuite() { bible_ = &testing::StandardBible(); }
  // Wraps the range text in the 0x05 and 0x08 bytes that mark a stored verse-link list, the form
  // that ToEditableText turns into "#...|".
  static std::string List(const TVerseRangeList& ranges) { return "\x05" + VerseRangesToText(ranges) + "\x08"; }
  static int V(int book, int chapter, int verse) { return bible_->GetVerseIndex(book, chapter, verse); }

  // These are per-test members, computed through bible_ each time a fixture is constructed.
  const int kGen1v1 = V(1, 1, 1), kGen1v3 = V(1, 1, 3), kGen2v4 = V(1, 2, 4);
  const int kJohn3v16 = V(43, 3, 16), kJohn3v18 = V(43, 3, 18), kJohn4v2 = V(43, 4, 2);
  const int kRom5v8 = V(45, 5, 8);

  static const TQMBibleModule* bible_;
};

const TQMBibleModule* EditableTextTest::bible_ = nullptr;

TEST_F(EditableTextTest, StoredListsReadAsReferences) {
  struct Case {
    TVerseRangeList ranges;
    const char* expected;
  } cases[] = {
      {{{kJohn3v16, kJohn3v16}}, "John 3:16"},
      {{{kJohn3v16, kJohn3v16}, {kJohn3v18, kJohn3v18}}, "John 3:16,18"},
      {{{kJohn3v16, kJohn3v18}, {kJohn4v2, kJohn4v2}}, "John 3:16-18; 4:2"},
      {{{kGen1v1, kGen2v4}}, "Genesis 1:1-2:4"},
      {{{kJohn3v16, kJohn3v16}, {kRom5v8, kRom5v8}}, "John 3:16; Romans 5:8"},
      {{{kJohn4v2, kRom5v8}}, "John 4:2-Romans 5:8"},
  };
  // Verses in the same chapter join with ",", a new chapter follows "; ", and a new book is
  // written out in full. A range that crosses a chapter or book names both ends.
  for (const Case& c : cases) {
    EXPECT_EQ(ToEditableText("see " + List(c.ranges) + " here", *bible_), std::string("see #") + c.expected + "| here");
  }
  // Items outside the Bible are left out; a range end past the last verse
  // is dropped.
  EXPECT_EQ(PlainVerseLinks("0," + VerseRangesToText({{kGen1v3, kGen1v3}}), *bible_), "Genesis 1:3");
  EXPECT_EQ(ToEditableText("\x05" + VerseRangesToText({{31100, 31100}}) + "+Z\x08", *bible_),
            "#Revelation 22:19|");
}

TEST_F(EditableTextTest, ParagraphsAndOtherCodesPassThrough) {
  // Both "<p>" and "<P>" become a newline.
  EXPECT_EQ(ToEditableText("one<p>two<P>three", *bible_), "one\ntwo\nthree");
  // Only the tag is replaced, so the CR LF before it stays.
  EXPECT_EQ(ToEditableText("a\r\n<p>b", *bible_), "a\r\n\nb");
  // A list without its terminator runs to the end.
  EXPECT_EQ(ToEditableText("x \x05" + VerseRangesToText({{kJohn3v16, kJohn3v16}}), *bible_), "x #John 3:16|");
  // The literals are split because "\x03430" or "\x0EAB" would each read as one hex escape that
  // swallows the digits.
  const std::string codes = "\x02qeoV\x08 \x03" "430\x08 \x0E" "AB";
  EXPECT_EQ(ToEditableText(codes, *bible_), codes);
  EXPECT_EQ(FromEditableText(codes, *bible_), codes);
}

TEST_F(EditableTextTest, ReferencesBecomeLists) {
  const std::string j316 = List({{kJohn3v16, kJohn3v16}});
  struct Case {
    const char* name;
    std::string editable;
    std::string stored;
  } cases[] = {
      {"bar_ends_reference", "#John 3:16|", j316},
      {"words_before_bar_stay_text", "#John 3:16 is the gospel|, said he", j316 + " is the gospel, said he"},
      {"book_after_semicolon_continues", "#John 3:16; Jude|", List({{kJohn3v16, kJohn3v16}, {V(65, 1, 1), V(65, 1, 25)}})},
      {"no_bar_runs_to_end", "read #John 3:16", "read " + j316},
      {"period_stays_outside", "See #John 3:16. Then more", "See " + j316 + ". Then more"},
      {"final_period_stays_outside", "See #John 3:16.", "See " + j316 + "."},
      {"comma_list", "#Genesis 1:1,3|", List({{kGen1v1, kGen1v1}, {kGen1v3, kGen1v3}})},
      {"range_and_chapter", "#John 3:16-18; 4:2|", List({{kJohn3v16, kJohn3v18}, {kJohn4v2, kJohn4v2}})},
      {"two_references", "#John 3:16| and #Romans 5:8|", j316 + " and " + List({{kRom5v8, kRom5v8}})},
      {"no_reference_keeps_hash", "# not a reference| here", "# not a reference here"},
      {"hash_at_end", "number #", "number #"},
      {"blank_line_is_paragraph", "one\r\n\r\ntwo\r\nthree", "one\r<p>\ntwo\r\nthree"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromEditableText(c.editable, *bible_), c.stored) << c.name;
  }
}

TEST_F(EditableTextTest, RoundTripKeepsStoredText) {
  const std::string stored = "Intro " + List({{kJohn3v16, kJohn3v18}, {kJohn4v2, kJohn4v2}}) + " and " +
                             List({{kRom5v8, kRom5v8}}) + ".\r<p>\nNext \x02logoV\x08 end";
  const std::string editable = ToEditableText(stored, *bible_);
  EXPECT_EQ(editable, "Intro #John 3:16-18; 4:2| and #Romans 5:8|.\r\n\nNext \x02logoV\x08 end");
  // The editor hands the text back with CR LF line ends.
  EXPECT_EQ(FromEditableText("Intro #John 3:16-18; 4:2| and #Romans 5:8|.\r\n\r\nNext \x02logoV\x08 end", *bible_),
            stored);
}

TEST_F(EditableTextTest, LessThanIsTextUnlessItOpensKeptMarkup) {
  struct Case {
    const char* editable;
    const char* stored;
  } cases[] = {
      {"Caf\xE9 na\xEFve \x97 & 5 < 6 <b>bold?</b>", "Caf\xE9 na\xEFve \x97 & 5 &lt; 6 <b>bold?</b>"},
      {"a<b", "a&lt;b"},
      {"<img src=\"/dev/zero\">", "&lt;img src=\"/dev/zero\">"},
      {"x <i>y</i> <br> z <", "x <i>y</i> <br> z &lt;"},
      // A stored "&lt;" that would read as markup stays as it is.
      {"&lt;b>", "&lt;b>"},
  };
  // Each case must hold in both directions. Bytes above 0x7F and "&" pass through unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(FromEditableText(c.editable, *bible_), c.stored) << c.editable;
    EXPECT_EQ(ToEditableText(c.stored, *bible_), c.editable) << c.stored;
  }
}

TEST_F(EditableTextTest, TidyDropsRepeatedEmptyLinesAndIndents) {
  std::vector<std::string> lines = {"  first", "", "", "  third", "", "", "", "last "};
  TidyEditorLines(&lines);
  // A run of empty lines shrinks to one. "  third", which follows empty lines, loses its indent,
  // while the first line keeps its indent and "last " keeps its trailing space.
  EXPECT_EQ(lines, (std::vector<std::string>{"  first", "", "third", "", "last "}));
  std::vector<std::string> two = {"  a", "  b"};
  TidyEditorLines(&two);
  // Indents on lines that follow a non-empty line stay.
  EXPECT_EQ(two, (std::vector<std::string>{"  a", "  b"}));
}

}  // namespace
}  // namespace qm
