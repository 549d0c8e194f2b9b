// The reference in running text, as the editor and the note set import both
// read it: one table of texts, the span and ranges the scanner finds, and
// the same verse-link list in the same place from both users.
#include "core/refs/reference_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/refs/verse_sets.h"
#include "core/render/editable_text.h"
#include "core/shell/note_set_import.h"
#include "support/test_support.h"

namespace qm {
namespace {

class ReferenceScannerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bible_ = &testing::StandardBible(); }
  static int V(int book, int chapter, int verse) { return bible_->GetVerseIndex(book, chapter, verse); }

  static const TQMBibleModule* bible_;
};
const TQMBibleModule* ReferenceScannerTest::bible_ = nullptr;

TEST_F(ReferenceScannerTest, EditorAndImportEndTheReferenceAlike) {
  const int john = 43, jude = 65, isaiah = 23, genesis = 1, song = 22, matthew = 40, second_cor = 47;
  const int first_john = 62;
  struct Case {
    std::string text;
    std::string reference;  // the part of text that becomes the link; empty: none
    TVerseRangeList ranges;
  } cases[] = {
      // A word after a blank is prose even when it names a book.
      {"John 3:16 is love", "John 3:16", {{V(john, 3, 16), V(john, 3, 16)}}},
      {"John 3:16 and more", "John 3:16", {{V(john, 3, 16), V(john, 3, 16)}}},
      // After ";" or "," a book continues the list.
      {"John 3:16; Isa 1:1 here", "John 3:16; Isa 1:1", {{V(john, 3, 16), V(john, 3, 16)}, {V(isaiah, 1, 1), V(isaiah, 1, 1)}}},
      {"John 3:16; Jude", "John 3:16; Jude", {{V(john, 3, 16), V(john, 3, 16)}, {V(jude, 1, 1), V(jude, 1, 25)}}},
      // Punctuation after the reference stays text; "3:16." is verse 16.
      {"John 3:16. Then more", "John 3:16", {{V(john, 3, 16), V(john, 3, 16)}}},
      {"John 3:16, also", "John 3:16", {{V(john, 3, 16), V(john, 3, 16)}}},
      {"John 3:16.", "John 3:16", {{V(john, 3, 16), V(john, 3, 16)}}},
      {"1 John 2:1. Next", "1 John 2:1", {{V(first_john, 2, 1), V(first_john, 2, 1)}}},
      // Everyday names and forms, and the words of a book's name.
      {"Mt 5:3\x96" "12 blessed", "Mt 5:3\x96" "12", {{V(matthew, 5, 3), V(matthew, 5, 12)}}},
      {"II Cor 5:17 is new", "II Cor 5:17", {{V(second_cor, 5, 17), V(second_cor, 5, 17)}}},
      {"Jude 3 says", "Jude 3", {{V(jude, 1, 3), V(jude, 1, 3)}}},
      {"Song of Solomon 2:1 is", "Song of Solomon 2:1", {{V(song, 2, 1), V(song, 2, 1)}}},
      {"Song of Songs", "Song of Songs", {{V(song, 1, 1), V(song, 8, 14)}}},
      {"gen1:1 first", "gen1:1", {{V(genesis, 1, 1), V(genesis, 1, 1)}}},
      // No reference.
      {"hashtag here", "", {}},
      {"I think so", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TVerseRangeList ranges;
    const size_t len = ScanReference(c.text, *bible_, &ranges);
    EXPECT_EQ(c.text.substr(0, len), c.reference);
    if (len > 0) {
      EXPECT_EQ(ranges, c.ranges);
    }

    // Both users put the same list in the same place.
    const std::string rest = c.text.substr(c.reference.size());
    const std::string want =
        c.reference.empty() ? "#" + c.text : "\x05" + VerseRangesToText(c.ranges) + "\x08" + rest;
    EXPECT_EQ(FromEditableText("#" + c.text, *bible_), want);
    EXPECT_EQ(ConvertNoteLine("#" + c.text, *bible_), want);
  }
}

}  // namespace
}  // namespace qm
