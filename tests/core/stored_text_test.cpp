// The one scanner of stored book and commentary text, and the scanners built
// on it agreeing about where a coded run starts and ends.
#include "core/util/stored_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/modules/book_writer.h"
#include "core/render/editable_text.h"
#include "core/render/link_hints.h"
#include "core/util/base205.h"
#include "support/test_support.h"

namespace qm {
namespace {

// Writes what the scanner reports: text as it is, runs as {code:body} (with
// a "!" when the terminator is missing), font runs as <code ... >, stray
// terminators as "~".
class Recorder : public TStoredTextVisitor {
 public:
  explicit Recorder(bool enter_fonts = true) : enter_fonts_(enter_fonts) {}
  void Text(std::string_view text) override { log += text; }
  void Run(const TStoredRun& run) override {
    log += "{" + std::to_string(run.Code) + ":" + std::string(run.Body) + (run.Closed ? "" : "!") + "}";
  }
  bool FontStart(const TStoredRun& run) override {
    log += "<" + std::to_string(run.Code);
    return enter_fonts_;
  }
  void FontEnd(const TStoredRun& run) override { log += run.Closed ? ">" : "!>"; }
  void StrayTerminator() override { log += "~"; }

  std::string log;

 private:
  bool enter_fonts_;
};

std::string Scan(std::string_view text) {
  Recorder r;
  ScanStoredText(text, &r);
  return r.log;
}

TEST(StoredText, SplitsTextIntoRuns) {
  struct Case {
    const char* name;
    std::string text;
    std::string log;
  } cases[] = {
      {"empty", "", ""},
      {"plain", "just <b>text</b>\x07", "just <b>text</b>\x07"},
      {"strong's", "H\x03" "430\x08 and G\x04" "3056\x08", "H{3:430} and G{4:3056}"},
      {"list and entry link", "a\x05" "1,2+3\x08" "b\x06" "1F\x08" "c", "a{5:1,2+3}b{6:1F}c"},
      {"comment link takes two digits", "x\x0E" "AB" "C", "x{14:AB}C"},
      {"comment link digits may be codes", "\x0E\x08\x05" "z", "{14:\x08\x05}z"},
      {"damaged comment link", "x\x0E" "A", "x{14:A!}"},
      {"unclosed run", "a\x05" "12", "a{5:12!}"},
      {"empty run", "\x03\x08", "{3:}"},
      {"stray terminator", "a\x08" "b", "a~b"},
      {"font run", "\x01" "abc\x08" "d", "<1abc>d"},
      {"unclosed font run", "\x02" "abc", "<2abc!>"},
      // Codes inside a font run end where it ends, sharing its terminator.
      {"codes inside a font run", "\x01" "a\x03" "12\x08" "b", "<1a{3:12!}>b"},
      {"nested font runs", "\x01" "a\x02" "b\x08" "c\x08", "<1a<2b!>>c~"},
      {"a list ends inside a font run", "\x02" "x\x05" "1\x08" "y", "<2x{5:1!}>y"},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.text), c.log) << c.name;
}

TEST(StoredText, RawSpansCoverTheTextExactly) {
  // Runs and text pieces put back together give the text again.
  const std::string text = std::string("a\x01") + "h\x03" "1\x08" "b\x05" "9\x08" "\x0E" "AB" "\x06" "2";
  class Joiner : public TStoredTextVisitor {
   public:
    void Text(std::string_view t) override { out += t; }
    void Run(const TStoredRun& run) override { out += run.Raw; }
    bool FontStart(const TStoredRun& run) override {
      out += run.Raw;
      return false;
    }
    void StrayTerminator() override { out += kCodeTerminator; }
    std::string out;
  } joiner;
  ScanStoredText(text, &joiner);
  EXPECT_EQ(joiner.out, text);
}

TEST(StoredText, SkippedFontRunsAndDeepNesting) {
  Recorder skipping(false);
  ScanStoredText("\x01" "a\x05" "1\x08" "b", &skipping);
  EXPECT_EQ(skipping.log, "<1>b");

  // A flood of font codes nests as deep as it is long; the scan must not
  // run out of stack.
  const size_t depth = 100000;
  Recorder r;
  ScanStoredText(std::string(depth, kHebrewFontCode) + "x", &r);
  EXPECT_EQ(r.log.size(), 2 * depth + 1 + 2 * depth);
  EXPECT_EQ(r.log.substr(2 * depth - 2, 7), "<1x!>!>");
}

// Verse-link lists hidden inside another run are not links: the renderer
// shows them as the run's text, so the book's verse-links index must not
// point at them either (it used to find every 0x05 byte).
TEST(StoredText, TheVerseLinksIndexSeesTheListsThePageShows) {
  const std::string gen1v3 = IntToBase205(3), gen1v5 = IntToBase205(5);
  struct Case {
    const char* name;
    std::string text;
    std::vector<uint16_t> targets;
  } cases[] = {
      {"list", "\x05" + gen1v3 + "\x08", {3}},
      {"list in a font run", "\x01" "a\x05" + gen1v3 + "\x08", {3}},
      {"list bytes in a Strong's number", "\x03" "1\x05" + gen1v3 + "\x08", {}},
      {"list bytes in an entry link", "\x06" "1\x05" + gen1v3 + "\x08" "\x05" + gen1v5 + "\x08", {5}},
  };
  for (const auto& c : cases) EXPECT_EQ(VerseLinkTargets(c.text), c.targets) << c.name;
}

TEST(StoredText, EditorKeepsEveryOtherCodeAsStored) {
  const TQMBibleModule& bible = testing::StandardBible();
  const std::string list = "\x05" + IntToBase205(1) + "\x08";
  struct Case {
    const char* name;
    std::string stored;
    std::string editable;
  } cases[] = {
      {"codes around a list", "\x01" "h\x08" "\x03" "7\x08" + list + "\x0E" "AB\x08",
       "\x01" "h\x08" "\x03" "7\x08#Genesis 1:1|\x0E" "AB\x08"},
      // The list took the font run's terminator as its own and gives it
      // back when the editor text is stored again.
      {"list ending a font run", "\x01" "a" + list + "b", "\x01" "a#Genesis 1:1|b"},
      {"list ending nested font runs", "\x01" "a\x02" "b" + list + "c", "\x01" "a\x02" "b#Genesis 1:1|c"},
      {"unclosed raw run in a font run", "\x01" "a\x03" "7\x08" "b", "\x01" "a\x03" "7\x08" "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToEditableText(c.stored, bible), c.editable) << c.name;
}

TEST(StoredText, LexiconHintsDropFontRunsWithWhatTheyHold) {
  EXPECT_EQ(HintFromLexicon("a \x01" "h\x03" "1\x08" "b \x02" "g"), "a b");
}

}  // namespace
}  // namespace qm
