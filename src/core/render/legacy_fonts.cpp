/*
 * Maps font faces to the Hebrew or Greek byte encodings and converts generated Windows-1252 HTML
 * to UTF-8 run by run. HtmlToUtf8WithLegacyFonts keeps a stack of the scripts of open <font>
 * elements. Each opening font tag pushes the current script and may switch it by its face, and
 * each closing one restores the saved script. Text bytes go through LegacyFontToUtf8 for the
 * current script, while tags and entities go through Windows-1252. MarkHebrewRuns works beforehand
 * on raw verse text, wrapping its Hebrew runs in the font tag this conversion recognises.
 */
#include "core/render/legacy_fonts.h"

#include <algorithm>
#include <vector>

#include "core/render/text_ops.h"
#include "core/util/ansi.h"
#include "core/util/script_fonts.h"

namespace qm {

namespace {

// Folds only ASCII A..Z, so bytes above 0x7F must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Finds attribute `name` in the text of a tag after its name; false when
// the tag has no such attribute.
bool TagAttribute(std::string_view tag, std::string_view name, std::string_view* value) {
  size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    const size_t s = i;
    while (i < tag.size() && tag[i] != '=' && !IsBlank(tag[i])) ++i;
    const std::string_view key = tag.substr(s, i - s);
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    // A bare word with no "=" has no value; the scan goes on from the next word.
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    std::string_view v;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const char q = tag[i++];
      size_t e = tag.find(q, i);
      // An unclosed quote makes the value run to the end of the tag; i then passes the end and the
      // loop stops.
      if (e == std::string_view::npos) e = tag.size();
      v = tag.substr(i, e - i);
      i = e + 1;
    } else {
      const size_t vs = i;
      while (i < tag.size() && !IsBlank(tag[i])) ++i;
      v = tag.substr(vs, i - vs);
    }
    if (SameAscii(key, name)) {
      *value = v;
      return true;
    }
  }
  return false;
}

}  // namespace

TLegacyFont LegacyFontForFace(std::string_view face, std::string_view hebrew_face, std::string_view greek_face) {
  // Hebrew is tested first, so a face configured for both scripts reads as Hebrew.
  if (SameAscii(face, hebrew_face) || SameAscii(face, kResourceHebrewFace)) return TLegacyFont::kHebrew;
  if (SameAscii(face, greek_face) || SameAscii(face, kResourceGreekFace)) return TLegacyFont::kGreek;
  return TLegacyFont::kNone;
}

std::string LegacyFontToUtf8(TLegacyFont font, std::string_view bytes) {
  switch (font) {
    case TLegacyFont::kHebrew: return Cp1255HebrewToUtf8(bytes);
    case TLegacyFont::kGreek: return SymbolGreekToUtf8(bytes);
    case TLegacyFont::kNone: break;
  }
  return Cp1252ToUtf8(bytes);
}

void MarkHebrewRuns(std::string* text) {
  size_t i = text->find('\x01');
  if (i == std::string::npos) return;
  std::string out(*text, 0, i);
  while (i < text->size()) {
    if ((*text)[i] != '\x01') {
      out += (*text)[i++];
      continue;
    }
    const size_t end = FontRunEnd(*text, i);
    const size_t stop = (*text)[end - 1] == '\x08' ? end - 1 : end;  // the run's last letter
    out += "<font face=\"";
    out += kResourceHebrewFace;
    out += "\" size=+1>";
    // The 0x01 code and a final 0x08 are left out: for a run "\x01AB\x08", i points at 0x01 and
    // stop at 0x08, so "AB" is copied.
    out.append(*text, i + 1, stop - i - 1);
    out += "</font>";
    i = end;
  }
  text->swap(out);
}

std::string HtmlToUtf8WithLegacyFonts(std::string_view html, std::string_view hebrew_face,
                                      std::string_view greek_face) {
  std::string out;
  out.reserve(html.size() + html.size() / 4);
  std::vector<TLegacyFont> stack;
  TLegacyFont current = TLegacyFont::kNone;
  size_t i = 0;
  while (i < html.size()) {
    if (html[i] == '<') {
      // The tag ends at the first ">", whether it is quoted or not; with none, the rest of the
      // document is the tag.
      size_t e = html.find('>', i);
      e = e == std::string_view::npos ? html.size() : e + 1;
      std::string_view tag = html.substr(i + 1, e - i - 1);
      // e points past the ">", so the slice still ends with it, and it is cut here.
      if (!tag.empty() && tag.back() == '>') tag.remove_suffix(1);
      const std::string_view name = tag.substr(0, std::min(tag.size(), tag.find_first_of(" \t\r\n")));
      if (SameAscii(name, "font")) {
        std::string_view face;
        TLegacyFont f = current;
        // A font tag without face keeps the current script. The pushed value lets the matching
        // "</font>" restore the outer script, and a stray "</font>" with an empty stack changes
        // nothing.
        if (TagAttribute(tag.substr(name.size()), "face", &face)) f = LegacyFontForFace(face, hebrew_face, greek_face);
        stack.push_back(current);
        current = f;
      } else if (SameAscii(name, "/font") && !stack.empty()) {
        current = stack.back();
        stack.pop_back();
      }
      out += Cp1252ToUtf8(html.substr(i, e - i));
      i = e;
      continue;
    }
    // A run of text up to the next tag; entities are ASCII and pass through
    // unchanged, so only the bytes between them are mapped.
    size_t e = html.find('<', i);
    if (e == std::string_view::npos) e = html.size();
    if (current == TLegacyFont::kNone) {
      out += Cp1252ToUtf8(html.substr(i, e - i));
    } else {
      while (i < e) {
        size_t amp = html.find('&', i);
        if (amp == std::string_view::npos || amp > e) amp = e;
        out += LegacyFontToUtf8(current, html.substr(i, amp - i));
        if (amp == e) break;
        size_t semi = html.find(';', amp);
        // Entity bytes from "&" to ";" are copied raw. An "&" with no ";" before the next tag is
        // copied alone, and the bytes after it go through the font again.
        semi = (semi == std::string_view::npos || semi >= e) ? amp + 1 : semi + 1;
        out.append(html.substr(amp, semi - amp));
        i = semi;
      }
    }
    i = e;
  }
  return out;
}

}  // namespace qm
