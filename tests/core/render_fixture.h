// Modules for the rendering and export tests, built once per test program
// in a temporary folder: a Bible with Strong's numbers, italics and
// footnotes (opened plain and with Strong's shown), a plain compare Bible, a
// Bible in its own font, Strong's data, two commentaries (one editable) and a
// book with verse links and an entry link.
#pragma once

#include <memory>
#include <string>

#include "core/modules/bible_module.h"
#include "core/modules/bible_writer.h"
#include "core/modules/book_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_module.h"
#include "core/modules/commentary_writer.h"
#include "core/modules/strongs_module.h"
#include "core/modules/strongs_writer.h"
#include "core/util/base205.h"
#include "support/test_support.h"

namespace qm::testing {

// Verse indexes of the standard versification.
inline constexpr int kGen1v1 = 1, kGen1v2 = 2, kGen1v3 = 3, kGen1v4 = 4, kGen1v5 = 5, kGen1v6 = 6;
// Indexes count from 1 at Genesis 1:1 with no gaps, so Genesis 1 holds indexes 1 to 31 and Genesis
// 2:1 is 32.
inline constexpr int kGen1v31 = 31, kGen2v1 = 32, kExo1v1 = 1534;
// Psalm 119 spans kPsalm119v176 - kPsalm119v1 + 1 = 176 indexes, which is why the hint tests pass
// 175 as the extra length to cover it whole.
inline constexpr int kPsalm119v1 = 15900, kPsalm119v176 = 16075;
inline constexpr int kPsalmsFirst = 13941, kPsalmsLast = 16401;  // 2461 verses
inline constexpr int kJohn1v1 = 26046, kJohn3v16 = 26137, kJohn3v17 = 26138;
inline constexpr int kLastVerse = 31102;

// Hebrew "elohim" in Windows-1255, Greek "logos" in the Symbol layout.
inline constexpr char kElohim[] = "\xE0\xEC\xE4\xE9\xED";
inline constexpr char kLogos[] = "logoV";
// A Hebrew font run (Windows-1255 "bereshit") that opens a verse.
inline constexpr char kHebrewVerse[] = "\x01\xE1\xF8\xE0\xF9\xE9\xFA\x08";

// Looks up text by index first, then by book and chapter, then falls back to DefaultVerseText; an
// index left out of the switch, such as kGen1v5, gets the default text, which the tests expect as
// "Text of Genesis 1:5.".
inline std::optional<std::string> MarkedText(int index, int b, int c, int v) {
  switch (index) {
    // The hint tests expect this verse as "In the beginning God created the heaven.", with the
    // Strong's tags and brackets stripped.
    case kGen1v1: return "In the beginning<H7225> God<H430> created<H1254> [the] heaven.";
    case kGen1v2: return "And the earth {Or, land} was void {Heb. emptiness} and dark.";
    case kGen1v3: return "And God said {Heb. spoke} Let there be light.";
    case kGen1v4: return "The LORD is the Lord's; no lordship of the lord";
    case kGen1v6: return "<<A Psalm.>> Sing [unto] him.";
    case kJohn1v1: return "In the beginning was the Word<G3056>.";
    default: break;
  }
  // Every verse of Psalm 119 repeats one tagged sentence and ends with its own number, so 119:12
  // ends in "Verse 12.", which lets the length-cut tests see how far a long range got.
  if (b == 19 && c == 119) {
    return "Blessed<H835> [are] the undefiled<H8549> in the way<H1870>, {Or, perfect} who walk<H1980> in the "
           "law<H8451> of the LORD<H3068>. Verse " + std::to_string(v) + ".";
  }
  return DefaultVerseText(index, b, c, v);
}

// Holds every test module for the life of the test program; the unique pointers keep each opened
// module alive, and TempDir owns the folder their files live in.
class RenderModules {
 public:
  // A function-local static is built on the first call only, and C++ makes that start thread-safe;
  // the first test to call Get pays for writing and opening every file.
  static RenderModules& Get() {
    static RenderModules m;
    return m;
  }

  const TQMBibleModule& Plain() const { return *plain_; }     // "TST", Strong's hidden
  const TQMBibleModule& Strongs() const { return *strongs_; }  // "TSTSL", Strong's shown
  const TQMBibleModule& Compare() const { return *compare_; }  // "CMP", no markup flags
  const TQMBibleModule& OwnFont() const { return *own_; }      // "OWN", font "Doulos"
  const TQMBibleModule& Hebrew() const { return *hebrew_; }    // "HEB", every verse a Hebrew run
  const TQMStrongsDataModule& StrongsData() const { return *strongs_data_; }
  const TQMCommentaryModuleArray& Commentaries() const { return commentaries_; }  // "CMT", "USR"
  const TQMDictionaryModuleArray& Books() const { return books_; }                // "BK"
  const TQMDictionaryModule& HebrewLexicon() const { return *hebrew_lexicon_; }
  // Returns the second commentary, which is "USR" only because its file is pushed after "cmt.qmc";
  // reordering the push_back calls changes what this returns.
  TQMCommentaryModule* Editable() const { return commentaries_[1].get(); }

 private:
  // Each file is written before it is opened, and the Bibles come first because the commentary
  // builders take plain_.
  RenderModules() {
    BibleModuleInfo marked{"Test Bible", "TST", "", true, true, false, true};
    BuildStandardBible(dir_.File("tst.qmb"), marked, MarkedText);
    plain_ = std::make_unique<TQMBibleModule>(dir_.File("tst.qmb"));
    // One file is opened twice so one instance shows Strong's numbers while the other hides them;
    // the overrides give the second its own title and abbreviation.
    strongs_ = std::make_unique<TQMBibleModule>(dir_.File("tst.qmb"));
    strongs_->SetShowStrongs(true);
    strongs_->SetTitleOverride("Test Bible with Strong's Links");
    strongs_->SetAbbrevOverride("TSTSL");

    // No text function is passed, so these verses do not come from MarkedText.
    BuildStandardBible(dir_.File("cmp.qmb"), BibleModuleInfo{"Compare Bible", "CMP", "", false, false, false, false});
    compare_ = std::make_unique<TQMBibleModule>(dir_.File("cmp.qmb"));
    BuildStandardBible(dir_.File("own.qmb"), BibleModuleInfo{"Own Font Bible", "OWN", "Doulos", false, true, true, true},
                       MarkedText);
    own_ = std::make_unique<TQMBibleModule>(dir_.File("own.qmb"));
    // Each verse is the Hebrew run, a space and its own index, so index 32 reads kHebrewVerse
    // followed by " 32".
    BuildStandardBible(dir_.File("heb.qmb"), BibleModuleInfo{"Hebrew Bible", "HEB", "", false, false, false, false},
                       [](int index, int, int, int) -> std::optional<std::string> {
                         return std::string(kHebrewVerse) + " " + std::to_string(index);
                       });
    hebrew_ = std::make_unique<TQMBibleModule>(dir_.File("heb.qmb"));

    // Only three Hebrew numbers and one Greek number get data; the tests expect an absent number
    // such as 5000 to give empty fields.
    StrongsDataWriter sw;
    sw.SetHebrew(7225, {"ryarb", "re'shiyth", "ray-sheeth'"});
    sw.SetHebrew(430, {kElohim, "'elohiym", "el-o-heem'"});
    sw.SetHebrew(1254, {"arb", "bara'", "baw-raw'"});
    sw.SetGreek(3056, {kLogos, "logos", "log'-os"});
    sw.WriteFile(dir_.File("stgdat.qm4"));
    strongs_data_ = std::make_unique<TQMStrongsDataModule>(dir_.File("stgdat.qm4"));

    // Comments are keyed one below the verse index.
    CommentaryModuleBuilder c1(CommentaryModuleInfo{"Test Commentary", "CMT", "CMT"}, plain_.get());
    c1.SetComment(kGen1v1 - 1, "On the beginning.");
    c1.SetComment(kGen1v3 - 1, "On light.");
    c1.WriteFile(dir_.File("cmt.qmc"));
    CommentaryModuleBuilder c2(CommentaryModuleInfo{"User Notes", "USR"}, plain_.get());
    c2.SetComment(kGen1v1 - 1, "Mine.");
    c2.WriteFile(dir_.File("usr.qmc"));
    commentaries_.push_back(std::make_unique<TQMCommentaryModule>(dir_.File("cmt.qmc")));
    commentaries_.push_back(std::make_unique<TQMCommentaryModule>(dir_.File("usr.qmc")));
    for (auto& c : commentaries_) c->SetShowLinks(true);

    BookModuleBuilder bk(BookModuleInfo{"Test Book", "BK", "BK", true});
    // Creation's item starts at kGen1v1 with length 2, which ExpandVerseLinkList turns into
    // indexes 1 to 3.
    bk.AddEntry("Creation", "See \x05" + IntToBase205(kGen1v1) + "+" + IntToBase205(2) + "\x08.");
    // The "\x06" "0" pair is two literals because a hex escape keeps reading hex digits, so
    // "\x060" would be a single escape rather than a byte followed by '0'.
    bk.AddEntry("God", "Also \x05" + IntToBase205(kGen1v1) + "\x08 and \x06" "0\x08.");
    bk.AddEntry("Light", "Light \x05" + IntToBase205(kGen1v3) + "\x08.");
    bk.WriteFile(dir_.File("bk.qmk"));
    books_.push_back(std::make_unique<TQMDictionaryModule>(dir_.File("bk.qmk")));
    books_[0]->SetShowLinks(true);

    // Entries H1 to H430 are added in order and only H430 has text, so any other number up to 430
    // finds an empty article.
    BookModuleBuilder lex(BookModuleInfo{"Hebrew Lexicon", "HLEX", "StrHeb", false});
    for (int n = 1; n <= 430; ++n) {
      lex.AddEntry("H" + std::to_string(n),
                   n == 430 ? "<b>'elohiym</b><p>plural of \x01\xE0\xEC\xE5\xE4\x08 <i>gods</i>; God &amp; "
                              "judges<br>See Hebrew for 433"
                            : "");
    }
    lex.WriteFile(dir_.File("hlex.qmk"));
    hebrew_lexicon_ = std::make_unique<TQMDictionaryModule>(dir_.File("hlex.qmk"));
  }

  // Declared first, so it exists before the constructor writes into it and is destroyed after the
  // modules below it.
  TempDir dir_;
  std::unique_ptr<TQMBibleModule> plain_, strongs_, compare_, own_, hebrew_;
  std::unique_ptr<TQMStrongsDataModule> strongs_data_;
  TQMCommentaryModuleArray commentaries_;
  TQMDictionaryModuleArray books_;
  std::unique_ptr<TQMDictionaryModule> hebrew_lexicon_;
};

}  // namespace qm::testing
