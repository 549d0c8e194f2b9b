#include "core/render/display_markup.h"

#include <algorithm>
#include <array>

#include "core/render/text_ops.h"
#include "core/util/ansi.h"

namespace qm {

namespace {

bool InList(std::string_view name, const std::string_view* list, size_t count) {
  // Names of other lengths never compare the same: only those are compared.
  for (size_t i = 0; i < count; ++i) {
    if (name.size() == list[i].size() && AnsiSameText(name, list[i])) return true;
  }
  return false;
}

constexpr std::array<std::string_view, 38> kKeptTags = {
    "a",  "b",  "big", "blockquote", "body",  "br",    "center", "dd",     "div", "dl",    "dt",  "em", "font",
    "h1", "h2", "h3",  "h4",         "h5",    "h6",    "hr",     "i",      "li",  "ol",    "p",   "pre", "s",
    "small", "span", "strike", "strong", "sub", "sup", "table", "td", "th", "title", "tr", "tt"};
constexpr std::array<std::string_view, 2> kKeptTagsMore = {"u", "ul"};

// Elements that are never put on the open-element stack: empty ones, and
// those whose end tag is optional (their content ends at the next one).
constexpr std::array<std::string_view, 9> kUnstacked = {"body", "br", "dd", "dt", "hr", "li", "p", "td", "th"};
constexpr std::array<std::string_view, 1> kUnstackedMore = {"tr"};

// Elements that start a new line of the layout.
constexpr std::array<std::string_view, 24> kBreaking = {
    "blockquote", "br", "center", "dd", "div", "dl", "dt", "h1", "h2", "h3", "h4", "h5",
    "h6",         "hr", "li",     "ol", "p",   "pre", "table", "td", "th", "tr", "ul", "title"};

constexpr std::array<std::string_view, 18> kKeptAttributes = {
    "href",  "name",        "face",        "size",    "color",   "bgcolor", "align", "valign", "width",
    "border", "cellpadding", "cellspacing", "colspan", "rowspan", "nowrap",  "type",  "start", "dir"};

bool IsUnstacked(std::string_view name) {
  return InList(name, kUnstacked.data(), kUnstacked.size()) ||
         InList(name, kUnstackedMore.data(), kUnstackedMore.size());
}

bool IsBreaking(std::string_view name) { return InList(name, kBreaking.data(), kBreaking.size()); }

// Tags at which the inline elements of a block end: the breaking ones
// except line and paragraph breaks, across which formatting goes on.
bool EndsInlines(std::string_view name) {
  return IsBreaking(name) && name != "br" && name != "p" && name != "hr";
}

// "color: #0000ff" (one colour declaration, a final ";" allowed): the only
// style kept (the panes colour their links with it).
bool IsColourStyle(std::string_view value) {
  std::string_view v = Trim(value);
  if (v.size() < 6 || !AnsiSameText(v.substr(0, 5), "color")) return false;
  v = Trim(v.substr(5));
  if (v.empty() || v.front() != ':') return false;
  v = Trim(v.substr(1));
  if (!v.empty() && v.back() == ';') v = Trim(v.substr(0, v.size() - 1));
  if (v.empty()) return false;
  for (char c : v) {
    if (!(IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '#')) return false;
  }
  return true;
}

class TTamer {
 public:
  explicit TTamer(std::string_view html) : html_(html) { out_.reserve(html.size() + html.size() / 16 + 16); }

  std::string Run() {
    size_t i = 0;
    while (i < html_.size()) {
      const char c = html_[i];
      if (c == '<') {
        i = Tag(i);
        continue;
      }
      Text(c);
      ++i;
    }
    while (!open_.empty()) CloseTop();
    return std::move(out_);
  }

 private:
  // Handles the "<" at html_[at]; returns where scanning goes on.
  size_t Tag(size_t at) {
    if (html_.compare(at, 4, "<!--") == 0) {
      const size_t end = html_.find("-->", at + 4);
      if (end != std::string_view::npos) return end + 3;
      return AsText(at);
    }
    const size_t end = FindHtmlTagEnd(html_, at);
    if (end == std::string_view::npos) return AsText(at);
    const std::string_view inner = html_.substr(at + 1, end - at - 1);
    std::string_view name;
    std::vector<THtmlAttribute> attrs;
    ParseHtmlTag(inner, &name, &attrs);
    const bool closing = !name.empty() && name.front() == '/';
    const std::string_view bare = closing ? name.substr(1) : name;
    if (bare.empty() || !IsKeptTag(bare)) return AsText(at);
    const std::string lower = AnsiLowerCase(bare);
    if (overflow_ > 0) {
      // Past a bound: the markup is text up to the end of the element
      // that did not fit.
      if (!IsUnstacked(lower) && !(inner.size() > 0 && inner.back() == '/')) {
        if (!closing) ++overflow_;
        else --overflow_;
      }
      return AsText(at);
    }
    if (closing) {
      Close(lower);
    } else if (!Open(lower, inner, attrs)) {
      overflow_ = 1;
      return AsText(at);
    }
    if (IsBreaking(lower)) {
      word_ = 0;
      paragraph_ = 0;
    }
    return end + 1;
  }

  // The "<" at html_[at] is text; what follows it is scanned as usual.
  size_t AsText(size_t at) {
    out_ += "&lt;";
    ++word_;
    ++paragraph_;
    return at + 1;
  }

  // Stacked elements are blocks (tables, lists, divisions, ...) or inline
  // (a, b, font, ...). Inline elements end, as in browsers, where their
  // block ends and where a new link starts, whether or not their end tag
  // is written; so only inline elements open inside one block count
  // towards the bound, and text that leaves them open piles nothing up.
  bool Open(const std::string& name, std::string_view inner, const std::vector<THtmlAttribute>& attrs) {
    const bool stacked = !IsUnstacked(name);
    if (stacked && !inner.empty() && inner.back() == '/') return true;  // "<b/>": an empty element
    const bool block = stacked && IsBreaking(name);
    if (EndsInlines(name)) EndInlines();
    if (name == "a") {
      const size_t a = FindInBlock("a");
      if (a != kNone) Drop(a);
    }
    if (stacked) {
      if (block && blocks_ >= kMaxMarkupDepth) return false;
      if (!block && open_.size() - BlockTop() >= kMaxInlineDepth) return false;
      if (name == "table" && tables_ >= kMaxTableDepth) return false;
    }
    out_ += '<';
    out_ += name;
    for (const THtmlAttribute& a : attrs) {
      if (!IsKeptAttribute(a.name) &&
          !(AnsiSameText(a.name, "style") && IsColourStyle(inner.substr(a.value_begin, a.value_end - a.value_begin))))
        continue;
      out_ += ' ';
      out_.append(inner.substr(a.raw_begin, a.raw_end - a.raw_begin));
    }
    out_ += '>';
    if (stacked) {
      open_.push_back({name, block});
      if (block) ++blocks_;
      if (name == "table") ++tables_;
    }
    return true;
  }

  void Close(const std::string& name) {
    const bool stacked = !IsUnstacked(name);
    if (stacked && IsBreaking(name)) {
      size_t k = open_.size();
      while (k > 0 && open_[k - 1].name != name) --k;
      if (k > 0) {
        // Blocks opened inside it are closed; inline elements just end.
        while (open_.size() > k) {
          if (open_.back().block) CloseTop();
          else open_.pop_back();
        }
        CloseTop();
        return;
      }
    } else if (stacked) {
      const size_t k = FindInBlock(name);
      if (k != kNone) {
        Drop(k + 1);
        CloseTop();
        return;
      }
    } else if (EndsInlines(name)) {
      EndInlines();
    }
    // Nothing of that name is open: the tag passes as written.
    out_ += "</";
    out_ += name;
    out_ += '>';
  }

  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Index of the first stack entry above the innermost open block.
  size_t BlockTop() const {
    size_t k = open_.size();
    while (k > 0 && !open_[k - 1].block) --k;
    return k;
  }

  // The innermost open inline element of that name in the current block.
  size_t FindInBlock(const std::string& name) const {
    for (size_t k = open_.size(); k > BlockTop(); --k) {
      if (open_[k - 1].name == name) return k - 1;
    }
    return kNone;
  }

  // Forgets the inline elements from index k up (their end is implied).
  void Drop(size_t k) {
    while (open_.size() > k) open_.pop_back();
  }

  void EndInlines() { Drop(BlockTop()); }

  void CloseTop() {
    out_ += "</";
    out_ += open_.back().name;
    out_ += '>';
    if (open_.back().block) --blocks_;
    if (open_.back().name == "table") --tables_;
    open_.pop_back();
  }

  void Text(char c) {
    out_ += c;
    if (IsBlank(c)) {
      word_ = 0;
      if (++paragraph_ >= kMaxParagraphLength) {
        out_ += "<br>";
        paragraph_ = 0;
      }
      return;
    }
    if (word_ >= kMaxWordLength) {
      out_.insert(out_.size() - 1, "<br>");
      word_ = 0;
      paragraph_ = 0;
    }
    ++word_;
    ++paragraph_;
  }

  std::string_view html_;
  std::string out_;
  struct TOpen {
    std::string name;
    bool block;
  };
  std::vector<TOpen> open_;
  size_t blocks_ = 0;
  size_t tables_ = 0;
  size_t overflow_ = 0;   // elements open in markup shown as text
  size_t word_ = 0;       // characters since the last blank or line break
  size_t paragraph_ = 0;  // characters since the last line break
};

}  // namespace

size_t FindHtmlTagEnd(std::string_view html, size_t open) {
  char quote = 0;
  for (size_t i = open + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      // Only a quote that opens an attribute value counts.
      size_t k = i;
      while (k > open && IsBlank(html[k - 1])) --k;
      if (k > open && html[k - 1] == '=') quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

void ParseHtmlTag(std::string_view tag, std::string_view* name, std::vector<THtmlAttribute>* attrs) {
  size_t i = 0;
  while (i < tag.size() && IsBlank(tag[i])) ++i;
  const size_t start = i;
  while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '/') ++i;
  if (i == start && i < tag.size() && tag[i] == '/') {  // closing tag
    ++i;
    while (i < tag.size() && !IsBlank(tag[i])) ++i;
  }
  *name = tag.substr(start, i - start);
  while (i < tag.size()) {
    while (i < tag.size() && (IsBlank(tag[i]) || tag[i] == '/')) ++i;
    if (i >= tag.size()) break;
    THtmlAttribute a;
    a.raw_begin = i;
    const size_t ns = i;
    while (i < tag.size() && tag[i] != '=' && !IsBlank(tag[i])) ++i;
    a.name = tag.substr(ns, i - ns);
    a.raw_end = i;
    size_t j = i;
    while (j < tag.size() && IsBlank(tag[j])) ++j;
    if (j < tag.size() && tag[j] == '=') {
      ++j;
      while (j < tag.size() && IsBlank(tag[j])) ++j;
      a.has_value = true;
      if (j < tag.size() && (tag[j] == '"' || tag[j] == '\'')) {
        const char q = tag[j];
        a.value_begin = j + 1;
        size_t k = tag.find(q, j + 1);
        if (k == std::string_view::npos) k = tag.size();
        a.value_end = k;
        i = k < tag.size() ? k + 1 : k;
      } else {
        a.value_begin = j;
        size_t k = j;
        while (k < tag.size() && !IsBlank(tag[k])) ++k;
        a.value_end = k;
        i = k;
      }
      a.raw_end = i;
    } else {
      i = j;
    }
    if (!a.name.empty()) attrs->push_back(a);
  }
}

bool IsKeptTag(std::string_view name) {
  return InList(name, kKeptTags.data(), kKeptTags.size()) ||
         InList(name, kKeptTagsMore.data(), kKeptTagsMore.size());
}

bool IsKeptAttribute(std::string_view name) { return InList(name, kKeptAttributes.data(), kKeptAttributes.size()); }

bool OpensKeptTag(std::string_view html, size_t at) {
  size_t i = at + 1;
  if (i < html.size() && html[i] == '/') ++i;
  const size_t start = i;
  while (i < html.size() && !IsBlank(html[i]) && html[i] != '>' && html[i] != '/') ++i;
  if (!IsKeptTag(html.substr(start, i - start))) return false;
  return FindHtmlTagEnd(html, at) != std::string_view::npos;
}

std::string TameHtml(std::string_view html) { return TTamer(html).Run(); }

}  // namespace qm
