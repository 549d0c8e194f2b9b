#include "core/search/text_search.h"

#include <array>
#include <exception>

#include "core/export/entry_export.h"
#include "core/util/zlib_codec.h"

namespace qm {

namespace {

void LowerAsciiInPlace(std::string* s) {
  for (char& c : *s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
}

// One of 63 classes of a byte: one per letter (a..z and A..Z together), one
// per digit, the remaining bytes shared among 27 classes.
// Stripping display codes only removes bytes and puts a space for each tag,
// so every other byte of a match lies in the stored text (as it is or, when
// the search ignores case, as the other case of the letter): a text lacking
// the class of one of the needle's bytes cannot match.
uint64_t ByteClassBit(unsigned char b) {
  if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + ('a' - 'A'));
  if (b >= 'a' && b <= 'z') return uint64_t{1} << (b - 'a');
  if (b >= '0' && b <= '9') return uint64_t{1} << (26 + b - '0');
  return uint64_t{1} << (36 + b % 27);
}

uint64_t ByteClasses(std::string_view text, bool skip_blanks) {
  static const std::array<uint64_t, 256> kBits = [] {
    std::array<uint64_t, 256> bits{};
    for (int b = 0; b < 256; ++b) bits[static_cast<size_t>(b)] = ByteClassBit(static_cast<unsigned char>(b));
    return bits;
  }();
  uint64_t mask = 0;
  for (char c : text) {
    if (skip_blanks && c == ' ') continue;
    mask |= kBits[static_cast<unsigned char>(c)];
  }
  return mask;
}

}  // namespace

std::string TSearchableResource::Title() const {
  return commentary_ ? commentary_->GetTitle() : book_->GetTitle();
}

int TSearchableResource::UnitLimit() const {
  return commentary_ ? TQMCommentaryModule::kVerseSlots : book_->EntryCount();
}

bool TSearchableResource::HasUnit(int unit) const {
  if (unit < 0 || unit >= UnitLimit()) return false;
  return commentary_ ? commentary_->HasComment(unit) : true;
}

std::string TSearchableResource::SearchText(int unit) const {
  try {
    if (commentary_) {
      if (!commentary_->HasComment(unit)) return "";
      return StripDisplayCodes(commentary_->GetComment(unit));
    }
    return StripDisplayCodes(book_->GetEntryText(unit));
  } catch (const std::exception&) {
    return "";  // a damaged record: nothing to find in it
  }
}

bool TSearchableResource::LoadStoredText(int unit, std::string* out) const {
  out->clear();
  try {
    if (commentary_) {
      if (!commentary_->HasComment(unit)) return false;
      InflateInto(commentary_->StoredComment(unit), out);
    } else {
      const std::string_view body = book_->StoredBody(unit);
      if (body.empty()) return false;
      InflateInto(body, out);
    }
  } catch (const std::exception&) {
    out->clear();  // a damaged record: nothing to find in it
    return false;
  }
  return true;
}

bool TSearchableResource::MayContain(int unit, std::string_view needle, std::string* stored,
                                     bool* stored_loaded) const {
  const uint64_t wanted = ByteClasses(needle, true);
  if (byte_masks_.size() != static_cast<size_t>(UnitLimit())) byte_masks_.assign(UnitLimit(), 0);
  uint64_t& known = byte_masks_[static_cast<size_t>(unit)];
  *stored_loaded = false;
  if ((known & kMaskKnown) != 0 && (wanted & ~known) != 0) return false;
  LoadStoredText(unit, stored);
  *stored_loaded = true;
  known = ByteClasses(*stored, false) | kMaskKnown;
  return (wanted & ~known) == 0;
}

std::string TSearchableResource::ProgressText(int unit) const {
  return "Searching " + std::to_string(unit + 1) + "/" + std::to_string(UnitLimit()) + "...";
}

const char* TSearchableResource::NotFoundMessage() const {
  return commentary_ ? kCommentaryTextNotFoundMessage : kBookTextNotFoundMessage;
}

std::string PrepareSearchText(std::string_view text, bool case_sensitive) {
  std::string s(text);
  if (!case_sensitive) LowerAsciiInPlace(&s);
  return s;
}

bool IsBlankSearchText(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

TResourceTextSearch::TResourceTextSearch(const TSearchableResource& resource, TTextSearchHost& host)
    : resource_(resource), host_(host) {}

void TResourceTextSearch::Run() {
  const std::string caption = "Search " + resource_.Title();
  for (;;) {
    const TFindRequest request = host_.ShowFindDialog(caption);
    if (request.button == TFindButton::kCancel) return;
    host_.ProcessMessages();
    Find(request.button == TFindButton::kFindFirst ? TFindMode::kFirst : TFindMode::kNext, request.text,
         request.case_sensitive);
  }
}

int TResourceTextSearch::Scan(int start, std::string_view needle, bool case_sensitive) {
  const int limit = resource_.UnitLimit();
  std::string stored;  // reused for every unit
  for (int unit = start < 0 ? 0 : start; unit < limit; ++unit) {
    if (!resource_.HasUnit(unit)) continue;
    host_.SetStatus(resource_.ProgressText(unit));
    // Most units lack one of the needle's letters: they are passed over
    // without stripping their codes (or, once known, without inflating).
    bool loaded = false;
    if (!resource_.MayContain(unit, needle, &stored, &loaded)) continue;
    if (!loaded) resource_.LoadStoredText(unit, &stored);
    std::string text = StripDisplayCodes(stored);
    if (!case_sensitive) LowerAsciiInPlace(&text);
    if (text.find(needle) != std::string::npos) return unit;
  }
  return -1;
}

bool TResourceTextSearch::Find(TFindMode mode, std::string_view typed, bool case_sensitive) {
  if (IsBlankSearchText(typed)) {
    host_.ShowInformation(kNoSearchWordsMessage);
    return false;
  }
  const std::string needle = PrepareSearchText(typed, case_sensitive);
  bool found = false;
  for (;;) {
    const int place = host_.CurrentPlace();
    int start = 0;
    if (mode == TFindMode::kNext) {
      if (host_.FindInShownText(needle, case_sensitive)) {
        found = true;
        break;
      }
      start = place + 1;
    }
    const int unit = Scan(start, needle, case_sensitive);
    if (unit >= 0) {
      host_.ShowUnit(unit);
      host_.FindInShownText(needle, case_sensitive);
      found = true;
      break;
    }
    if (place == 0 || mode == TFindMode::kFirst) {
      host_.SetStatus("");
      host_.ShowInformation(resource_.NotFoundMessage());
      break;
    }
    host_.SetStatus("");
    if (!host_.AskYesNo(kSearchAgainQuestion)) break;
    mode = TFindMode::kFirst;
  }
  host_.SetStatus("");
  return found;
}

}  // namespace qm
