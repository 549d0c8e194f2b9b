#include "core/util/stored_text.h"

#include <vector>

namespace qm {

namespace {

// The run starting with the code at s[at]; s ends where the enclosing font
// run (or the whole text) ends. Inside a font run s holds no terminator, so
// the search for one is skipped there (nested runs would repeat it).
TStoredRun RunAt(std::string_view s, size_t at, bool inside_font) {
  TStoredRun run;
  run.Code = s[at];
  size_t end;
  if (run.Code == kCommentLinkCode) {
    run.Body = s.substr(at + 1, 2);
    run.Closed = run.Body.size() == 2;
    end = at + 1 + run.Body.size();
  } else {
    const size_t t = inside_font ? std::string_view::npos : s.find(kCodeTerminator, at + 1);
    run.Closed = t != std::string_view::npos;
    run.Body = s.substr(at + 1, (run.Closed ? t : s.size()) - at - 1);
    end = run.Closed ? t + 1 : s.size();
  }
  run.Raw = s.substr(at, end - at);
  return run;
}

}  // namespace

void ScanStoredText(std::string_view text, TStoredTextVisitor* visitor) {
  // A font run's body holds no terminator, so font runs opened inside it
  // all end where it ends: the open runs form a stack that closes at once.
  // Kept on the heap so that a flood of font codes cannot exhaust the stack.
  std::vector<TStoredRun> open;
  std::string_view s = text;  // up to the end of the innermost open run
  size_t i = 0;
  for (;;) {
    while (i < s.size()) {
      size_t j = i;
      while (j < s.size() && !IsStoredCode(s[j]) && s[j] != kCodeTerminator) ++j;
      if (j > i) visitor->Text(s.substr(i, j - i));
      if (j >= s.size()) {
        i = j;
        break;
      }
      if (s[j] == kCodeTerminator) {
        visitor->StrayTerminator();
        i = j + 1;
        continue;
      }
      const TStoredRun run = RunAt(s, j, !open.empty());
      if (run.Code != kHebrewFontCode && run.Code != kGreekFontCode) {
        visitor->Run(run);
      } else if (visitor->FontStart(run)) {
        open.push_back(run);
        s = s.substr(0, j + 1 + run.Body.size());
        i = j + 1;
        continue;
      } else {
        visitor->FontEnd(run);
      }
      i = j + run.Raw.size();
    }
    if (open.empty()) return;
    const TStoredRun outer = open.front();
    for (size_t k = open.size(); k-- > 0;) visitor->FontEnd(open[k]);
    open.clear();
    i = static_cast<size_t>(outer.Raw.data() - text.data()) + outer.Raw.size();
    s = text;
  }
}

}  // namespace qm
