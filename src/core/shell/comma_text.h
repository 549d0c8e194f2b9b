// Comma text: how a string list is stored as one string value.
//
// ListToCommaText joins the items with ","; an item holding a character of
// code 32 (space) or below, a double quote or a comma is written in double
// quotes with inner quotes doubled. An empty item is written as nothing,
// except that a list of one empty item is written as "" (two quotes).
//
// CommaTextToList reads it back: leading characters of codes 1..32 are
// skipped; a quoted item runs to its matching closing quote (doubled quotes
// stand for one; a missing closing quote takes the rest of the text); any
// other item runs to the next character of code 32 or below or the next
// comma. After an item, blanks are skipped; a comma and the blanks after it
// are skipped. Two adjacent commas give an empty item; nothing is produced
// after a last comma, so trailing empty items do not come back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

std::string ListToCommaText(const std::vector<std::string>& items);
std::vector<std::string> CommaTextToList(std::string_view text);

}  // namespace qm
