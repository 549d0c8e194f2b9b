/*
 * Joins a string list into one comma-separated string and splits such a string back into a list,
 * quoting items that hold blanks, quotes or commas. The two functions are inverses except that
 * trailing empty items are lost on reading.
 */
#include "core/shell/comma_text.h"

namespace qm {

namespace {

bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// Any byte of code 32 or below, including a zero byte, forces quoting, so the reader's blank
// skipping cannot eat part of an item.
bool NeedsQuotes(const std::string& s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || c == '"' || c == ',') return true;
  }
  return false;
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string ListToCommaText(const std::vector<std::string>& items) {
  // Without this, a lone empty item would be written as nothing and read back as an empty list.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += NeedsQuotes(items[i]) ? Quoted(items[i]) : items[i];
  }
  return out;
}

// Example: a, "b""c",,d reads as four items: a, then b"c, then an empty item from the adjacent
// commas, then d.
std::vector<std::string> CommaTextToList(std::string_view text) {
  std::vector<std::string> items;
  // A zero byte ends the text (stores hand strings over zero-terminated);
  // stopping there also keeps the scan below from standing still on it.
  const size_t n = text.find('\0') == std::string_view::npos ? text.size() : text.find('\0');
  size_t p = 0;
  while (p < n && IsBlank(text[p])) ++p;
  while (p < n) {
    std::string item;
    if (text[p] == '"') {
      ++p;
      while (p < n) {
        if (text[p] == '"') {
          // A doubled quote inside a quoted item stands for one quote and does not close the item.
          if (p + 1 < n && text[p + 1] == '"') {
            item.push_back('"');
            p += 2;
            continue;
          }
          ++p;  // closing quote
          break;
        }
        item.push_back(text[p++]);
      }
    } else {
      const size_t start = p;
      while (p < n && static_cast<unsigned char>(text[p]) > 32 && text[p] != ',') ++p;
      item.assign(text.substr(start, p - start));
    }
    items.push_back(std::move(item));
    while (p < n && IsBlank(text[p])) ++p;
    // A comma followed directly by another comma leaves p on the second, where the unquoted branch
    // stops at once and yields an empty item.
    if (p < n && text[p] == ',') {
      ++p;
      while (p < n && IsBlank(text[p])) ++p;
    }
  }
  return items;
}

}  // namespace qm
