/*
 * Trims the new module's title and abbreviation in place and gathers every objection to them into
 * one message: a name a loaded module already uses, an empty field, or an abbreviation
 * UserModulePath cannot turn into a file name.
 */
#include "core/shell/new_module_names.h"

#include "core/modules/book_writer.h"
#include "core/shell/string_list.h"

namespace qm {

namespace {

// Blanks and control characters (tabs, line breaks) at both ends.
std::string TrimBlanks(const std::string& s) {
  // Any byte at or below space counts as blank; an all-blank text comes back empty.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// A null list means no names to clash with.
bool InUse(const TSortedStringList* names, const std::string& s) {
  return names != nullptr && names->Contains(s);
}

}  // namespace

std::string CheckNewModuleNames(std::string* title, std::string* abbreviation,
                                const TSortedStringList* module_names) {
  *title = TrimBlanks(*title);
  *abbreviation = TrimBlanks(*abbreviation);
  std::string msg;
  if (InUse(module_names, *title)) {
    msg += "A module with the title or abbreviation " + *title +
           " already exists. Please specify a different title.\n\n";
  }
  if (title->empty()) msg += "Please specify a title.\n\n";
  if (abbreviation->empty()) msg += "Please specify an abbreviation.\n\n";
  if (InUse(module_names, *abbreviation)) {
    msg += "A module with the title or abbreviation " + *abbreviation +
           " already exists. Please specify a different abbreviation.\n\n";
  }
  // Skipped when empty, since that is already reported; an empty path from UserModulePath means
  // the abbreviation cannot be a file name.
  if (!abbreviation->empty() && UserModulePath("User", *abbreviation, ".qmc").empty()) {
    msg += "The abbreviation " + *abbreviation +
           " cannot be used as a file name. Please specify a different abbreviation.\n\n";
  }
  // Shown without the trailing blank lines.
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' ')) msg.pop_back();
  // An empty result means both texts are accepted.
  return msg;
}

}  // namespace qm
