/*
 * Turns one OSIS verse entry into stored Windows-1252 verse text. ConvertOsisVerse walks the
 * entry's markup tokens and keeps nesting depths for skipped elements, kept footnotes, titles,
 * supplied words and divine names. It feeds encoded text and marks to a VerseBuilder, which
 * collapses blanks, holds back opening marks and Strong's markers, and places footnotes after the
 * punctuation that follows them. StrongsFromLemma gives each word element its numbers, and they
 * are written at the word's end tag. StripBibleMarkup and NormalizeForComparison work on text
 * already in stored form. All state lives inside each call except the caller's AnsiEncoder, whose
 * counts add up across calls.
 */
#include "convert/bible_text.h"

#include <cctype>

#include "convert/markup_tokens.h"
#include "core/util/ansi.h"

namespace qm::convert {
namespace {

// The pilcrow's Windows-1252 byte. Every blank-collapsing routine here treats it as a blank, so
// pilcrows leave no text.
constexpr char kPilcrow = static_cast<char>(0xB6);

// Characters that belong before a footnote placed at their side.
bool IsClosingPunct(char c) {
  switch (c) {
    case '.': case ',': case ';': case ':': case '?': case '!': case ')': case '\'': case '"':
    case static_cast<char>(0x92): case static_cast<char>(0x94):  // ’ ”
      return true;
    default:
      return false;
  }
}

// Braces, brackets and angle brackets are markup in the stored text.
char SanitizeChar(char c, bool keep_brackets) {
  // keep_brackets is false inside footnotes, so a square bracket there can never be read as a
  // supplied-word mark of the stored form.
  switch (c) {
    case '{': return '(';
    case '}': return ')';
    case '<': return static_cast<char>(0x8B);  // ‹
    case '>': return static_cast<char>(0x9B);  // ›
    case '[': return keep_brackets ? '[' : '(';
    case ']': return keep_brackets ? ']' : ')';
    default: return c;
  }
}

// Removes the USFM character-style markers some sources leave in their
// text: "\nd " opens, "\+nd*" closes.
std::string StripUsfm(std::string_view s) {
  // Text without a backslash is returned as a copy without scanning.
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash counts as a marker only when letters follow it, with an optional '+' before
    // them. The marker and one '*' or one blank after it are skipped, so "\+nd*" and "\nd "
    // vanish, while "\1" or a lone backslash stays as text.
    if (s[i] == '\\') {
      size_t j = i + 1;
      if (j < s.size() && s[j] == '+') ++j;
      size_t letters = j;
      while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      if (j > letters) {
        if (j < s.size() && s[j] == '*') ++j;
        else if (j < s.size() && s[j] == ' ') ++j;
        // j - 1 because the loop's ++i then lands on j, the first byte after the marker.
        i = j - 1;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Builds one stored verse text: collapses blanks, keeps opening marks
// until text follows them, and places footnotes after the punctuation that
// follows their anchor.
class VerseBuilder {
 public:
  // A blank that comes before any output or pending opening mark is ignored, so a verse never
  // starts with one. A blank is only remembered and is written when the next character arrives,
  // which collapses runs of blanks.
  void Space() {
    if (!out_.empty() || !open_.empty()) pending_space_ = true;
  }

  // Each character is handled in a fixed order: held Strong's markers, then held notes, then the
  // remembered blank, then opening marks, then the character. Example: with a note held, ". And"
  // gives "." directly after the anchor, then " {note}", then a forced blank, then "And".
  void Content(std::string_view s) {
    for (char c : s) {
      if (c == ' ' || c == kPilcrow) {
        Space();
        continue;
      }
      // Held markers wait while letters keep coming with no blank, no opening mark and no note in
      // between. Any other character ends the word and writes them.
      if (!attached_.empty()) {
        // A word the source split with markup ("give</w>n") continues:
        // its letters stay together and the Strong's numbers follow the
        // whole word, so it is indexed and found as printed.
        if (IsAnsiLetter(c) && !pending_space_ && open_.empty() && notes_.empty()) {
          out_.push_back(c);
          continue;
        }
        FlushAttached();
      }
      if (!notes_.empty()) {
        // Punctuation that directly follows the anchor is written before the note, so the note
        // ends up after it.
        if (!pending_space_ && IsClosingPunct(c)) {
          out_.push_back(c);
          continue;
        }
        FlushNotes();
        // The blank forced after the notes keeps the next text from running into the closing
        // brace.
        pending_space_ = true;
      }
      if (pending_space_) {
        // A blank remembered while only opening marks were held is not written at the verse start.
        if (!out_.empty()) out_.push_back(' ');
        pending_space_ = false;
      }
      // Opening marks are written after the blank and right before the first character, so "["
      // sits against its word: " [was".
      if (!open_.empty()) {
        out_ += open_;
        open_.clear();
      }
      out_.push_back(c);
    }
  }

  // An opening mark ("[", "<<"): written when text follows.
  void Open(std::string_view mark) { open_ += mark; }

  // A closing mark ("]", ">>"): attached to the text before it; dropped with
  // its opening mark when nothing came between them.
  void Close(std::string_view mark, std::string_view open_mark) {
    // Held markers go out first, so the last word's Strong's marker lands before the closing mark:
    // "was<H1961>]".
    FlushAttached();
    // The opening mark is still held when nothing was written since Open. Both marks are then
    // dropped: Open("[") followed by Close("]", "[") leaves nothing.
    if (open_.size() >= open_mark.size() &&
        open_.compare(open_.size() - open_mark.size(), open_mark.size(), open_mark) == 0) {
      open_.resize(open_.size() - open_mark.size());
      return;
    }
    out_ += mark;
  }

  // Attached directly to the preceding text (Strong's markers); written
  // when the word it follows has ended.
  void Attach(std::string_view marker) {
    // A marker with no text before it in the verse is discarded.
    if (out_.empty()) return;
    attached_ += marker;
  }

  // Still true after blanks alone, since those set no output. ConvertOsisVerse uses it to tell
  // whether a paragraph mark comes before any text.
  bool Empty() const { return out_.empty() && open_.empty(); }

  void AddNote(std::string note) { notes_.push_back(std::move(note)); }

  // Markers are written before notes, so a verse ending in a word with a note gives "word<H1>
  // {note}".
  std::string Finish() {
    FlushAttached();
    FlushNotes();
    return std::move(out_);
  }

 private:
  void FlushNotes() {
    for (const auto& n : notes_) {
      // A note at the very start of the verse gets no leading blank.
      out_ += out_.empty() ? "{" : " {";
      out_ += n;
      out_ += "}";
    }
    notes_.clear();
  }

  void FlushAttached() {
    out_ += attached_;
    attached_.clear();
  }

  std::string out_;
  std::string attached_;  // Strong's markers waiting for the end of their word
  // Opening marks that have not been written yet, in order, such as "[<<".
  std::string open_;
  // Footnotes waiting for the punctuation that follows their anchor.
  std::vector<std::string> notes_;
  bool pending_space_ = false;
};

// Collapses blanks of a plain text.
void AppendCollapsed(std::string* out, std::string_view s, bool* pending_space) {
  for (char c : s) {
    if (c == ' ' || c == kPilcrow) {
      if (!out->empty()) *pending_space = true;
      continue;
    }
    if (*pending_space) {
      out->push_back(' ');
      *pending_space = false;
    }
    out->push_back(c);
  }
}

// A divine name in plain capitals ("Lord" -> "LORD"); a possessive ending
// stays in lowercase ("LORD's").
std::string DivineName(const std::string& s) {
  // Example: "Lord's" becomes "LORD'S" and then "LORD's". The apostrophe may be ASCII or byte
  // 0x92.
  std::string up = AnsiUpperCase(s);
  size_t n = s.size();
  if (n >= 2 && s[n - 1] == 's' && (s[n - 2] == '\'' || s[n - 2] == '\x92')) up[n - 1] = 's';
  return up;
}

// These elements produce no text. Their start, end and empty forms only put a blank between the
// words around them.
bool IsBlockElement(std::string_view name) {
  return name == "l" || name == "lg" || name == "lb" || name == "div" || name == "p" ||
         name == "chapter" || name == "list" || name == "item" || name == "title";
}

}  // namespace

// Tokens are split at blanks. A token with a colon is used only when its prefix is "strong". After
// 'H' or 'G', leading zeros are skipped and digits are read up to the first non-digit. Example:
// "strong:H0430a" gives "H430", while "strong:G0" and "x:G12" give nothing.
std::vector<std::string> StrongsFromLemma(std::string_view lemma) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < lemma.size()) {
    while (pos < lemma.size() && lemma[pos] == ' ') ++pos;
    size_t end = lemma.find(' ', pos);
    if (end == std::string_view::npos) end = lemma.size();
    std::string_view tok = lemma.substr(pos, end - pos);
    pos = end;
    size_t colon = tok.find(':');
    if (colon != std::string_view::npos) {
      if (tok.substr(0, colon) != "strong") continue;
      tok.remove_prefix(colon + 1);
    }
    if (tok.size() < 2 || (tok[0] != 'H' && tok[0] != 'G')) continue;
    size_t i = 1;
    while (i < tok.size() && tok[i] == '0') ++i;
    size_t digits = i;
    while (digits < tok.size() && std::isdigit(static_cast<unsigned char>(tok[digits]))) ++digits;
    if (digits == i) continue;  // no digits or the number 0
    out.push_back(std::string(1, tok[0]) + std::string(tok.substr(i, digits - i)));
  }
  return out;
}

ConvertedVerse ConvertOsisVerse(std::string_view raw, const BibleTextOptions& options,
                                AnsiEncoder* encoder) {
  ConvertedVerse result;
  VerseBuilder verse;
  MarkupTokenizer tokens(raw);
  MarkupToken t;

  // Each open <w> pushes its own numbers, so nested word elements each write their numbers at
  // their own end tag.
  std::vector<std::vector<std::string>> w_stack;
  // Whether each open transChange was of type "added", so that only those write the closing "]".
  std::vector<bool> trans_stack;
  int skip_depth = 0;         // inside an element left out entirely
  std::string skip_name;
  int note_depth = 0;         // inside a footnote being kept
  std::string note;
  bool note_space = false;
  int title_depth = 0;
  int added_depth = 0;        // inside supplied words
  int divine_depth = 0;       // inside a divine name

  // Entities are decoded and USFM markers stripped before encoding. Titles use kHebrewRuns, where
  // Hebrew becomes a font run and Greek is dropped. Other text is transliterated. SanitizeChar
  // runs on the encoded bytes.
  auto encode = [&](std::string_view text, bool in_title) {
    std::string utf8 = StripUsfm(DecodeEntities(text));
    std::string s = encoder->Encode(utf8, in_title ? ScriptMode::kHebrewRuns : ScriptMode::kPlain);
    for (char& c : s) c = SanitizeChar(c, note_depth == 0);
    return s;
  };

  while (tokens.Next(&t)) {
    // Only tags with skip_name change the depth, so nested elements of the same name are skipped
    // whole.
    if (skip_depth > 0) {
      if (t.kind == MarkupToken::kStart && t.name == skip_name) ++skip_depth;
      else if (t.kind == MarkupToken::kEnd && t.name == skip_name) --skip_depth;
      continue;
    }
    if (t.kind == MarkupToken::kText) {
      std::string s = encode(t.body, title_depth > 0);
      // Upper-casing is done after encoding, so it works on Windows-1252 bytes.
      if (divine_depth > 0) s = DivineName(s);
      if (note_depth == 0 && added_depth > 0) {
        // Brackets printed inside supplied words mean the same thing.
        std::erase_if(s, [](char c) { return c == '[' || c == ']'; });
      }
      if (note_depth > 0) {
        for (char& c : s) {
          if (c == '[' || c == ']') c = (c == '[') ? '(' : ')';
        }
        AppendCollapsed(&note, s, &note_space);
      } else {
        verse.Content(s);
      }
      continue;
    }
    std::string_view name = t.name;
    if (name == "divineName") {
      if (t.kind == MarkupToken::kStart) ++divine_depth;
      else if (t.kind == MarkupToken::kEnd && divine_depth > 0) --divine_depth;
      continue;
    }
    // At the end-of-book milestone the loop stops and the rest of the entry is discarded.
    // result.cut is set only if something other than blanks and newlines follows it.
    if (name == "div" && t.kind != MarkupToken::kStart && t.Attr("type") == "book" &&
        t.HasAttr("eID")) {
      result.cut = tokens.position() < raw.size() &&
                   raw.substr(tokens.position()).find_first_not_of(" \n") != std::string_view::npos;
      break;
    }
    // Inside a kept note, only nested notes, annotateRef references and line elements are acted
    // on. The text of all other markup still goes into the note.
    if (note_depth > 0) {
      if (name == "note") {
        if (t.kind == MarkupToken::kStart) ++note_depth;
        else if (t.kind == MarkupToken::kEnd && --note_depth == 0) {
          while (!note.empty() && note.back() == ' ') note.pop_back();
          // An empty note, or any note when footnotes are off, is thrown away. It is still parsed
          // to its end, so its text never reaches the verse.
          if (!note.empty() && options.footnotes) {
            verse.AddNote(note);
            ++result.notes;
          }
          note.clear();
          note_space = false;
        }
      } else if (name == "reference" && t.kind == MarkupToken::kStart &&
                 t.Attr("type") == "annotateRef") {
        skip_depth = 1;
        skip_name = "reference";
      } else if (t.kind != MarkupToken::kEnd && (name == "lb" || name == "l")) {
        // A line element inside a note becomes a blank, but only after some note text.
        if (!note.empty()) note_space = true;
      }
      continue;
    }
    switch (t.kind) {
      case MarkupToken::kStart:
        if (name == "note") {
          // Footnotes are kept; cross-reference notes are not text.
          if (t.Attr("type") != "crossReference") {
            note_depth = 1;
            note.clear();
            note_space = false;
          } else {
            skip_depth = 1;
            skip_name = "note";
          }
        } else if (name == "w") {
          // The numbers are read at the start tag but written at the end tag, after the word's
          // text.
          w_stack.push_back(StrongsFromLemma(t.Attr("lemma")));
        } else if (name == "transChange") {
          bool added = t.Attr("type") == "added";
          trans_stack.push_back(added);
          // Other transChange types print no brackets. Their text passes through unmarked.
          if (added) {
            verse.Open("[");
            ++added_depth;
          }
        } else if (name == "title" || name == "speaker") {
          ++title_depth;
          verse.Space();
          verse.Open("<<");
        } else if (IsBlockElement(name)) {
          verse.Space();
        }
        break;
      case MarkupToken::kEnd:
        if (name == "w") {
          if (!w_stack.empty()) {
            for (const auto& n : w_stack.back()) {
              // The hebrew and greek lists are filled even when Strong's markers are off. Every
              // number not starting with 'H' goes to greek.
              if (n[0] == 'H') result.hebrew.push_back(n);
              else result.greek.push_back(n);
              if (options.strongs) {
                verse.Attach("<" + n + ">");
                ++result.strongs;
              }
            }
            w_stack.pop_back();
          }
        } else if (name == "transChange") {
          if (!trans_stack.empty()) {
            if (trans_stack.back()) {
              verse.Close("]", "[");
              --added_depth;
            }
            trans_stack.pop_back();
          }
        } else if (name == "title" || name == "speaker") {
          if (title_depth > 0) {
            --title_depth;
            // Close drops the "<<" again if the title had no text.
            verse.Close(">>", "<<");
            verse.Space();
          }
        } else if (IsBlockElement(name)) {
          verse.Space();
        }
        break;
      case MarkupToken::kEmpty:
        // result.paragraph is set only when the mark comes before any text. A mark in the middle
        // of the verse only raises paragraph_marks.
        if ((name == "div" && t.Attr("type") == "x-p" && t.HasAttr("sID")) ||
            (name == "lb" && t.Attr("type") == "x-p")) {
          if (verse.Empty()) result.paragraph = true;
          result.paragraph_marks++;
          verse.Space();
        } else if (IsBlockElement(name)) {
          verse.Space();
        }
        break;
      case MarkupToken::kText:
        break;
    }
  }
  result.text = verse.Finish();
  return result;
}

// Removes markup and collapses blanks. A blank is written only before a following character, so
// the result has no leading or trailing blank. Example: "was<H1961> [made]" becomes "was made".
std::string StripBibleMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  auto put = [&](char c) {
    if (c == ' ') {
      if (!out.empty()) pending_space = true;
      return;
    }
    if (pending_space) {
      out.push_back(' ');
      pending_space = false;
    }
    out.push_back(c);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '<' && i + 1 < text.size() && text[i + 1] == '<') {
      size_t end = text.find(">>", i + 2);
      // end + 1 plus the loop's ++i steps past both closing '>'. An unclosed "<<" drops the rest
      // of the text.
      i = (end == std::string_view::npos) ? text.size() : end + 1;
      put(' ');
      continue;
    }
    // A Strong's marker is removed with no blank, so "word<H430>" keeps "word" next to what
    // follows.
    if (c == '<' && i + 1 < text.size() && (text[i + 1] == 'H' || text[i + 1] == 'G')) {
      size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    if (c == '{') {
      size_t end = text.find('}', i);
      i = (end == std::string_view::npos) ? text.size() : end;
      put(' ');
      continue;
    }
    if (c == '[' || c == ']') continue;
    if (c == '\x02' || c == '\x03') {  // reader's Strong's display form
      // The marker byte and the five bytes after it are skipped, six in all with the loop's ++i.
      i += 5;
      continue;
    }
    put(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
  }
  return out;
}

// StripUsfm runs first. SanitizeChar then turns braces into parentheses and angle brackets into
// the guillemet bytes, and square brackets are dropped. Blanks, tabs, line ends and pilcrows
// collapse into single blanks, never at the start or end.
std::string NormalizeForComparison(std::string_view text) {
  std::string s = StripUsfm(text);
  std::string out;
  out.reserve(s.size());
  bool pending_space = false;
  for (char c : s) {
    c = SanitizeChar(c, true);
    if (c == '[' || c == ']') continue;
    if (c == ' ' || c == kPilcrow || c == '\t' || c == '\n' || c == '\r') {
      if (!out.empty()) pending_space = true;
      continue;
    }
    if (pending_space) {
      out.push_back(' ');
      pending_space = false;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace qm::convert
