// The editor's form of a stored book entry or comment, and back.
//
// Stored text (resource_renderer.h lists its control codes) keeps scripture
// references as verse-link lists (0x05 list 0x08) and paragraph breaks as
// "<p>". In the editable form a verse-link list reads "#" + references +
// "|" ("#John 3:16; 4:2|") and each "<p>" is a line break, so a blank line
// is a paragraph break. A "<" is markup only when it opens one of the kept
// tags of the display (core/render/display_markup.h: "<b>", "<i>", ...);
// any other "<" is text, stored as "&lt;" and shown in the editable form as
// "<" again (a stored "&lt;" that would then open a kept tag stays "&lt;").
// Every other byte, control codes included, passes through unchanged in
// both directions.
//
// Line breaks: the stored text uses CR LF. ToEditableText turns "<p>" into a
// lone LF (so "a\r\n<p>b" reads "a\r\n\nb": an empty line). FromEditableText
// expects CR LF line ends and turns the middle of an empty line (LF followed
// by CR) into "<p>", keeping the CR and LF around it.
//
// Book names and verse numbers come from the reference Bible the caller
// passes (abbreviation "KJV"); it must outlive the call only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TQMBibleModule;

// A verse-link list as plain references: "; " before another book
// ("John 3:16; Romans 5:8") or another chapter ("; 4:2"), "," before a verse
// of the same chapter, ranges as "-" and the end (its verse, "c:v", or a
// whole reference in another book). Items whose start is not a verse
// 1..31102 are left out; a range end past 31102 is dropped.
std::string PlainVerseLinks(std::string_view list, const TQMBibleModule& bible);

// Stored -> editable. A list without its terminator runs to the end.
std::string ToEditableText(std::string_view stored, const TQMBibleModule& bible);

// Editable -> stored. Each "#" that starts a reference becomes a verse-link
// list: the reference is read with the reference parser up to the first
// "|" after the "#" (or the end of the text), the "|" is removed, and the
// text between the reference's end and the "|" stays ordinary text. Blanks
// and a final ",", "." or ";" after a reference stay text too. A "#" that
// starts no reference stays "#" (its "|", if any, is still removed).
// Finally the middle of every empty line, the two bytes "\n\r", becomes
// "<p>" ("a\r\n\r\nb" is stored as "a\r<p>\nb").
std::string FromEditableText(std::string_view editable, const TQMBibleModule& bible);

// The editor's clean-up of loaded lines: with more than two lines, from the
// last line down to the third, a line that is empty like the line above it
// is removed and any other line loses its leading blanks. The first two
// lines stay as they are.
void TidyEditorLines(std::vector<std::string>* lines);

}  // namespace qm
