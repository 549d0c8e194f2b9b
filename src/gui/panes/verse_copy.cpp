/*
 * Turns verse ranges and verse lists into clipboard text through TVerseFormatter, and filters a
 * selection down to search text. Both range copies go through CopyText and differ only in the
 * options they pass, while the list copy formats each verse on its own.
 */
#include "gui/panes/verse_copy.h"

#include "core/export/verse_format.h"
#include "core/render/text_ops.h"

namespace qm::gui {

namespace {

std::string CopyText(int first, int last, const std::vector<const TQMBibleModule*>& versions,
                     const TSettings& settings, const TQMStrongsDataModule* strongs,
                     const TVerseFormatOptions& options) {
  const TVerseFormatter formatter(settings, strongs);
  // Two or more versions always format in parallel; a single version formats alone, and no version
  // or a null first one gives empty text.
  if (versions.size() > 1) return formatter.FormatParallelRange(first, last, versions, false, options);
  if (versions.empty() || versions.front() == nullptr) return {};
  return formatter.FormatVerseRange(first, last, *versions.front(), false, options);
}

}  // namespace

std::string ChapterCopyText(int first, int last, const std::vector<const TQMBibleModule*>& versions,
                            const TSettings& settings, const TQMStrongsDataModule* strongs, bool include_footnotes) {
  // These options are built here rather than taken from the settings: only brackets follow the
  // settings, and footnotes follow the caller.
  TVerseFormatOptions options;
  options.VerseExportStyle = 4;
  options.IncludeBrackets = settings.IncludeBrackets;
  options.IncludeFootnotes = include_footnotes;
  options.IncludeVersionTag = false;
  return CopyText(first, last, versions, settings, strongs, options);
}

std::string VerseCopyText(int first, int last, const std::vector<const TQMBibleModule*>& versions,
                          const TSettings& settings, const TQMStrongsDataModule* strongs) {
  return CopyText(first, last, versions, settings, strongs, TVerseFormatOptions::FromSettings(settings));
}

std::string VerseListCopyText(const TVerseList& list, const TQMBibleModule& bible, const TSettings& settings,
                              const TQMStrongsDataModule* strongs) {
  const TVerseFormatter formatter(settings, strongs);
  const TVerseFormatOptions options = TVerseFormatOptions::FromSettings(settings);
  std::string text;
  for (uint16_t v : list) {
    if (v == kVerseListGap) {
      text += "\r\n";
    } else {
      text += formatter.FormatVerseRange(v, v, bible, false, options);
      text += "\r\n\r\n";
    }
  }
  TrimRight(&text);
  return text;
}

std::string SearchTextFromSelection(const std::string& selection) {
  std::string out;
  for (char c : selection) {
    // Example: "Gen. 1:1" becomes "Gen 11"; repeated spaces are kept.
    if (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == ' ' || c == '-') out.push_back(c);
  }
  return out;
}

}  // namespace qm::gui
