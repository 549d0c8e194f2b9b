/*
 * Splits angle-bracket markup into tag and text tokens and handles attribute lookup, entity
 * decoding and escaping. MarkupTokenizer::Next hands out string_view pieces of its text, so that
 * text must outlive the tokens. Attr and HasAttr reparse the tag body through FindAttr on every
 * call.
 */
#include "convert/markup_tokens.h"

#include <cstdlib>

#include "core/util/ansi.h"

namespace qm::convert {
namespace {

// ASCII only, so any byte above 127 ends a name.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '_' || c == '-' || c == '.';
}

// Finds attr="value" (or 'value') in a tag body; npos when absent.
bool FindAttr(std::string_view body, std::string_view attr, std::string_view* value) {
  size_t pos = 0;
  // Skip the tag name.
  while (pos < body.size() && (body[pos] == '/' || IsNameChar(body[pos]))) ++pos;
  // Each round skips separators and reads a name, then reads its value if '=' follows. A bare name
  // such as disabled is passed over by the continue.
  while (pos < body.size()) {
    while (pos < body.size() && !IsNameChar(body[pos])) ++pos;
    size_t name_start = pos;
    while (pos < body.size() && IsNameChar(body[pos])) ++pos;
    std::string_view name = body.substr(name_start, pos - name_start);
    while (pos < body.size() && body[pos] == ' ') ++pos;
    if (pos >= body.size() || body[pos] != '=') continue;
    ++pos;
    while (pos < body.size() && body[pos] == ' ') ++pos;
    if (pos >= body.size()) return false;
    char quote = body[pos];
    size_t value_start, value_end;
    // A quoted value runs to the matching quote, or to the end of the body if unclosed. An
    // unquoted value stops at a space or '/', so in <a href=x/> the value is x.
    if (quote == '"' || quote == '\'') {
      value_start = pos + 1;
      value_end = body.find(quote, value_start);
      if (value_end == std::string_view::npos) value_end = body.size();
      pos = value_end + 1;
    } else {
      value_start = pos;
      while (pos < body.size() && body[pos] != ' ' && body[pos] != '/') ++pos;
      value_end = pos;
    }
    if (name == attr) {
      *value = body.substr(value_start, value_end - value_start);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string MarkupToken::Attr(std::string_view attr) const {
  std::string_view value;
  // Absent and empty attributes both give an empty string; HasAttr tells them apart.
  if (kind == kText || !FindAttr(body, attr, &value)) return std::string();
  return DecodeEntities(value);
}

bool MarkupToken::HasAttr(std::string_view attr) const {
  std::string_view value;
  return kind != kText && FindAttr(body, attr, &value);
}

bool MarkupTokenizer::Next(MarkupToken* token) {
  if (pos_ >= text_.size()) return false;
  // A '<' with no later '>' is not a tag. It falls through and is returned as text.
  if (text_[pos_] == '<') {
    size_t close = text_.find('>', pos_ + 1);
    if (close != std::string_view::npos) {
      std::string_view body = text_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      // body keeps an end tag's leading '/'; only the local copy used for the name drops it.
      token->body = body;
      if (!body.empty() && body[0] == '/') {
        token->kind = MarkupToken::kEnd;
        body.remove_prefix(1);
      } else if (!body.empty() && body.back() == '/') {
        token->kind = MarkupToken::kEmpty;
      } else {
        token->kind = MarkupToken::kStart;
      }
      size_t n = 0;
      while (n < body.size() && IsNameChar(body[n])) ++n;
      token->name = body.substr(0, n);
      // Comments, processing instructions and declarations carry no text.
      if (n == 0) token->kind = MarkupToken::kEmpty;
      return true;
    }
  }
  // Searching from pos_ + 1 keeps a stray '<' inside the text token, so every call advances.
  size_t next = text_.find('<', pos_ + 1);
  if (next == std::string_view::npos) next = text_.size();
  token->kind = MarkupToken::kText;
  token->name = {};
  token->body = text_.substr(pos_, next - pos_);
  pos_ = next;
  return true;
}

std::string DecodeEntities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, amp - pos));
    size_t semi = text.find(';', amp + 1);
    // When there is no ';' within ten bytes, the '&' is copied literally and scanning resumes just
    // after it.
    if (semi == std::string_view::npos || semi - amp > 10) {
      out.push_back('&');
      pos = amp + 1;
      continue;
    }
    std::string_view name = text.substr(amp + 1, semi - amp - 1);
    char32_t cp = 0;
    if (name == "amp") cp = '&';
    else if (name == "lt") cp = '<';
    else if (name == "gt") cp = '>';
    else if (name == "quot") cp = '"';
    else if (name == "apos") cp = '\'';
    else if (name == "nbsp") cp = 0xA0;
    else if (name.size() > 1 && name[0] == '#') {
      std::string digits(name.substr(1));
      char* end = nullptr;
      // "#233" is read as decimal and "#xE9" as hex. The rest of the name must parse fully, and 0
      // or values past U+10FFFF are rejected.
      long v = (digits[0] == 'x' || digits[0] == 'X') ? std::strtol(digits.c_str() + 1, &end, 16)
                                                      : std::strtol(digits.c_str(), &end, 10);
      if (end != nullptr && *end == '\0' && v > 0 && v < 0x110000) cp = static_cast<char32_t>(v);
    }
    // Unknown names also end here, so "&foo;" stays unchanged.
    if (cp == 0) {
      out.push_back('&');
      pos = amp + 1;
      continue;
    }
    AppendUtf8(&out, cp);
    pos = semi + 1;
  }
  return out;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Only &, < and > are replaced; quotes are copied unchanged.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace qm::convert
