/*
 * Keeps TSettings in the settings store. StoredFields builds a table of value names, each bound to
 * a pointer to its TSettings member together with the range or limit its control offers. LoadField
 * and SaveField visit that same table, so reading and writing always use the same names and the
 * same order. LoadSettings and SaveSettings open kSettingsKey, handle the bookmark slots first,
 * walk the table, and close the key. Parallel-version helpers keep ParallelVersions items of the
 * form "bible|version|version", and ColorToHtml formats a colour for HTML.
 */
#include "core/shell/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <variant>

#include "core/refs/verse_sets.h"
#include "core/shell/comma_text.h"
#include "core/shell/message_sink.h"
#include "core/shell/settings_store.h"
#include "core/util/ansi.h"
#include "core/util/coding.h"

namespace qm {

TPropertiesBibleView DefaultVerseListView() {
  TPropertiesBibleView v;
  v.ShowParagraphMarks = false;
  v.LinkCommentaries = false;
  v.LinkDictionaries = false;
  v.ShowEditLinks = false;
  return v;
}

namespace {

// One stored setting: its value name, where it lives in TSettings and which
// values its control offers. The kind of the reference decides the stored
// kind. A stored value outside what the control offers is not taken: the
// setting keeps the value it had (its default at start-up), so a hand-edited
// or damaged store can neither hang the display nor be written back wrapped.
struct IntField { int32_t* v; int32_t lo; int32_t hi; };
// The colour is stored as four bytes and accepted only if IsOfferedColor passes.
struct ColorField { TColor* v; };
// fallback is written when the stored fraction cannot be laid out. Unlike the other kinds, a bad
// fraction replaces the current value.
struct FractionField { double* v; double fallback; };
struct ItalicsField { uint8_t* v; };
struct FontField { std::string* v; };
// max_items caps the loaded list. unique drops empty and repeated items (ignoring case); without
// it, empty items keep their place.
struct ListField { std::vector<std::string>* v; size_t max_items; bool unique; };
using FieldRef = std::variant<bool*, IntField, ColorField, FractionField, ItalicsField, FontField, ListField,
                              TSortedStringList*>;
// name is the full value name in the store, such as "BibleView MainSize".
struct Field {
  std::string name;
  FieldRef ref;
};

// ShowParagraphMarks is not added, so it is neither loaded nor saved. Both Bible panes share these
// names under different prefixes.
void AddBibleView(std::vector<Field>& f, const std::string& prefix, TPropertiesBibleView& v) {
  const std::string p = prefix + " ";
  f.push_back({p + "ColumnMode", &v.ColumnMode});
  f.push_back({p + "ParaMode", &v.ParaMode});
  f.push_back({p + "LinkCommentaries", &v.LinkCommentaries});
  f.push_back({p + "LinkDictionaries", &v.LinkDictionaries});
  f.push_back({p + "ShowEditLinks", &v.ShowEditLinks});
  f.push_back({p + "ShowFootnotes", &v.ShowFootnotes});
  f.push_back({p + "BackgroundColor", ColorField{&v.BackgroundColor}});
  f.push_back({p + "TextColor", ColorField{&v.TextColor}});
  f.push_back({p + "FootnotesColor", ColorField{&v.FootnotesColor}});
  f.push_back({p + "StrongsLinkColor", ColorField{&v.StrongsLinkColor}});
  f.push_back({p + "CommentLinkColor", ColorField{&v.CommentLinkColor}});
  f.push_back({p + "DictLinkColor", ColorField{&v.DictLinkColor}});
  f.push_back({p + "ItalicsMode", ItalicsField{&v.ItalicsMode}});
  f.push_back({p + "MainSize", IntField{&v.MainSize, kMinFontSize, kMaxFontSize}});
  f.push_back({p + "MainFont", FontField{&v.MainFont}});
}

// The book and commentary panes store the same five values, told apart by the prefix.
void AddResourceView(std::vector<Field>& f, const std::string& prefix, TPropertiesResourceView& v) {
  const std::string p = prefix + " ";
  f.push_back({p + "BackgroundColor", ColorField{&v.BackgroundColor}});
  f.push_back({p + "TextColor", ColorField{&v.TextColor}});
  f.push_back({p + "LinkColor", ColorField{&v.LinkColor}});
  f.push_back({p + "MainSize", IntField{&v.MainSize, kMinFontSize, kMaxFontSize}});
  f.push_back({p + "MainFont", FontField{&v.MainFont}});
}

// Every stored value except the bookmarks, in the order they are written.
std::vector<Field> StoredFields(TSettings& s) {
  // The entries point into s, so the table is rebuilt for each load or save and must not outlive
  // s.
  std::vector<Field> f;
  AddBibleView(f, "BibleView", s.BibleView);
  AddBibleView(f, "VerseListView", s.VerseListView);
  AddResourceView(f, "DictView", s.DictView);
  AddResourceView(f, "CommentView", s.CommentView);
  // The range 0..5 matches the six export styles, so a stored 6 is ignored.
  f.push_back({"Formatting VerseExportStyle", IntField{&s.VerseExportStyle, 0, 5}});
  f.push_back({"Formatting IncludeBrackets", &s.IncludeBrackets});
  f.push_back({"Formatting IncludeFootnotes", &s.IncludeFootnotes});
  f.push_back({"Formatting IncludeVersionTag", &s.IncludeVersionTag});
  f.push_back({"LeftPanelPct", FractionField{&s.LeftPanelPct, kDefaultLeftPanelPct}});
  f.push_back({"LeftTopPct", FractionField{&s.LeftTopPct, kDefaultLeftTopPct}});
  f.push_back({"RightBottomPct", FractionField{&s.RightBottomPct, kDefaultRightBottomPct}});
  f.push_back({"ViewVerseList", &s.ViewVerseList});
  f.push_back({"ViewBible", &s.ViewBible});
  f.push_back({"ViewDict", &s.ViewDict});
  f.push_back({"ViewComment", &s.ViewComment});
  f.push_back({"ClosedMaximized", &s.ClosedMaximized});
  f.push_back({"KeyHiLightColor", ColorField{&s.KeyHiLightColor}});
  // The verse must lie within the standard verse count; 0 or a larger index keeps the default
  // 26046.
  f.push_back({"LastBibleVerse", IntField{&s.LastBibleVerse, 1, kVerseCountStandard}});
  f.push_back({"SearchBibleDefault", IntField{&s.SearchBibleDefault, 0, 1}});
  f.push_back({"StartupVerse", IntField{&s.StartupVerse, 0, 1}});
  f.push_back({"LinkMultipleVerses", &s.LinkMultipleVerses});
  f.push_back({"Theme", IntField{&s.Theme, 0, 2}});
  f.push_back({"PopupKJBC", &s.PopupKJBC});
  f.push_back({"CommentaryFollowsBible", &s.CommentaryFollowsBible});
  f.push_back({"BookFollowsBible", &s.BookFollowsBible});
  f.push_back({"SearchKeyHistory", ListField{&s.SearchKeyHistory, kSearchHistoryLength, true}});
  f.push_back({"ExcludeFromLinking", &s.ExcludeFromLinking});
  f.push_back({"ActiveResources", ListField{&s.ActiveResources, kActiveResourceCount, false}});
  f.push_back({"ParallelVersions", ListField{&s.ParallelVersions, kMaxParallelVersionEntries, true}});
  return f;
}

// The low 32 bits are written first, then the high 32, giving the 8-byte block that DecodeDouble
// reads.
std::string EncodeDouble(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  std::string out;
  PutFixed32(&out, static_cast<uint32_t>(bits));
  PutFixed32(&out, static_cast<uint32_t>(bits >> 32));
  return out;
}

// The caller must pass at least 8 bytes; LoadField checks for exactly 8 first.
double DecodeDouble(const std::string& b) {
  const uint64_t bits = DecodeFixed32(b.data()) | (static_cast<uint64_t>(DecodeFixed32(b.data() + 4)) << 32);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Colours the pickers offer: any red-green-blue value (top byte 0) or one of
// the system colours 0 .. 30 (0x80000000 + n).
bool IsOfferedColor(TColor c) { return (c & 0xFF000000u) == 0 || (c >= 0x80000000u && c <= 0x8000001Eu); }

// A face name as a font list shows one: not empty, printable, not longer
// than any installed face name.
bool IsPlausibleFontName(const std::string& name) {
  // kMaxFontNameLength is 100, so a 101-character name, or one containing a tab or other control
  // byte, is ignored.
  if (name.empty() || name.size() > kMaxFontNameLength) return false;
  for (unsigned char ch : name) {
    if (ch < 0x20 || ch == 0x7F) return false;
  }
  return true;
}

// The first max_items items, without empty ones and (when unique) without
// repeats.
std::vector<std::string> BoundedList(std::vector<std::string> items, size_t max_items, bool unique) {
  // With unique and max 2, ["KJV","kjv","","ASV"] gives ["KJV","ASV"]. Without unique, ["", "X"]
  // is kept as it is.
  std::vector<std::string> out;
  for (std::string& item : items) {
    if (out.size() == max_items) break;
    if (unique && (item.empty() || std::any_of(out.begin(), out.end(), [&](const std::string& kept) {
                     return AnsiSameText(kept, item);
                   }))) {
      continue;
    }
    out.push_back(std::move(item));
  }
  return out;
}

// Merges the lambdas below into one callable, so std::visit picks the lambda whose parameter
// matches the variant's current alternative.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// This deduction guide lets Overloaded{...} be written without naming the lambda types.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Each alternative reads its own kind of value. A missing value, or one of another kind, leaves
// the member untouched.
void LoadField(TSettingsStore& store, const Field& field) {
  const std::string& name = field.name;
  std::visit(Overloaded{
                 [&](bool* v) {
                   if (auto x = store.ReadBool(name)) *v = *x;
                 },
                 [&](IntField f) {
                   auto x = store.ReadInteger(name);
                   if (!x) return;
                   // A stored 0xFFFFFFFF becomes -1 here and fails every range that starts at 0 or
                   // above. A stored MainSize of 30 fails 6..20 and keeps 10.
                   const auto n = static_cast<int32_t>(*x);
                   if (n >= f.lo && n <= f.hi) *f.v = n;
                 },
                 [&](ColorField c) {
                   auto b = store.ReadBinary(name);
                   // Any block other than exactly four bytes is ignored, as is a colour with a top
                   // byte that is neither 0 nor a system colour 0..30.
                   if (!b || b->size() != 4) return;
                   const TColor color = DecodeFixed32(b->data());
                   if (IsOfferedColor(color)) *c.v = color;
                 },
                 [&](FractionField f) {
                   auto b = store.ReadBinary(name);
                   if (!b || b->size() != 8) return;
                   // A share of the window outside (0, 1) cannot be laid out;
                   // 0 is also what an unset splitter leaves behind.
                   const double d = DecodeDouble(*b);
                   *f.v = (std::isfinite(d) && d > 0.0 && d < 1.0) ? d : f.fallback;
                 },
                 [&](ItalicsField i) {
                   auto x = store.ReadInteger(name);
                   // Only 0, 1 and 2 fit; the narrowing to uint8_t happens after the check.
                   if (x && *x <= kMaxItalicsMode) *i.v = static_cast<uint8_t>(*x);
                 },
                 [&](FontField f) {
                   auto x = store.ReadString(name);
                   if (x && IsPlausibleFontName(*x)) *f.v = *x;
                 },
                 [&](ListField l) {
                   // The list is replaced wholesale by its bounded decoded form; an empty stored
                   // string empties it.
                   if (auto x = store.ReadString(name)) *l.v = BoundedList(CommaTextToList(*x), l.max_items, l.unique);
                 },
                 [&](TSortedStringList* v) {
                   if (auto x = store.ReadString(name)) {
                     // Clearing first makes the stored list replace the defaults rather than add
                     // to them.
                     v->Clear();
                     for (auto& item : CommaTextToList(*x)) v->Add(std::move(item));
                   }
                 },
             },
             field.ref);
}

// Every field is written unconditionally. Integers go out as their unsigned bit pattern, which
// LoadField's signed cast turns back into the same value.
void SaveField(TSettingsStore& store, const Field& field) {
  const std::string& name = field.name;
  std::visit(Overloaded{
                 [&](bool* v) { store.WriteBool(name, *v); },
                 [&](IntField f) { store.WriteInteger(name, static_cast<uint32_t>(*f.v)); },
                 [&](ColorField c) {
                   std::string b;
                   PutFixed32(&b, *c.v);
                   store.WriteBinary(name, b);
                 },
                 [&](FractionField f) { store.WriteBinary(name, EncodeDouble(*f.v)); },
                 [&](ItalicsField i) { store.WriteInteger(name, *i.v); },
                 [&](FontField f) { store.WriteString(name, *f.v); },
                 [&](ListField l) { store.WriteString(name, ListToCommaText(*l.v)); },
                 [&](TSortedStringList* v) { store.WriteString(name, ListToCommaText(v->items())); },
             },
             field.ref);
}

}  // namespace

// Slot 3 gives "Bookmark 3".
std::string BookmarkValueName(int slot) { return "Bookmark " + std::to_string(slot); }

namespace {

// The same separator joins the items in SetParallelVersionsFor and splits them in
// SplitParallelItem.
constexpr char kParallelSeparator = '|';

// Always returns at least one part. "A||B" gives ["A","","B"], and "" gives [""], so front() is
// safe for callers.
std::vector<std::string> SplitParallelItem(const std::string& item) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t bar = item.find(kParallelSeparator, from);
    parts.push_back(item.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return parts;
}

}  // namespace

// Only the first item whose leading part matches is used, and empty parts are skipped. For "kjv",
// the item "KJV|ASV||WEB" gives ["ASV","WEB"].
std::vector<std::string> ParallelVersionsFor(const TSettings& settings, const std::string& bible) {
  for (const std::string& item : settings.ParallelVersions) {
    std::vector<std::string> parts = SplitParallelItem(item);
    if (!AnsiSameText(parts.front(), bible)) continue;
    std::vector<std::string> versions;
    for (size_t i = 1; i < parts.size(); ++i) {
      if (!parts[i].empty()) versions.push_back(std::move(parts[i]));
    }
    return versions;
  }
  return {};
}

// Every existing item for the Bible is removed, and the new one is appended. Past 200 items the
// front one, the longest unchanged, is dropped; adding one item never needs more than one removal.
void SetParallelVersionsFor(TSettings& settings, const std::string& bible, const std::vector<std::string>& versions) {
  std::vector<std::string>& items = settings.ParallelVersions;
  std::erase_if(items, [&](const std::string& item) { return AnsiSameText(SplitParallelItem(item).front(), bible); });
  if (versions.empty()) return;
  std::string item = bible;
  for (const std::string& v : versions) item += kParallelSeparator + v;
  items.push_back(std::move(item));
  if (items.size() > kMaxParallelVersionEntries) items.erase(items.begin());
}

// When the key cannot be opened it returns at once, so CloseKey is called only for an opened key.
void LoadSettings(TSettings& settings, TSettingsStore& store) {
  if (!store.OpenKeyForRead(kSettingsKey)) return;
  for (int i = 0; i < kBookmarkCount; ++i) {
    auto b = store.ReadBinary(BookmarkValueName(i));
    if (!b) continue;
    // A block that DecodeBookmarkSlot rejects leaves the slot as it was.
    if (auto slot = DecodeBookmarkSlot(*b)) settings.Bookmarks[static_cast<size_t>(i)] = std::move(*slot);
  }
  // The table is built from this same settings object, so every read lands directly in its
  // members.
  for (const Field& f : StoredFields(settings)) LoadField(store, f);
  store.CloseKey();
}

bool SaveSettings(const TSettings& settings, TSettingsStore& store, TMessageSink* sink) {
  // No value is written when opening fails, so an earlier stored state stays whole.
  if (!store.OpenKeyForWrite(kSettingsKey)) {
    if (sink != nullptr) sink->ShowMessage("Error: Unable to write configuration to Registry.");
    return false;
  }
  for (int i = 0; i < kBookmarkCount; ++i) {
    // All ten slots are written, empty ones included, so a cleared bookmark overwrites its old
    // stored block.
    store.WriteBinary(BookmarkValueName(i), EncodeBookmarkSlot(settings.Bookmarks[static_cast<size_t>(i)]));
  }
  // StoredFields only reads through the pointers here.
  for (const Field& f : StoredFields(const_cast<TSettings&>(settings))) SaveField(store, f);
  store.CloseKey();
  return true;
}

// The low byte is red in 0x00BBGGRR, so it comes first. 0x00800080 gives "800080" and 0x000000FF
// gives "FF0000". Each part is masked to two hex digits, so the six digits plus the terminator fit
// the seven bytes.
std::string ColorToHtml(TColor color) {
  char buf[7];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return buf;
}

}  // namespace qm
