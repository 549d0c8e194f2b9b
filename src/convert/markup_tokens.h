// A forgiving tokenizer for the XML-like markup of the source texts (OSIS,
// TEI): text runs and tags, nothing checked for balance. Entities are
// decoded by DecodeEntities. Text is UTF-8 throughout.
#pragma once

#include <string>
#include <string_view>

namespace qm::convert {

struct MarkupToken {
  enum Kind { kText, kStart, kEnd, kEmpty };
  Kind kind = kText;
  std::string_view name;  // tag name (kStart, kEnd, kEmpty)
  std::string_view body;  // the raw text (kText) or everything inside "<...>"

  // The decoded value of an attribute, empty when absent.
  std::string Attr(std::string_view attr) const;
  bool HasAttr(std::string_view attr) const;
  bool IsTag(std::string_view tag) const { return kind != kText && name == tag; }
};

class MarkupTokenizer {
 public:
  explicit MarkupTokenizer(std::string_view text) : text_(text) {}
  // The next token; false at the end of the text. A "<" without a closing
  // ">" is read as text.
  bool Next(MarkupToken* token);
  size_t position() const { return pos_; }
  // Continues at byte pos (a token boundary the caller knows).
  void Seek(size_t pos) { pos_ = pos; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and numeric references to
// UTF-8; an unknown or malformed entity is kept as it stands.
std::string DecodeEntities(std::string_view text);

// Escapes "&", "<" and ">" for HTML (works on Windows-1252 bytes as well).
std::string EscapeHtml(std::string_view text);

}  // namespace qm::convert
