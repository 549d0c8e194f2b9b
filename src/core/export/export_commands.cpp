/*
 * Carries out the verse, comment-range and book-range commands. Each command asks TExportHost for
 * the user's choice and builds its text through the verse formatter or entry_export.h. The text
 * then goes to the host's clipboard, printer or verse list, or into a file. Verse ranges are
 * turned forward before use. A file's text is converted to UTF-8 by ExportDocumentUtf8, given CR
 * LF line ends by ExportFileContent, and written by WriteExportFile through a temporary file
 * beside the target. Every print path goes through PrintHtml.
 */
#include "core/export/export_commands.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/export/entry_export.h"
#include "core/render/legacy_fonts.h"
#include "core/render/text_ops.h"
#include "core/refs/reference_parser.h"
#include "core/util/safe_file.h"
#include "core/util/script_fonts.h"
#include "core/util/ansi.h"

namespace qm {

namespace {

// Text for an HTML element's content.
std::string EscapeHtmlText(std::string_view text) {
  // Quotes are left as they are, which is enough for element content such as the <title>.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out.push_back(c);
  }
  return out;
}

}  // namespace

const char* VerseChooserCaption(TVerseCommand command) {
  switch (command) {
    case TVerseCommand::kCopy: return "Copy Verse(s)";
    case TVerseCommand::kExport: return "Export Verse(s) to File";
    case TVerseCommand::kPrint: return "Print Verse(s)";
    case TVerseCommand::kDisplay: return "Display Verse(s)";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

std::string ExportFailedMessage(const std::string& path, const std::string& reason) {
  return "The verses could not be exported to " + PathForMessage(path) + ".\n" + reason;
}

TVerseRangeList ForwardRanges(TVerseRangeList ranges) {
  for (TVerseRange& r : ranges) {
    // Example: a range 20-10 becomes 10-20; a forward range is unchanged.
    if (r.EndVerse < r.StartVerse) std::swap(r.StartVerse, r.EndVerse);
  }
  return ranges;
}

TVerseList RangesToVerseList(const TVerseRangeList& ranges) {
  TVerseList list;
  for (const TVerseRange& r : ranges) {
    const int first = std::max(r.StartVerse, 1);
    const int last = std::min(r.EndVerse, kVerseCountStandard);
    // After the clamp every value fits uint16_t before the cast.
    for (int v = first; v <= last; ++v) list.push_back(static_cast<uint16_t>(v));
  }
  return list;
}

TVerseRangeList ParseChosenVerses(std::string_view text, const TQMBibleModule& reference_bible) {
  int stop = 0;
  TVerseRangeList ranges;
  // Ranges come out in typed order and are then turned forward, so "Joh 3:17-16" covers 3:16-17.
  ParseVerseRefs(text, reference_bible, stop, ranges);
  return ForwardRanges(std::move(ranges));
}

std::string ExportDocumentUtf8(std::string_view text, bool html, const std::string& title,
                               std::string_view hebrew_face, std::string_view greek_face) {
  // Plain text needs only its font runs converted. HTML is first wrapped into a document, and the
  // whole document goes through the legacy-font conversion.
  if (!html) return ScriptRunsToUtf8(text);
  std::string doc =
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" + EscapeHtmlText(title) +
      "</title>\r\n</head>\r\n<body>\r\n";
  doc.append(text);
  doc += "\r\n</body>\r\n</html>\r\n";
  return HtmlToUtf8WithLegacyFonts(doc, hebrew_face, greek_face);
}

std::string ExportFileContent(std::string_view text) {
  std::string out;
  // The reserve leaves room for CRs added before lone LFs and for the final CR LF.
  out.reserve(text.size() + text.size() / 16 + 2);
  size_t i = 0;
  while (i < text.size()) {
    // Example: "a\nb\r\n" gives "a\r\nb\r\n", and "a" gives "a\r\n". After a final break i reaches
    // the size, so no empty line is added.
    const size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      out.append(text.substr(i));
      out += "\r\n";
      break;
    }
    out.append(text.substr(i, end - i));
    out += "\r\n";
    i = end + 1;
    if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return out;
}

void WriteExportFile(const std::string& path, std::string_view text) {
  namespace fs = std::filesystem;
  std::string target = path;
  std::error_code ec;
  // For a symbolic link, the resolved path is written, so the link stays and the file it points to
  // is replaced. If resolving fails, the path is used as given.
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved.string();
  }
  // A temporary name next to the target that no file uses yet.
  std::string temp = target + ".tmp";
  // Tries ".tmp", then ".tmp1", ".tmp2" and so on until a name is free.
  for (int n = 1; PathExists(temp); ++n) temp = target + ".tmp" + std::to_string(n);
  WriteFileReplacing(target, ExportFileContent(text), temp, "");
}

TExportCommands::TExportCommands(TSettings& settings, const TQMBibleModule& reference_bible,
                                 const TQMStrongsDataModule* strongs, TExportHost& host)
    : settings_(settings), reference_bible_(reference_bible), formatter_(settings, strongs), host_(host) {}

std::string TExportCommands::VersesText(const TVerseRangeList& ranges, const TQMBibleModule& bible,
                                        bool html) const {
  // Format options are read from the settings at each call, so a change applies to the next
  // command.
  return formatter_.FormatVerseRanges(ranges, bible, TVerseFormatOptions::FromSettings(settings_), html);
}

std::string TExportCommands::ChosenText(const TVerseRangeList& ranges, const TChosenVerses& chosen,
                                        const TQMBibleModule& bible, bool html) const {
  // With fewer than two parallel versions, only the chosen Bible is formatted.
  if (chosen.parallel.size() < 2) return VersesText(ranges, bible, html);
  return formatter_.FormatParallelRanges(ranges, chosen.parallel, TVerseFormatOptions::FromSettings(settings_), html);
}

bool TExportCommands::RunVerseCommand(TVerseCommand command) {
  // Only the Display command asks for the reduced chooser. Empty ranges mean cancelled or nothing
  // recognised.
  const TChosenVerses chosen = host_.ChooseVerses(VerseChooserCaption(command), command == TVerseCommand::kDisplay);
  if (chosen.ranges.empty()) return false;
  const TVerseRangeList ranges = ForwardRanges(chosen.ranges);
  const TQMBibleModule& bible = chosen.bible ? *chosen.bible : reference_bible_;

  switch (command) {
    case TVerseCommand::kCopy: {
      host_.SetStatus(kCopyingVersesStatus);
      // Copied text is always plain; the clipboard side converts its font runs.
      host_.CopyToClipboard(ChosenText(ranges, chosen, bible, false));
      host_.SetStatus("");
      return true;
    }
    case TVerseCommand::kExport: {
      std::string path;
      bool html = false;
      if (!host_.ChooseExportFile(&path, &html)) return false;
      host_.SetStatus(kExportingVersesStatus);
      // Only FileWriteError is caught. The status is cleared before the message is shown, and the
      // command returns false. Other exceptions propagate.
      try {
        WriteExportFile(path, ExportDocumentUtf8(ChosenText(ranges, chosen, bible, html), html, RangesTitle(ranges, bible),
                                                 settings_.HebrewFontName, settings_.GreekFontName));
      } catch (const FileWriteError& e) {
        host_.SetStatus("");
        host_.ShowMessage(ExportFailedMessage(path, e.what()));
        return false;
      }
      host_.SetStatus("");
      return true;
    }
    case TVerseCommand::kPrint: {
      host_.SetStatus(kPreparingPrintStatus);
      // Printing always uses the HTML form.
      const std::string html = ChosenText(ranges, chosen, bible, true);
      const bool printed = PrintHtml(RangesTitle(ranges, bible), html);
      host_.SetStatus("");
      return printed;
    }
    case TVerseCommand::kDisplay: {
      // Display lists verse indexes only, so the chosen Bible plays no part.
      host_.ShowVerseList(RangesToVerseList(ranges), kUserVerseListDescription);
      return true;
    }
  }
  return false;
}

bool TExportCommands::PrintHtml(const std::string& title, const std::string& html) {
  // The page count comes from loading, and the print dialog offers pages 1..pages.
  const int pages = host_.LoadPrintJob(title, html);
  host_.SetStatus(kPrintingStatus);
  TPrintChoice choice;
  bool printed = false;
  if (host_.ConfirmPrint(pages, &choice)) {
    // Without a page range, 1..kPrintAllLastPage stands for every page.
    if (choice.range) host_.PrintPages(choice.from, choice.to);
    else host_.PrintPages(1, kPrintAllLastPage);
    printed = true;
  }
  // The job and the status are cleared after a cancelled dialog too.
  host_.ClearPrintJob();
  host_.SetStatus("");
  return printed;
}

bool TExportCommands::CommentRange(const TQMCommentaryModule& commentary, bool print) {
  const std::string caption = (print ? "Print range of " : "Copy range of ") + commentary.GetAbbreviation();
  const char* prompt = print ? kPrintCommentPrompt : kCopyCommentPrompt;
  std::string answer;
  std::string text;
  TVerseRangeList ranges;
  for (;;) {
    // Cancelling the box ends the command with false.
    if (!host_.AskText(caption, prompt, &answer)) return false;
    ranges = ParseChosenVerses(answer, reference_bible_);
    if (ranges.empty()) {
      host_.ShowMessage(kUnrecognizedReferenceMessage);
      continue;  // asked again with the typed text
    }
    // Copying gets plain text (!print); printing gets HTML.
    text = CommentaryRangesText(ranges, reference_bible_, commentary, !print);
    if (!text.empty()) break;
    host_.ShowMessage(print ? kNoCommentPrintMessage : kNoCommentCopyMessage);
    // After a range without comments, the next prompt starts empty instead of with the last
    // answer.
    answer.clear();
  }
  if (!print) {
    host_.CopyToClipboard(text);
    return true;
  }
  host_.SetStatus(kPreparingPrintStatus);
  // The print title is the abbreviation plus the reference text of every chosen verse.
  return PrintHtml(commentary.GetAbbreviation() + " - " + VerseListToRefText(RangesToVerseList(ranges), reference_bible_),
                   text);
}

bool TExportCommands::BookRange(const TQMDictionaryModule& book, bool print) {
  const std::string caption =
      (print ? "Print range of entries: " : "Copy range of entries: ") + book.GetAbbreviation();
  int first = 0, last = 0;
  if (!host_.ChooseEntryRange(caption, book, &first, &last)) return false;
  // A reversed choice is swapped, so entries 7..3 become 3..7.
  if (last < first) std::swap(first, last);
  const std::string text = BookEntriesText(first, last, reference_bible_, !print, book);
  if (text.empty()) return false;  // a book without entries
  if (!print) {
    host_.CopyToClipboard(text);
    return true;
  }
  host_.SetStatus(kPreparingPrintStatus);
  const auto& titles = book.Titles();
  // Nonempty text means first is a valid title index. The end title is added only when the range
  // spans two or more entries inside the list.
  std::string title = book.GetAbbreviation() + " - " + titles[static_cast<size_t>(std::max(first, 0))];
  if (last > first && static_cast<size_t>(last) < titles.size()) title += " to " + titles[static_cast<size_t>(last)];
  return PrintHtml(title, text);
}

}  // namespace qm
