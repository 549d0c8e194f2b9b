#include "gui/html/html_text.h"

#include <QFontDatabase>
#include <QStringList>
#include <cctype>
#include <vector>

#include "core/render/legacy_fonts.h"
#include "core/util/ansi.h"

namespace qm::gui {
namespace {

using Script = TLegacyFont;

void Append(QString& out, char32_t cp) {
  if (cp < 0x10000) {
    out.append(QChar(static_cast<char16_t>(cp)));
  } else {
    char32_t one[1] = {cp};
    out.append(QString::fromUcs4(one, 1));
  }
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

struct Attribute {
  std::string_view name;
  size_t value_begin = 0;  // offsets into the tag text
  size_t value_end = 0;
  bool has_value = false;
};

// Splits the inside of a tag ("font face=x color=y") into its name and
// attributes. Offsets refer to `tag`.
void ParseTag(std::string_view tag, std::string_view* name, std::vector<Attribute>* attrs) {
  size_t i = 0;
  while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
  size_t start = i;
  while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i])) && tag[i] != '/') ++i;
  if (i == start && i < tag.size() && tag[i] == '/') {  // closing tag
    ++i;
    while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
  }
  *name = tag.substr(start, i - start);
  while (i < tag.size()) {
    while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '/')) ++i;
    if (i >= tag.size()) break;
    Attribute a;
    size_t ns = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    a.name = tag.substr(ns, i - ns);
    size_t j = i;
    while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j]))) ++j;
    if (j < tag.size() && tag[j] == '=') {
      ++j;
      while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j]))) ++j;
      a.has_value = true;
      if (j < tag.size() && (tag[j] == '"' || tag[j] == '\'')) {
        char q = tag[j];
        a.value_begin = j + 1;
        size_t k = tag.find(q, j + 1);
        if (k == std::string_view::npos) k = tag.size();
        a.value_end = k;
        i = k < tag.size() ? k + 1 : k;
      } else {
        a.value_begin = j;
        size_t k = j;
        while (k < tag.size() && !std::isspace(static_cast<unsigned char>(tag[k]))) ++k;
        a.value_end = k;
        i = k;
      }
    } else {
      i = j;
    }
    if (!a.name.empty()) attrs->push_back(a);
  }
}

// Copies one tag (without its angle brackets) with the rewrites applied, and
// updates the stack of scripts of open <font> elements.
void RewriteTag(std::string_view tag, const TScriptFonts& fonts, std::vector<Script>* fonts_open,
                QString& out) {
  std::string_view name;
  std::vector<Attribute> attrs;
  ParseTag(tag, &name, &attrs);
  const Script current = fonts_open->empty() ? Script::kNone : fonts_open->back();
  const bool is_font = EqualsNoCase(name, "font");
  if (EqualsNoCase(name, "/font")) {
    if (!fonts_open->empty()) fonts_open->pop_back();
  }
  Script script = current;
  size_t pos = 0;
  for (const Attribute& a : attrs) {
    if (!a.has_value) continue;
    std::string_view value = tag.substr(a.value_begin, a.value_end - a.value_begin);
    QString replacement;
    bool replace = false;
    if (EqualsNoCase(a.name, "color") || EqualsNoCase(a.name, "bgcolor")) {
      if (value.size() == 6 && IsHex(value[0]) && IsHex(value[1]) && IsHex(value[2]) && IsHex(value[3]) &&
          IsHex(value[4]) && IsHex(value[5])) {
        replacement = QLatin1Char('#') + QString::fromLatin1(value.data(), 6);
        replace = true;
      }
    } else if (is_font && EqualsNoCase(a.name, "face")) {
      script = LegacyFontForFace(value);
      if (script != Script::kNone) {
        replacement = script == Script::kGreek ? fonts.greek : fonts.hebrew;
        replace = true;
      }
    }
    if (replace) {
      out += AnsiToDisplay(tag.substr(pos, a.value_begin - pos));
      out += replacement;
      pos = a.value_end;
    }
  }
  out += AnsiToDisplay(tag.substr(pos));
  if (is_font) fonts_open->push_back(script);
}

// The position of the ">" that ends the tag opened at `open`, skipping
// quoted attribute values (link data may contain ">"); npos when none.
size_t FindTagEnd(std::string_view html, size_t open) {
  char quote = 0;
  for (size_t i = open + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      // Only a quote that opens an attribute value counts.
      size_t k = i;
      while (k > open && std::isspace(static_cast<unsigned char>(html[k - 1]))) --k;
      if (k > open && html[k - 1] == '=') quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

QString AnsiToDisplay(std::string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (char c : text) Append(out, Cp1252ToCodePoint(c));
  return out;
}

std::string DisplayToAnsi(const QString& text) {
  QString t = text;
  t.replace(QChar(0x2029), QLatin1Char('\n'));
  t.replace(QChar(0x2028), QLatin1Char('\n'));
  t.replace(QChar(0x00A0), QLatin1Char(' '));
  return Utf8ToCp1252(t.toStdString());
}

std::string DisplayToAnsiLossless(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

const TScriptFonts& InstalledScriptFonts() {
  static const TScriptFonts fonts = [] {
    auto pick = [](QFontDatabase::WritingSystem ws) {
      const QStringList families = QFontDatabase::families(ws);
      for (const QString& f : families) {
        if (f == QLatin1String("DejaVu Sans")) return f;
      }
      return families.isEmpty() ? QString() : families.front();
    };
    TScriptFonts f;
    f.greek = pick(QFontDatabase::Greek);
    f.hebrew = pick(QFontDatabase::Hebrew);
    return f;
  }();
  return fonts;
}

QString PrepareHtmlForDisplay(std::string_view html, const TScriptFonts& fonts) {
  QString out;
  out.reserve(static_cast<qsizetype>(html.size() + html.size() / 16));
  std::vector<Script> fonts_open;
  size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      size_t end = FindTagEnd(html, i);
      if (end == std::string_view::npos) {  // a lone "<": text
        out += AnsiToDisplay(html.substr(i));
        break;
      }
      out += QLatin1Char('<');
      RewriteTag(html.substr(i + 1, end - i - 1), fonts, &fonts_open, out);
      out += QLatin1Char('>');
      i = end + 1;
      continue;
    }
    const Script script = fonts_open.empty() ? Script::kNone : fonts_open.back();
    if (script == Script::kNone) {
      Append(out, Cp1252ToCodePoint(c));
      ++i;
      continue;
    }
    // A run of legacy-font text up to the next tag or entity.
    if (c == '&') {
      size_t end = html.find(';', i + 1);
      if (end != std::string_view::npos && end - i <= 10) {
        out += AnsiToDisplay(html.substr(i, end - i + 1));
        i = end + 1;
        continue;
      }
    }
    size_t end = i + 1;
    while (end < html.size() && html[end] != '<' && html[end] != '&') ++end;
    out += QString::fromStdString(LegacyFontToUtf8(script, html.substr(i, end - i)));
    i = end;
  }
  return out;
}

}  // namespace qm::gui
