#include "gui/html/html_text.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/render/display_markup.h"
#include "core/render/text_ops.h"
#include "core/render/legacy_fonts.h"
#include "core/render/theme.h"
#include "core/util/ansi.h"
#include "core/util/script_fonts.h"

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

// The colour of a "color" or "bgcolor" value of six hexadecimal digits,
// with or without "#", as the display shows it; empty for other values.
QString DisplayColor(std::string_view value, const TThemeColorMap* colors) {
  const bool hash = !value.empty() && value[0] == '#';
  if (hash) value.remove_prefix(1);
  if (value.size() != 6 || !std::all_of(value.begin(), value.end(), IsHex)) return {};
  if (colors == nullptr) return hash ? QString() : QLatin1Char('#') + QString::fromLatin1(value.data(), 6);
  const auto rgb = static_cast<TColor>(std::stoul(std::string(value), nullptr, 16));
  const TColor settings_color = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return QLatin1Char('#') + QString::fromStdString(ColorToHtml(colors->Map(settings_color)));
}

// An open <font> or link element and the script of the text inside it.
struct OpenElement {
  Script script = Script::kNone;
  bool link = false;
};

Script CurrentScript(const std::vector<OpenElement>& open) {
  return open.empty() ? Script::kNone : open.back().script;
}

// Copies one tag (without its angle brackets) with the rewrites applied, and
// updates the stack of open <font> and link elements. A link ends where the
// next one starts; an end tag closes the innermost element of its kind.
void RewriteTag(std::string_view tag, const TScriptFonts& fonts, const TThemeColorMap* colors,
                std::vector<OpenElement>* open, QString& out) {
  std::string_view name;
  std::vector<THtmlAttribute> attrs;
  ParseHtmlTag(tag, &name, &attrs);
  const bool is_font = EqualsNoCase(name, "font");
  const bool is_link = EqualsNoCase(name, "a");
  const bool closes_font = EqualsNoCase(name, "/font");
  if (closes_font || EqualsNoCase(name, "/a") || is_link) {
    const bool link = !closes_font;
    for (size_t k = open->size(); k-- > 0;) {
      if ((*open)[k].link != link) continue;
      // A link also ends the elements left open inside it.
      open->erase(open->begin() + static_cast<std::ptrdiff_t>(k), link ? open->end() : open->begin() + k + 1);
      break;
    }
  }
  Script script = CurrentScript(*open);
  // A link's colour and face, which the widget does not read as attributes,
  // become its style.
  QString link_color, link_face;
  size_t pos = 0;
  for (const THtmlAttribute& a : attrs) {
    if (!a.has_value) continue;
    std::string_view value = tag.substr(a.value_begin, a.value_end - a.value_begin);
    const bool is_color = EqualsNoCase(a.name, "color");
    const bool is_face = EqualsNoCase(a.name, "face");
    QString replacement;
    bool replace = false;
    if (is_face && (is_font || is_link)) {
      script = LegacyFontForFace(value);
      if (script != Script::kNone) {
        replacement = script == Script::kGreek ? fonts.greek : fonts.hebrew;
        replace = true;
      }
    } else if (is_color || EqualsNoCase(a.name, "bgcolor")) {
      replacement = DisplayColor(value, colors);
      replace = !replacement.isEmpty();
    }
    if (is_link && (is_color || is_face)) {
      QString& kept = is_color ? link_color : link_face;
      kept = replace ? replacement : AnsiToDisplay(value);
      // Dropped here along with the blank before it.
      std::string_view before = tag.substr(pos, a.raw_begin - pos);
      if (!before.empty() && IsBlank(before.back())) before.remove_suffix(1);
      out += AnsiToDisplay(before);
      pos = a.raw_end;
      continue;
    }
    if (replace) {
      out += AnsiToDisplay(tag.substr(pos, a.value_begin - pos));
      out += replacement;
      pos = a.value_end;
    }
  }
  out += AnsiToDisplay(tag.substr(pos));
  if (!link_color.isEmpty() || !link_face.isEmpty()) {
    out += QStringLiteral(" style=\"");
    if (!link_color.isEmpty()) out += QStringLiteral("color:") + link_color;
    if (!link_face.isEmpty()) {
      if (!link_color.isEmpty()) out += QStringLiteral("; ");
      link_face.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
      out += QStringLiteral("font-family:'") + link_face + QLatin1Char('\'');
    }
    out += QLatin1Char('"');
  }
  if (is_font || is_link) open->push_back({script, is_link});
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

QString EditableToDisplay(std::string_view editable) {
  QString out;
  out.reserve(static_cast<qsizetype>(editable.size()));
  size_t i = 0;
  while (i < editable.size()) {
    const char c = editable[i];
    if (c == '\x01' || c == '\x02') {
      size_t end = editable.find('\x08', i + 1);
      if (end == std::string_view::npos) end = editable.size();
      const std::string_view run = editable.substr(i + 1, end - i - 1);
      out += QString::fromStdString(LegacyFontToUtf8(c == '\x01' ? Script::kHebrew : Script::kGreek, run));
      i = end + 1;
      continue;
    }
    Append(out, Cp1252ToCodePoint(c));
    ++i;
  }
  return out;
}

namespace {

// The Windows-1252 byte of a code point; false when the code page lacks it.
bool Cp1252Byte(char32_t cp, char* byte) {
  static const std::vector<char32_t> table = [] {
    std::vector<char32_t> t(256);
    for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = Cp1252ToCodePoint(static_cast<char>(b));
    return t;
  }();
  if (cp < 0x80) {
    *byte = static_cast<char>(cp);
    return true;
  }
  for (size_t b = 0x80; b < 256; ++b) {
    if (table[b] == cp) {
      *byte = static_cast<char>(b);
      return true;
    }
  }
  return false;
}

// The script of a letter (a mark alone belongs to none: the stored
// encodings have no place for it).
Script ScriptOf(char32_t cp) {
  if (IsGreekCodePoint(cp)) return GreekBaseLetter(cp) != 0 ? Script::kGreek : Script::kNone;
  if (IsHebrewCodePoint(cp)) return Script::kHebrew;
  return Script::kNone;
}

// Blanks and ASCII punctuation, which the font runs hold as themselves.
// Markup and the editor's reference marks ("#", "|") never join.
bool JoinsRun(char32_t cp) {
  if (cp == ' ') return true;
  if (cp >= 0x80 || std::ispunct(static_cast<int>(cp)) == 0) return false;
  return cp != '<' && cp != '>' && cp != '&' && cp != '#' && cp != '|';
}

}  // namespace

bool DisplayToEditable(const QString& text, std::string* editable, QString* refused) {
  // Composed forms: "é" typed as "e" and a combining accent is still the
  // one Windows-1252 letter.
  const std::u32string cps = text.normalized(QString::NormalizationForm_C).toStdU32String();
  std::string out;
  out.reserve(cps.size());
  size_t i = 0;
  while (i < cps.size()) {
    char32_t cp = cps[i];
    const Script script = ScriptOf(cp);
    if (script != Script::kNone) {
      // The run ends before the first character that is neither of the
      // script nor a joiner followed, further on, by the script again.
      size_t end = i + 1;
      for (;;) {
        size_t k = end;
        while (k < cps.size() && JoinsRun(cps[k])) ++k;
        if (k < cps.size() && ScriptOf(cps[k]) == script) {
          end = k + 1;
          continue;
        }
        break;
      }
      out += script == Script::kHebrew ? '\x01' : '\x02';
      for (size_t k = i; k < end; ++k) {
        const char32_t x = cps[k];
        if (ScriptOf(x) == Script::kNone) {
          out += static_cast<char>(x);
        } else if (script == Script::kHebrew) {
          AppendHebrewAsCp1255(&out, x);
        } else {
          AppendGreekAsSymbol(&out, x);
        }
      }
      out += '\x08';
      i = end;
      continue;
    }
    if (cp == 0x2029 || cp == 0x2028) cp = '\n';
    char byte = 0;
    if (!Cp1252Byte(cp, &byte)) {
      *refused = QString::fromUcs4(&cp, 1);
      return false;
    }
    out += byte;
    ++i;
  }
  *editable = std::move(out);
  return true;
}

QString PrepareHtmlForDisplay(std::string_view page, const TScriptFonts& fonts, const TThemeColorMap* colors) {
  const std::string tamed = TameHtml(page);
  const std::string_view html = tamed;
  QString out;
  out.reserve(static_cast<qsizetype>(html.size() + html.size() / 16));
  std::vector<OpenElement> open;
  size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      size_t end = FindHtmlTagEnd(html, i);
      if (end == std::string_view::npos) {  // a lone "<": text
        out += AnsiToDisplay(html.substr(i));
        break;
      }
      out += QLatin1Char('<');
      RewriteTag(html.substr(i + 1, end - i - 1), fonts, colors, &open, out);
      out += QLatin1Char('>');
      i = end + 1;
      continue;
    }
    const Script script = CurrentScript(open);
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
