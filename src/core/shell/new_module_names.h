// The check the name dialog makes before a new user commentary or user book
// is created, or a note set is imported, under a title and abbreviation.
//
// module_names is the shell's list of the titles and abbreviations of every
// loaded module (case-insensitive). The abbreviation becomes the file name,
// so one that cannot name a file in the User folder is refused as well.
#pragma once

#include <string>

namespace qm {

class TSortedStringList;

// The name dialog's limits on what can be typed.
inline constexpr size_t kNewModuleTitleMaxLength = 45;
inline constexpr size_t kNewModuleAbbrevMaxLength = 7;

// Trims blanks from both texts (writing the trimmed text back) and returns
// the message to show, empty when both are acceptable. The message lists,
// in this order and separated by blank lines: a title already in use, an
// empty title, an empty abbreviation, an abbreviation already in use, an
// abbreviation that cannot be a file name.
std::string CheckNewModuleNames(std::string* title, std::string* abbreviation,
                                const TSortedStringList* module_names);

}  // namespace qm
