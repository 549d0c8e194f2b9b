#include "core/shell/quick_jump.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace qm {
namespace {

TEST(QuickJump, ShorthandAndReferences) {
  const TQMBibleModule& bible = testing::StandardBible();
  auto v = [&](int b, int c, int vs) { return bible.GetVerseIndex(b, c, vs); };
  const int john3v16 = v(43, 3, 16);
  struct Case {
    const char* text;
    int current;  // the verse shown now
    bool recognized;
    int verse;  // 0: nothing to show
  } cases[] = {
      {"", john3v16, true, 0},
      {"   ", john3v16, true, 0},
      // Shorthand is read in the current book.
      {"5", john3v16, true, v(43, 3, 5)},
      {" 5 ", john3v16, true, v(43, 3, 5)},
      {"-5", john3v16, true, v(43, 3, 5)},
      {"4:2", john3v16, true, v(43, 4, 2)},
      {"4.2", john3v16, true, v(43, 4, 2)},
      {"4 : 2", john3v16, true, v(43, 4, 2)},
      {"4:", john3v16, true, v(43, 4, 1)},
      {"1:1", 1, true, 1},
      {"7", 0, true, v(1, 1, 7)},  // nothing shown yet: Genesis 1
      // A chapter past the end of the book gives its last verse.
      {"99:1", john3v16, true, v(43, 21, 25)},
      {"4:2:", john3v16, true, v(43, 4, 1)},  // a verse part that is no number reads as 1
      {":2", john3v16, false, 0},
      {"3-", john3v16, false, 0},
      // A letter makes it a reference in the Bible shown.
      {"Ge 1:3", john3v16, true, v(1, 1, 3)},
      {"Rev 22:21", 1, true, v(66, 22, 21)},
      {"Jn 3:16-18; Ro 8:28", 1, true, john3v16},
      {"Nowhere 1:1", 1, false, 0},
  };
  for (const auto& c : cases) {
    const TQuickJump jump = ParseQuickJump(c.text, c.current, bible, bible);
    EXPECT_EQ(jump.recognized, c.recognized) << "\"" << c.text << "\"";
    EXPECT_EQ(jump.verse, c.verse) << "\"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace qm
