#include "core/search/text_search.h"

#include <exception>

#include "core/export/entry_export.h"

namespace qm {

namespace {

void LowerAsciiInPlace(std::string* s) {
  for (char& c : *s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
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
  for (int unit = start < 0 ? 0 : start; unit < limit; ++unit) {
    if (!resource_.HasUnit(unit)) continue;
    host_.SetStatus(resource_.ProgressText(unit));
    std::string text = resource_.SearchText(unit);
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
