// Module text as plain UTF-8 for the terminal.
//
// Book entries and comments are stored as HTML fragments with control codes
// (Windows-1252): 0x01 text 0x08 Hebrew (Windows-1255 bytes), 0x02 text 0x08
// Greek (Symbol layout), 0x03 / 0x04 number 0x08 Strong's links, 0x05 list
// 0x08 verse references (base-205 items "S" or "S+D"), 0x06 hex 0x08 a link
// to entry hex of the link list, 0x0E d1 d2 a link to the comment on verse
// d1 d2 (base 205). EntryToPlainUtf8 turns them into reading text: Hebrew
// and Greek in Unicode, references spelled out with the reference Bible's
// long book titles, paragraphs as blank lines, other tags dropped, entities
// decoded. A code whose terminator is missing runs to the end of the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TQMBibleModule;

std::string EntryToPlainUtf8(std::string_view stored, const std::vector<std::string>& link_list,
                             const TQMBibleModule& reference);

// A verse as returned by GetVerseText without Strong's markers and
// footnotes: supplied-word brackets and small-text marks removed, Hebrew
// font runs as Hebrew letters, UTF-8.
std::string VerseToPlainUtf8(std::string_view verse_text);

// The plain-text form of one verse-link list (the bytes between 0x05 and
// 0x08): "John 3:16-18; 4:2", Windows-1252.
std::string VerseLinksToText(std::string_view list, const TQMBibleModule& reference);

}  // namespace qm
