// Settings: defaults, the stored names, kinds and byte layouts, the round
// trip through a store, values of the wrong kind or size, comma text and
// ColorToHtml.
#include "core/shell/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/shell/comma_text.h"
#include "core/shell/message_sink.h"
#include "core/shell/settings_store.h"
#include "core/util/coding.h"

namespace qm {
namespace {

using Value = TMemorySettingsStore::Value;

// Value holds a kind, an integer and a byte string; each helper fills only the part its kind uses.
Value Integer(uint32_t v) { return Value{TStoreKind::kInteger, v, {}}; }
Value String(std::string s) { return Value{TStoreKind::kString, 0, std::move(s)}; }
Value Binary(std::string b) { return Value{TStoreKind::kBinary, 0, std::move(b)}; }
// Stores the double's 64 bits as two 32-bit words, low half first. This gives the 8-byte block
// that the first-save test compares against the saved LeftTopPct.
Value Fraction(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  std::string b;
  PutFixed32(&b, static_cast<uint32_t>(bits));
  PutFixed32(&b, static_cast<uint32_t>(bits >> 32));
  return Binary(b);
}

TEST(SettingsTest, DefaultsMatchTheDocumentedValues) {
  const TSettings s;
  // The two Bible-text records differ only in marks and links.
  EXPECT_TRUE(s.BibleView.ShowParagraphMarks && s.BibleView.LinkCommentaries && s.BibleView.LinkDictionaries &&
              s.BibleView.ShowEditLinks);
  EXPECT_FALSE(s.VerseListView.ShowParagraphMarks || s.VerseListView.LinkCommentaries ||
               s.VerseListView.LinkDictionaries || s.VerseListView.ShowEditLinks);
  for (const TPropertiesBibleView* v : {&s.BibleView, &s.VerseListView}) {
    EXPECT_TRUE(v->ColumnMode);
    EXPECT_FALSE(v->ParaMode || v->ShowFootnotes);
    // Colour values keep their top byte in settings; only ColorToHtml drops it.
    EXPECT_EQ(v->BackgroundColor, 0x80000005u);
    EXPECT_EQ(v->TextColor, 0x80000008u);
    EXPECT_EQ(v->FootnotesColor, 0x00800080u);
    EXPECT_EQ(v->StrongsLinkColor, 0x00008000u);
    EXPECT_EQ(v->CommentLinkColor, 0x00808000u);
    EXPECT_EQ(v->DictLinkColor, 0x00008080u);
    EXPECT_EQ(v->ItalicsMode, 0);
    EXPECT_EQ(v->MainFont, "Arial");
    EXPECT_EQ(v->MainSize, 10);
  }
  for (const TPropertiesResourceView* v : {&s.DictView, &s.CommentView}) {
    EXPECT_EQ(v->TextColor, 0x80000008u);
    EXPECT_EQ(v->BackgroundColor, 0x80000005u);
    EXPECT_EQ(v->LinkColor, 0x00FF0000u);
    EXPECT_EQ(v->MainFont, "Arial");
    EXPECT_EQ(v->MainSize, 10);
  }
  EXPECT_EQ(s.KeyHiLightColor, 0x000000FFu);
  EXPECT_EQ(s.LeftPanelPct, 0.45);
  EXPECT_EQ(s.LeftTopPct, 0.5);
  EXPECT_EQ(s.RightBottomPct, 0.45);
  EXPECT_TRUE(s.ViewVerseList && s.ViewBible && s.ViewDict && s.ViewComment && s.ClosedMaximized && s.PopupKJBC);
  EXPECT_FALSE(s.LinkMultipleVerses || s.IncludeBrackets || s.IncludeFootnotes || s.IncludeVersionTag);
  EXPECT_EQ(s.LastBibleVerse, 26046);
  EXPECT_EQ(s.StartupVerse, 0);
  EXPECT_EQ(s.SearchBibleDefault, 0);
  EXPECT_EQ(s.VerseExportStyle, 0);
  EXPECT_EQ(s.HebrewFontName, "Basic Hebrew");
  EXPECT_EQ(s.GreekFontName, "Symbol");
  EXPECT_EQ(s.VerseListPageSize, 100);
  for (const TBookmarkSlot& b : s.Bookmarks) EXPECT_EQ(b, TBookmarkSlot{});
}

// With an empty store, loading leaves every field at its default.
TEST(SettingsTest, FirstRunKeepsDefaultsAndFirstSaveWritesEveryValue) {
  TMemorySettingsStore store;
  TSettings s;
  LoadSettings(s, store);
  EXPECT_EQ(s, TSettings{});

  ASSERT_TRUE(SaveSettings(s, store, nullptr));
  const TMemorySettingsStore::Key* key = store.GetKey(kSettingsKey);
  ASSERT_NE(key, nullptr);
  // 10 bookmarks, 2 x 15 Bible-text, 2 x 5 resource, 4 formatting, 3
  // proportions, 5 window state, 9 single values, 4 string lists.
  EXPECT_EQ(key->size(), 75u);

  // Each saved name must be present with the expected kind. Binary blocks must also have the
  // listed size: 95 for a bookmark, 4 for a colour, 8 for a proportion.
  struct Case {
    const char* name;
    TStoreKind kind;
    size_t size;  // bytes of a binary block, 0 otherwise
  };
  const Case cases[] = {
      {"Bookmark 0", TStoreKind::kBinary, 95},          {"Bookmark 9", TStoreKind::kBinary, 95},
      {"BibleView ColumnMode", TStoreKind::kInteger, 0}, {"VerseListView ShowFootnotes", TStoreKind::kInteger, 0},
      {"BibleView BackgroundColor", TStoreKind::kBinary, 4}, {"VerseListView DictLinkColor", TStoreKind::kBinary, 4},
      {"BibleView ItalicsMode", TStoreKind::kInteger, 0}, {"BibleView MainSize", TStoreKind::kInteger, 0},
      {"BibleView MainFont", TStoreKind::kString, 0},   {"DictView LinkColor", TStoreKind::kBinary, 4},
      {"CommentView MainFont", TStoreKind::kString, 0}, {"Formatting VerseExportStyle", TStoreKind::kInteger, 0},
      {"Formatting IncludeVersionTag", TStoreKind::kInteger, 0}, {"LeftPanelPct", TStoreKind::kBinary, 8},
      {"RightBottomPct", TStoreKind::kBinary, 8},       {"ClosedMaximized", TStoreKind::kInteger, 0},
      {"KeyHiLightColor", TStoreKind::kBinary, 4},      {"LastBibleVerse", TStoreKind::kInteger, 0},
      {"PopupKJBC", TStoreKind::kInteger, 0},           {"Theme", TStoreKind::kInteger, 0},           {"SearchKeyHistory", TStoreKind::kString, 0},
      {"ExcludeFromLinking", TStoreKind::kString, 0},   {"ActiveResources", TStoreKind::kString, 0},
      {"ParallelVersions", TStoreKind::kString, 0},
      {"CommentaryFollowsBible", TStoreKind::kInteger, 0}, {"BookFollowsBible", TStoreKind::kInteger, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value* v = store.GetValue(kSettingsKey, c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, c.kind);
    if (c.kind == TStoreKind::kBinary) {
      EXPECT_EQ(v->bytes.size(), c.size);
    }
  }
  // These fields are never written, and the round-trip test shows that loading leaves them at
  // whatever the loading object already held.
  for (const char* never : {"BibleView ShowParagraphMarks", "VerseListView ShowParagraphMarks", "HebrewFontName",
                            "GreekFontName", "VerseListPageSize"}) {
    EXPECT_EQ(store.GetValue(kSettingsKey, never), nullptr) << never;
  }
  // Bools are 0 or 1; colours and fractions little-endian.
  EXPECT_EQ(store.GetValue(kSettingsKey, "ViewDict")->integer, 1u);
  EXPECT_EQ(store.GetValue(kSettingsKey, "LinkMultipleVerses")->integer, 0u);
  // 0x000000FF is written low byte first: FF 00 00 00.
  EXPECT_EQ(store.GetValue(kSettingsKey, "KeyHiLightColor")->bytes, std::string("\xFF\0\0\0", 4));
  EXPECT_EQ(store.GetValue(kSettingsKey, "LeftTopPct")->bytes, Fraction(0.5).bytes);
}

// Gives each stored field a non-default value that loading accepts, so a field saved or loaded
// under another name breaks the round trip. Sizes 17, 6, 12 and 20 fall within the accepted 6 to
// 20. VerseListView and CommentView are then made to differ from their twins, so swapping the
// paired records would also be caught.
TSettings EveryFieldChanged() {
  TSettings s;
  for (TPropertiesBibleView* v : {&s.BibleView, &s.VerseListView}) {
    v->ColumnMode = !v->ColumnMode;
    v->ParaMode = !v->ParaMode;
    v->LinkCommentaries = !v->LinkCommentaries;
    v->LinkDictionaries = !v->LinkDictionaries;
    v->ShowEditLinks = !v->ShowEditLinks;
    v->ShowFootnotes = !v->ShowFootnotes;
    v->BackgroundColor = 0x00112233;
    v->TextColor = 0x00445566;
    v->FootnotesColor = 0x00778899;
    v->StrongsLinkColor = 0x00AABBCC;
    v->CommentLinkColor = 0x00DDEEFF;
    // The top byte 0x80 is accepted with a small low byte. Elsewhere 0x8000001E loads but
    // 0x8000001F is refused.
    v->DictLinkColor = 0x80000001;
    v->ItalicsMode = 2;
    v->MainFont = "Courier New";
    v->MainSize = 17;
  }
  s.VerseListView.MainSize = 6;
  for (TPropertiesResourceView* v : {&s.DictView, &s.CommentView}) {
    v->BackgroundColor = 0x00010203;
    v->TextColor = 0x00040506;
    v->LinkColor = 0x00070809;
    v->MainFont = "Times New Roman";
    v->MainSize = 12;
  }
  s.CommentView.MainSize = 20;
  s.KeyHiLightColor = 0x0000FF00;
  s.VerseExportStyle = 5;
  s.IncludeBrackets = s.IncludeFootnotes = s.IncludeVersionTag = true;
  // Bookmark fields are kind, abbreviation, position and caption, matching the packed 95-byte
  // layout tested below.
  s.Bookmarks[0] = TBookmarkSlot{kBookmarkPassage, "KJV", 26046, "Joh 1:1"};
  s.Bookmarks[3] = TBookmarkSlot{kBookmarkComment, "SME", 0, "Genesis 1:1"};
  s.Bookmarks[9] = TBookmarkSlot{kBookmarkBookEntry, "Easton", -1, "Aaron's rod"};
  s.LeftPanelPct = 0.3;
  s.LeftTopPct = 0.25;
  s.RightBottomPct = 0.7;
  s.ViewVerseList = s.ViewBible = s.ViewDict = s.ViewComment = s.ClosedMaximized = false;
  s.PopupKJBC = false;
  s.LinkMultipleVerses = true;
  s.CommentaryFollowsBible = s.BookFollowsBible = true;
  s.StartupVerse = 1;
  s.LastBibleVerse = 1;
  s.SearchBibleDefault = 1;
  s.Theme = 2;
  // The items include spaces, quotes and a comma, so saving has to quote and double quotes for
  // them to come back.
  s.SearchKeyHistory = {"love one another", "h430", "say \"amen\"", "a,b"};
  s.ExcludeFromLinking.Add("MHC");
  s.ExcludeFromLinking.Add("easton");
  // Five items is the most ActiveResources keeps, as the bounded-lists test shows.
  s.ActiveResources = {"KJV", "SME", "26045", "Easton", "12"};
  SetParallelVersionsFor(s, "KJV", {"WEB", "RV 1909"});
  SetParallelVersionsFor(s, "WEB", {"KJV"});
  return s;
}

// Covers every stored field at once. The comparison uses TSettings equality, so any field lost or
// altered on the way fails here.
TEST(SettingsTest, SaveThenLoadRestoresEveryStoredField) {
  TMemorySettingsStore store;
  const TSettings saved = EveryFieldChanged();
  ASSERT_TRUE(SaveSettings(saved, store, nullptr));
  TSettings loaded;
  LoadSettings(loaded, store);
  EXPECT_EQ(loaded, saved);

  // What is never stored keeps the loading object's value.
  TSettings other;
  // Each of these differs from the default, so the checks below would catch a load that reset
  // unstored fields.
  other.HebrewFontName = "X";
  other.VerseListPageSize = 7;
  other.BibleView.ShowParagraphMarks = false;
  LoadSettings(other, store);
  EXPECT_EQ(other.HebrewFontName, "X");
  EXPECT_EQ(other.VerseListPageSize, 7);
  EXPECT_FALSE(other.BibleView.ShowParagraphMarks);
}

// Each case gets its own store holding one bad value. The whole settings object must still equal
// the defaults, showing the bad value is ignored without disturbing the others.
TEST(SettingsTest, ValuesOfTheWrongKindOrSizeKeepTheDefault) {
  struct Case {
    const char* name;
    Value value;
  };
  std::string bad_kind = EncodeBookmarkSlot(TBookmarkSlot{kBookmarkPassage, "KJV", 5, "Ge 1:5"});
  // The first byte of the kind field is overwritten with 7. The case list shows this slot is
  // refused on load. The case list also shows proportions of 0, below 0, above 1 and NaN are
  // refused, as is ItalicsMode 256.
  bad_kind[0] = 7;
  const Case cases[] = {
      {"BibleView MainSize", String("14")},
      {"BibleView MainFont", Integer(3)},
      {"ViewDict", String("0")},
      {"ViewBible", Binary(std::string(4, '\0'))},
      {"KeyHiLightColor", Binary("\x01\x02\x03")},
      {"KeyHiLightColor", Integer(0x00FF0000)},
      {"DictView LinkColor", Binary("\x01\x02\x03\x04\x05")},
      {"LeftTopPct", Binary(std::string(4, '\0'))},
      {"LeftPanelPct", Fraction(0.0)},
      {"RightBottomPct", Fraction(std::numeric_limits<double>::quiet_NaN())},
      {"LeftTopPct", Fraction(1.5)},
      {"LeftPanelPct", Fraction(-0.2)},
      {"BibleView ItalicsMode", Integer(256)},
      {"Bookmark 3", Binary(std::string(94, '\0'))},
      {"Bookmark 4", Binary(bad_kind)},
      {"Bookmark 5", String("KJV")},
      {"ActiveResources", Binary("KJV")},
      {"ExcludeFromLinking", Integer(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemorySettingsStore store;
    store.SetValue(kSettingsKey, c.name, c.value);
    TSettings s;
    LoadSettings(s, store);
    EXPECT_EQ(s, TSettings{});
  }
}

// Loads one valid value into an otherwise empty store. The result must equal the defaults with
// only that change applied.
TEST(SettingsTest, OnlyTheStoredValuesChange) {
  struct Case {
    const char* name;
    Value value;
    // Receives default settings and sets the one field the stored value should change.
    void (*expect)(TSettings&);  // applies the expected change to the defaults
  };
  const Case cases[] = {
      {"BibleView MainSize", Integer(14), [](TSettings& s) { s.BibleView.MainSize = 14; }},
      {"LeftTopPct", Fraction(0.3), [](TSettings& s) { s.LeftTopPct = 0.3; }},
      {"VerseListView ItalicsMode", Integer(1), [](TSettings& s) { s.VerseListView.ItalicsMode = 1; }},
      {"ViewDict", Integer(5), [](TSettings&) {}},
      {"ViewComment", Integer(0), [](TSettings& s) { s.ViewComment = false; }},
      {"LastBibleVerse", Integer(31102), [](TSettings& s) { s.LastBibleVerse = 31102; }},
      {"BibleView MainSize", Integer(20), [](TSettings& s) { s.BibleView.MainSize = 20; }},
      {"DictView MainSize", Integer(6), [](TSettings& s) { s.DictView.MainSize = 6; }},
      {"VerseListView BackgroundColor", Binary(std::string("\x1e\0\0\x80", 4)),
       [](TSettings& s) { s.VerseListView.BackgroundColor = 0x8000001E; }},
      {"SearchKeyHistory", String("grace,Grace,,faith,grace"),
       [](TSettings& s) { s.SearchKeyHistory = {"grace", "faith"}; }},
      {"CommentView TextColor", Binary(std::string("\x11\x22\x33\x00", 4)),
       [](TSettings& s) { s.CommentView.TextColor = 0x00332211u; }},
      {"Bookmark 0", Binary(EncodeBookmarkSlot(TBookmarkSlot{kBookmarkPassage, "KJV", 1, "Ge 1:1"})),
       [](TSettings& s) { s.Bookmarks[0] = TBookmarkSlot{kBookmarkPassage, "KJV", 1, "Ge 1:1"}; }},
      // No book loaded at the last close: the two empty items at the end do
      // not come back.
      {"ActiveResources", String("KJV,SME,26045,,"),
       [](TSettings& s) { s.ActiveResources = {"KJV", "SME", "26045", ""}; }},
      {"ExcludeFromLinking", String("zeta,Alpha,beta"),
       [](TSettings& s) {
         // The set is built in a different order from the stored text, so equality depends only on
         // its members.
         for (const char* a : {"beta", "zeta", "Alpha"}) s.ExcludeFromLinking.Add(a);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemorySettingsStore store;
    store.SetValue(kSettingsKey, c.name, c.value);
    TSettings loaded;
    LoadSettings(loaded, store);
    TSettings expected;
    c.expect(expected);
    EXPECT_EQ(loaded, expected);
  }
}

// Hand-edited or damaged values that no control offers: each keeps the
// default, and the next save writes the default, never a wrapped number.
TEST(SettingsTest, ValuesNoControlOffersKeepTheDefaultAndAreNotWrittenBack) {
  struct Case {
    const char* name;
    Value value;
  };
  // Raw 32-bit patterns that read as -1, the largest int and the smallest int when taken as
  // signed.
  const uint32_t kMinusOne = 0xFFFFFFFFu;
  const uint32_t kHuge = 0x7FFFFFFFu;
  const uint32_t kMostNegative = 0x80000000u;
  std::vector<Case> cases;
  // Font sizes 6 to 20 load, so 5 and 21 sit just outside that range. 0, huge values and negative
  // patterns must not wrap into it.
  for (const char* size : {"BibleView MainSize", "VerseListView MainSize", "DictView MainSize",
                           "CommentView MainSize"}) {
    for (uint32_t v : {1500u, 21u, 5u, 0u, kMinusOne, kHuge, kMostNegative}) cases.push_back({size, Integer(v)});
  }
  // Export style 5 loads in the round trip, so 6 is the first value refused.
  for (uint32_t v : {6u, 1500u, kMinusOne, kHuge, kMostNegative}) {
    cases.push_back({"Formatting VerseExportStyle", Integer(v)});
  }
  // Both fields load 0 and 1; 2 is the first refused value.
  for (const char* choice : {"StartupVerse", "SearchBibleDefault"}) {
    for (uint32_t v : {2u, 1500u, kMinusOne, kHuge, kMostNegative}) cases.push_back({choice, Integer(v)});
  }
  // Verse numbers 1 and 31102 load; 0 and 31103 are just outside.
  for (uint32_t v : {0u, 31103u, 1500000u, kMinusOne, kMostNegative}) cases.push_back({"LastBibleVerse", Integer(v)});
  // Theme 2 loads and 3 is refused. ItalicsMode likewise accepts 2 and refuses 3.
  for (uint32_t v : {3u, kMinusOne, kMostNegative}) cases.push_back({"Theme", Integer(v)});
  for (uint32_t v : {3u, 255u, kMinusOne}) cases.push_back({"BibleView ItalicsMode", Integer(v)});
  // Little-endian colours whose top byte is 0x01, 0xFF or 0x40, or 0x80 with low byte 0x1F, are
  // all refused.
  for (const char* color : {"BibleView TextColor", "DictView LinkColor", "KeyHiLightColor"}) {
    for (const char* bytes : {"\x01\x02\x03\x01", "\xff\xff\xff\xff", "\x1f\0\0\x80", "\0\0\0\x40"}) {
      cases.push_back({color, Binary(std::string(bytes, 4))});
    }
  }
  // Font names that are empty, a million characters long, or contain a newline are refused.
  for (const char* font : {"BibleView MainFont", "CommentView MainFont"}) {
    cases.push_back({font, String("")});
    cases.push_back({font, String(std::string(1'000'000, 'A'))});
    cases.push_back({font, String("Arial\nBold")});
  }
  for (const Case& c : cases) {
    // Names the case in the failure trace: integers as decimal, other values by their first 12
    // bytes.
    SCOPED_TRACE(std::string(c.name) + " = " +
                 (c.value.kind == TStoreKind::kInteger ? std::to_string(c.value.integer)
                                                       : c.value.bytes.substr(0, 12)));
    TMemorySettingsStore store;
    store.SetValue(kSettingsKey, c.name, c.value);
    TSettings s;
    LoadSettings(s, store);
    EXPECT_EQ(s, TSettings{});
    ASSERT_TRUE(SaveSettings(s, store, nullptr));
    TMemorySettingsStore fresh;
    ASSERT_TRUE(SaveSettings(TSettings{}, fresh, nullptr));
    // Saving after the bad load must write exactly what a fresh default save writes for that name.
    EXPECT_EQ(*store.GetValue(kSettingsKey, c.name), *fresh.GetValue(kSettingsKey, c.name));
  }
}

// The 5000 terms are cut to kSearchHistoryLength, keeping the earliest. term0 through term19
// survive, so that length is 20. Resources past the fifth are dropped.
TEST(SettingsTest, StoredListsAreBoundedAsTheirUsersKeepThem) {
  std::string long_history;
  for (int i = 0; i < 5000; ++i) long_history += "term" + std::to_string(i) + ",";
  TMemorySettingsStore store;
  store.SetValue(kSettingsKey, "SearchKeyHistory", String(long_history));
  store.SetValue(kSettingsKey, "ActiveResources", String("KJV,SME,26045,Easton,12,extra,more"));
  TSettings s;
  LoadSettings(s, store);
  ASSERT_EQ(s.SearchKeyHistory.size(), kSearchHistoryLength);
  EXPECT_EQ(s.SearchKeyHistory.front(), "term0");
  EXPECT_EQ(s.SearchKeyHistory.back(), "term19");
  EXPECT_EQ(s.ActiveResources, (std::vector<std::string>{"KJV", "SME", "26045", "Easton", "12"}));
}

// Each entry is "Bible|version|version", and lookup matches the Bible name ignoring case.
TEST(SettingsTest, ParallelVersionsAreKeptPerBible) {
  TSettings s;
  EXPECT_TRUE(ParallelVersionsFor(s, "KJV").empty());
  SetParallelVersionsFor(s, "KJV", {"WEB", "RV1909"});
  SetParallelVersionsFor(s, "WEB", {"KJV"});
  EXPECT_EQ(ParallelVersionsFor(s, "kjv"), (std::vector<std::string>{"WEB", "RV1909"}));
  EXPECT_EQ(ParallelVersionsFor(s, "WEB"), (std::vector<std::string>{"KJV"}));
  // A new choice replaces the Bible's entry; an empty one forgets it.
  SetParallelVersionsFor(s, "KJV", {"RV1909"});
  SetParallelVersionsFor(s, "WEB", {});
  EXPECT_EQ(s.ParallelVersions, (std::vector<std::string>{"KJV|RV1909"}));
  // What a hand-edited store holds: empty names are left out.
  s.ParallelVersions = {"ASV||WEB|", "asv|KJV"};
  EXPECT_EQ(ParallelVersionsFor(s, "ASV"), (std::vector<std::string>{"WEB"}));
}

// A refused write makes SaveSettings return false, adds one message to the sink and leaves no
// settings key behind.
TEST(SettingsTest, UnwritableStoreReportsAndWritesNothing) {
  TMemorySettingsStore store;
  store.set_refuse_writes(true);
  TMessageList sink;
  EXPECT_FALSE(SaveSettings(TSettings{}, store, &sink));
  EXPECT_EQ(sink.messages, std::vector<std::string>{"Error: Unable to write configuration to Registry."});
  EXPECT_FALSE(store.HasKey(kSettingsKey));
}

// Layout checked here: bytes 0-3 hold the kind (1 for a comment), byte 4 the abbreviation length,
// bytes 5-19 a 15-byte abbreviation, bytes 20-23 the position, byte 24 the caption length and
// bytes 25-94 a 70-byte caption. The total is 25 + 70 = 95.
TEST(BookmarkSlotTest, StoredLayoutIsPacked95Bytes) {
  const TBookmarkSlot slot{kBookmarkComment, "SME", 26045, "John 1:1"};
  const std::string b = EncodeBookmarkSlot(slot);
  ASSERT_EQ(b.size(), 95u);
  EXPECT_EQ(DecodeFixed32(b.data()), 1u);
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(b.substr(5, 3), "SME");
  EXPECT_EQ(b.substr(8, 12), std::string(12, '\0'));
  EXPECT_EQ(DecodeFixed32(b.data() + 20), 26045u);
  EXPECT_EQ(b[24], 8);
  EXPECT_EQ(b.substr(25, 8), "John 1:1");
  EXPECT_EQ(b.substr(33), std::string(62, '\0'));
  EXPECT_EQ(DecodeBookmarkSlot(b), slot);

  // A fresh slot: kind -1, no texts, position -1, zeros elsewhere.
  std::string fresh(95, '\0');
  // The kind and position fields are both written as 0xFFFFFFFF.
  EncodeFixed32(fresh.data(), 0xFFFFFFFF);
  EncodeFixed32(fresh.data() + 20, 0xFFFFFFFF);
  EXPECT_EQ(EncodeBookmarkSlot(TBookmarkSlot{}), fresh);

  // Texts are cut to their fields; a length byte larger than its field is
  // trusted only as far as the field reaches.
  const TBookmarkSlot longer{kBookmarkBookEntry, std::string(20, 'a'), -1, std::string(80, 'b')};
  // A 20-character abbreviation and an 80-character caption are cut to 15 and 70 on encode.
  const auto cut = DecodeBookmarkSlot(EncodeBookmarkSlot(longer));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->Abbreviation, std::string(15, 'a'));
  EXPECT_EQ(cut->Caption, std::string(70, 'b'));
  std::string lying = EncodeBookmarkSlot(slot);
  // Length bytes of 200 and 255 overstate the fields. Decoding reads only the 15 and 70 bytes the
  // fields hold.
  lying[4] = static_cast<char>(200);
  lying[24] = static_cast<char>(255);
  const auto clamped = DecodeBookmarkSlot(lying);
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->Abbreviation.size(), 15u);
  EXPECT_EQ(clamped->Caption.size(), 70u);
}

// Items with spaces, quotes, commas or tabs are quoted, and inner quotes are doubled. A lone empty
// item is written as "", while empty items within a longer list are left bare.
TEST(CommaTextTest, EncodesAsStored) {
  struct Case {
    std::vector<std::string> items;
    const char* text;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"KJV", "SME", "26045", "", ""}, "KJV,SME,26045,,"},
      {{"love one another"}, "\"love one another\""},
      {{"say \"amen\"", "a,b", "tab\there"}, "\"say \"\"amen\"\"\",\"a,b\",\"tab\there\""},
      {{"h430", "G3056"}, "h430,G3056"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListToCommaText(c.items), c.text);
}

// Whitespace-only text gives no items. Unquoted spaces split items, and spaces and control bytes
// around items are trimmed. Text after a closing quote starts a new item, and an unclosed quote
// runs to the end. A trailing comma adds just one empty item.
TEST(CommaTextTest, DecodesAsStored) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"\"\"", {""}},
      {"KJV,SME,26045,,", {"KJV", "SME", "26045", ""}},
      {"\"love one another\",h430", {"love one another", "h430"}},
      {"love one", {"love", "one"}},
      {"a , b ,c", {"a", "b", "c"}},
      {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}},
      {"\"say \"\"amen\"\"\"", {"say \"amen\""}},
      {"\"unclosed, quote", {"unclosed, quote"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"  x\x01,\x02y", {"x", "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CommaTextToList(c.text), c.items) << c.text;
  // A zero byte ends the text.
  EXPECT_EQ(CommaTextToList(std::string_view("a,b\0,c", 6)), (std::vector<std::string>{"a", "b"}));

  // Lists round-trip unless they end in empty items.
  const std::vector<std::string> lists[] = {{"a b", "", "c"}, {"\"", ",", " "}, {"x"}, {""}};
  // {""} survives because a lone empty item is encoded as "" rather than nothing.
  for (const auto& l : lists) EXPECT_EQ(CommaTextToList(ListToCommaText(l)), l);
}

// The low byte becomes the first hex pair, so 0x00123456 gives "563412". The top byte is ignored,
// which is why 0xFFFFFFFF gives "FFFFFF".
TEST(ColorToHtmlTest, RedGreenBlueWithoutTheTopByte) {
  const std::pair<TColor, const char*> cases[] = {
      {0x00FF0000, "0000FF"}, {0x000080FF, "FF8000"}, {0x80000005, "050000"},
      {0x000000FF, "FF0000"}, {0x00123456, "563412"}, {0xFFFFFFFF, "FFFFFF"},
  };
  for (const auto& [color, html] : cases) EXPECT_EQ(ColorToHtml(color), html);
}

}  // namespace
}  // namespace qm
