/*
 * Builds whole Bibles in the standard versification from library modules and stores them.
 * ConvertBibleText maps each module verse onto a standard slot. It passes paragraph marks and
 * chapter headings from introductions on to the next verse, and appends a verse with no slot to
 * the verse before it. ConvertKjvText uses it directly. ConvertWebText places verses by OSIS id
 * and moves a doxology. ConvertRvText realigns misplaced verses by comparing Strong's numbers with
 * the KJV, and separates words the source ran together. Each path converts text through
 * ConvertOsisVerse into a ConvertedBible with verses indexed from 1 and remarks describing the
 * changes. WriteBibleModule and WriteParagraphMap write the result.
 */
#include "convert/convert_bible.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include "convert/bible_text.h"
#include "convert/markup_tokens.h"
#include "convert/verse_alignment.h"
#include "core/modules/bible_writer.h"

namespace qm::convert {
namespace {

const char kKjvModule[] = "engKJV2006eb";
const char kWebModule[] = "engWEB2015eb";
const char kRvModule[] = "spaRV1909eb";

// The "Book.chapter.verse" id, such as "Rom.14.23", used as the lookup key in ConvertWebText.
std::string Key(const std::string& book, int chapter, int verse) {
  return book + "." + std::to_string(chapter) + "." + std::to_string(verse);
}

// Position in raw of the first paragraph start that follows text, or npos.
size_t SecondParagraphStart(const std::string& raw) {
  MarkupTokenizer tokens(raw);
  MarkupToken t;
  bool text_seen = false;
  size_t before = 0;
  while (tokens.Next(&t)) {
    if (t.kind == MarkupToken::kText && t.body.find_first_not_of(" \n") != std::string_view::npos) {
      text_seen = true;
    } else if (text_seen && t.kind == MarkupToken::kEmpty && t.name == "div" && t.Attr("type") == "x-p" &&
               t.HasAttr("sID")) {
      return before;
    }
    before = tokens.position();
  }
  return std::string::npos;
}

// True when OSIS text holds any text besides markup and blanks.
bool HasText(const std::string& raw) {
  MarkupTokenizer tokens(raw);
  MarkupToken t;
  while (tokens.Next(&t)) {
    if (t.kind == MarkupToken::kText && t.body.find_first_not_of(" \t\r\n") != std::string_view::npos) return true;
  }
  return false;
}

// Trims only the ' ' character, not tabs or line ends.
std::string TrimBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// The text of OSIS markup without its tags (entities left as they are).
std::string TagFree(std::string_view raw) {
  std::string out;
  bool in_tag = false;
  for (char c : raw) {
    if (c == '<') in_tag = true;
    else if (c == '>') in_tag = false;
    else if (!in_tag) out.push_back(c);
  }
  return out;
}

// Compares the whole word, case-sensitively, against the listed pronouns.
bool IsEnclitic(std::string_view word) {
  static const char* const kPronouns[] = {"lo",  "la",   "le",   "los",  "las",  "les",  "se",  "me",
                                          "te",  "nos",  "os",   "selo", "sela", "selos", "selas", "melo",
                                          "mela", "telo", "tela", "noslo"};
  for (const char* p : kPronouns) {
    if (word == p) return true;
  }
  return false;
}

// A word that takes a pronoun written onto it: an infinitive ("pagar"), a
// plural imperative ("sellad"), a short imperative ("di", "haz"), or a
// form the text marks with a written accent (the imperative "saca" + "lo").
bool TakesEnclitic(std::string_view word) {
  if (word.empty()) return false;
  // Accented words that are no verbs: demonstratives and the like.
  static const char* const kNotVerbs[] = {"\xC3\xA9ste", "\xC3\xA9sta", "\xC3\xA9stos", "\xC3\xA9stas", "\xC3\xA9se",
                                          "\xC3\xA9sa", "aqu\xC3\xA9l", "aqu\xC3\xA9lla", "\xC3\xA9l", "m\xC3\xA1s",
                                          "as\xC3\xAD", "a\xC3\xBAn", "tambi\xC3\xA9n"};
  for (const char* w : kNotVerbs) {
    if (word == w) return false;
  }
  static const char* const kShort[] = {"di", "haz", "ven", "pon", "ten", "sal", "he", "da", "ve", "id"};
  for (const char* w : kShort) {
    if (word == w) return true;
  }
  char last = word.back();
  if (last == 'r' || last == 'd') return true;
  for (size_t i = 0; i + 1 < word.size(); ++i) {
    // A two-byte UTF-8 sequence led by 0xC3, with one of the five listed second bytes, counts as
    // the written accent.
    if (word[i] == '\xC3') {
      char n = word[i + 1];
      if (n == '\xA1' || n == '\xA9' || n == '\xAD' || n == '\xB3' || n == '\xBA') return true;
    }
  }
  return false;
}

// True when the tag at raw[pos] ("<w ...>", "</transChange>") opens
// (closing false) or closes a word element.
bool WordTagAt(std::string_view raw, size_t pos, bool closing) {
  std::string_view rest = raw.substr(pos);
  if (closing) return rest.rfind("</w>", 0) == 0 || rest.rfind("</transChange>", 0) == 0;
  return rest.rfind("<w ", 0) == 0 || rest.rfind("<w>", 0) == 0 || rest.rfind("<transChange", 0) == 0;
}

// A Latin letter: ASCII or U+00C0..U+024F (not the signs x and / there).
bool IsLatinLetter(char32_t cp) {
  // ASCII letters are tested with isalpha. Above that, the range excludes the two sign code points
  // 0xD7 and 0xF7.
  if (cp < 0x80) return std::isalpha(static_cast<int>(cp)) != 0;
  return cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7;
}

bool StartsWithLetter(std::string_view utf8) {
  size_t pos = 0;
  return !utf8.empty() && IsLatinLetter(NextCodePoint(utf8, &pos));
}

// Steps back over continuation bytes (10xxxxxx) to the lead byte of the last character, then
// decodes that one character. An empty string gives false.
bool EndsWithLetter(std::string_view utf8) {
  size_t start = utf8.size();
  while (start > 0 && (static_cast<unsigned char>(utf8[start - 1]) & 0xC0) == 0x80) --start;
  if (start > 0) --start;
  return StartsWithLetter(utf8.substr(start));
}

}  // namespace

// Scans every '<' for a boundary between the markup of two words and inserts a blank there when
// both sides are letters. Text is copied in pieces up to each insertion point. Since a blank is
// never inserted at offset 0, last == 0 means nothing changed. Example: "<w>dijo</w><w>Dios</w>"
// becomes "<w>dijo</w> <w>Dios</w>".
std::string SeparateAbuttingWords(std::string_view raw, int* separated) {
  std::string out;
  size_t last = 0;
  for (size_t pos = raw.find('<'); pos != std::string_view::npos; pos = raw.find('<', pos + 1)) {
    // A boundary between two words' markup: the end of a word element
    // followed by text or another word element, or text followed by the
    // start of a word element.
    size_t at;  // where a blank would go
    size_t text_start;
    if (WordTagAt(raw, pos, true)) {
      // The blank would go right after the closing tag. If a word element follows, its text starts
      // after that tag. Any other tag is left to the next iteration, such as the "</transChange>"
      // after a "</w>".
      at = raw.find('>', pos) + 1;
      text_start = at;
      if (at < raw.size() && WordTagAt(raw, at, false)) text_start = raw.find('>', at) + 1;
      else if (at < raw.size() && raw[at] == '<') continue;
    } else if (WordTagAt(raw, pos, false) && pos > 0 && raw[pos - 1] != '>') {
      at = pos;
      text_start = raw.find('>', pos) + 1;
    } else {
      continue;
    }
    // The text may sit inside further elements ("<transChange><w>son").
    while (text_start > 0 && text_start + 1 < raw.size() && raw[text_start] == '<' && raw[text_start + 1] != '/') {
      text_start = raw.find('>', text_start) + 1;
    }
    // find returning npos makes npos + 1 wrap to 0, which is caught here as "no text found".
    if (text_start == 0 || text_start >= raw.size()) continue;
    size_t text_end = raw.find('<', text_start);
    std::string_view following = raw.substr(text_start, text_end - text_start);
    // Tags are removed, so EndsWithLetter sees the last real character before the boundary however
    // much markup lies between.
    std::string before = TagFree(raw.substr(0, at));
    // Words on both sides: nothing to do at punctuation or a blank.
    if (!EndsWithLetter(before) || !StartsWithLetter(following)) continue;
    // A pronoun written onto its verb ("saca" + "lo") stays joined; a
    // capitalised word inside a sentence is a name, not a verb.
    size_t word_start = before.find_last_of(" \t\n");
    word_start = word_start == std::string::npos ? 0 : word_start + 1;
    std::string word = before.substr(word_start);
    std::string lead = before.substr(0, word_start);
    while (!lead.empty() && lead.back() == ' ') lead.pop_back();
    bool sentence_start = lead.empty() || std::string_view(".:;?!").find(lead.back()) != std::string_view::npos;
    // Capitals: ASCII, or U+00C0..U+00DE (UTF-8 0xC3 0x80..0x9E).
    const auto second = word.size() > 1 ? static_cast<unsigned char>(word[1]) : 0;
    bool capital = std::isupper(static_cast<unsigned char>(word[0])) ||
                   (word[0] == '\xC3' && second >= 0x80 && second <= 0x9E);
    // The blank is skipped only for a pronoun after a verb form that is not capitalised
    // mid-sentence. Example: "pagar" + "lo" stays "pagarlo", while "Dar" after "de" is separated.
    if (IsEnclitic(following) && TakesEnclitic(word) && (!capital || sentence_start)) continue;
    out.append(raw.substr(last, at - last));
    out.push_back(' ');
    last = at;
    if (separated) ++*separated;
  }
  if (last == 0) return std::string(raw);
  out.append(raw.substr(last));
  return out;
}

ConvertedBible ConvertBibleText(const SwordLibrary& sword, const BibleSource& source,
                                const BibleTextOptions& options, AnsiEncoder* encoder) {
  const Versification& v11n = sword.Kjv();
  ConvertedBible bible;
  // The vectors have TotalVerses + 1 entries because index 0 means "no slot". paragraphs is
  // indexed by index - 1.
  bible.verses.assign(v11n.TotalVerses() + 1, std::nullopt);
  bible.paragraphs.assign(v11n.TotalVerses(), 0);
  bool pending_paragraph = false;
  std::string pending_heading;
  int last_percent = -1;
  sword.ForEachVerse(source.module, [&](const std::string& osis_book, int chapter, int verse,
                                        const std::string& module_raw) {
    std::string book = osis_book;
    int c = chapter, v = verse;
    // Only real verses are mapped to the standard versification. Introductions, with chapter or
    // verse 0, keep the module's numbers.
    if (c > 0 && v > 0) sword.ToStandard(source.versification, &book, &c, &v);
    int b = BookFromOsis(book);
    // Books outside the standard list are counted only for real verses, never for introductions.
    if (b == 0) {
      if (c > 0 && v > 0) ++bible.other_books;
      return;
    }
    if (source.progress) {
      // The percentage is taken from the book's first verse, so it changes at most once per book.
      // The callback fires only on a change.
      int percent = v11n.Index(b, 1, 1) * 100 / v11n.TotalVerses();
      if (percent != last_percent) source.progress(percent);
      last_percent = percent;
    }
    std::string raw = source.to_osis ? source.to_osis(module_raw) : module_raw;
    ConvertedVerse cv = ConvertOsisVerse(raw, options, encoder);
    if (c == 0 || v == 0) {
      // A book or chapter introduction: its paragraph mark opens the
      // paragraph of the verse that follows, and a chapter's heading
      // (Psalm 119's "ALEPH.") is shown before its first verse.
      if (cv.paragraph_marks > 0) pending_paragraph = true;
      // Only a chapter introduction (c > 0) supplies a heading, and a later one replaces an
      // earlier one. A book introduction passes on only its paragraph mark.
      if (c > 0) pending_heading = cv.text;
      return;
    }
    int index = v11n.Index(b, c, v);
    std::string own_number;
    // Example: verse 15 of a chapter that has 14 standard verses goes to verse 14 as "<<15>>
    // text". Chapter 4 of a book with 3 chapters goes to the last verse of chapter 3 as "<<4:1>>
    // text".
    if (index == 0) {
      // No slot: the nearest one before it, in its chapter or the book's
      // last chapter, takes the text after its own.
      int slot_chapter = std::min(c, v11n.ChapterCount(b));
      index = v11n.Index(b, slot_chapter, v11n.VerseCount(b, slot_chapter));
      own_number = slot_chapter == c ? std::to_string(v) : std::to_string(c) + ":" + std::to_string(v);
      ++bible.moved;
      if (bible.moved_examples.size() < 5) {
        bible.moved_examples.push_back(osis_book + " " + std::to_string(chapter) + ":" + std::to_string(verse));
      }
    }
    // The paragraph flag is set even when the verse turns out empty, and any real verse clears the
    // pending mark.
    if (cv.paragraph || pending_paragraph) bible.paragraphs[index - 1] = 1;
    pending_paragraph = false;
    if (!pending_heading.empty()) {
      cv.text = cv.text.empty() ? pending_heading : pending_heading + " " + cv.text;
      pending_heading.clear();
    }
    // An empty text leaves the slot empty and uncounted. The Strong's and note totals of such a
    // verse are not added.
    if (cv.text.empty()) return;
    if (!own_number.empty()) cv.text = "<<" + own_number + ">> " + cv.text;
    auto& slot = bible.verses[index];
    // A second text for the same slot is appended after a blank. with_text counts each slot only
    // once.
    if (slot) {
      *slot += " " + cv.text;
    } else {
      slot = cv.text;
      ++bible.with_text;
    }
    bible.strongs += cv.strongs;
    bible.notes += cv.notes;
  });
  if (bible.other_books > 0) {
    bible.remarks.push_back(std::to_string(bible.other_books) + " verses of books outside the 66 left out");
  }
  if (bible.moved > 0) {
    std::string r = std::to_string(bible.moved) +
                    " verses without a place in the standard versification added to the verse before them, "
                    "with their own number in small text:";
    for (const auto& e : bible.moved_examples) r += " " + e;
    bible.remarks.push_back(r);
  }
  return bible;
}

// Runs with default options, so Strong's numbers and footnotes are kept. front() exists whenever
// this throws, because both counts add a remark when above zero.
ConvertedBible ConvertKjvText(const SwordLibrary& sword, AnsiEncoder* encoder) {
  BibleSource source;
  source.module = kKjvModule;
  ConvertedBible bible = ConvertBibleText(sword, source, BibleTextOptions(), encoder);
  if (bible.moved > 0 || bible.other_books > 0) {
    throw std::runtime_error("KJV verses outside the versification: " + bible.remarks.front());
  }
  return bible;
}

ConvertedBible ConvertWebText(const SwordLibrary& sword, AnsiEncoder* encoder) {
  const Versification& v11n = sword.Kjv();
  std::map<std::string, std::string> raw_by_id;
  int other_books = 0;
  std::string speakers;  // speaker labels of a chapter introduction
  // Raw verses are first collected by standard id. They are converted later in standard order, so
  // the doxology can be split off before conversion.
  sword.ForEachVerse(kWebModule, [&](const std::string& book, int chapter, int verse, const std::string& raw) {
    // Book introductions are ignored here.
    if (chapter == 0) return;
    if (verse == 0) {
      // The Song of Solomon labels the speaker of a chapter's first verse
      // before that verse: the label goes with the verse.
      speakers.clear();
      // Each speaker element is copied whole, and end + 10 reaches past "</speaker>". The labels
      // are put in front of the next verse and then cleared. A chapter introduction with no
      // speakers clears any earlier labels.
      for (size_t at = raw.find("<speaker"); at != std::string::npos; at = raw.find("<speaker", at + 1)) {
        size_t end = raw.find("</speaker>", at);
        if (end == std::string::npos) break;
        speakers += raw.substr(at, end + 10 - at) + " ";
      }
      return;
    }
    if (BookFromOsis(book) == 0) {
      ++other_books;
      return;
    }
    // A later verse with the same id replaces the earlier one.
    raw_by_id[Key(book, chapter, verse)] = speakers + raw;
    speakers.clear();
  });

  ConvertedBible bible;
  bible.verses.assign(v11n.TotalVerses() + 1, std::nullopt);
  bible.paragraphs.assign(v11n.TotalVerses(), 0);
  BibleTextOptions options;
  options.strongs = false;
  char line[200];
  // This remark is added even when the count is zero.
  std::snprintf(line, sizeof line, "%d verses of books outside the 66 left out", other_books);
  bible.remarks.push_back(line);

  // Romans 14:23 carries the doxology (16:25-27 of the standard order).
  std::string doxology;
  auto rom = raw_by_id.find("Rom.14.23");
  // The split happens only when the module has no 16:26 and no 16:27. The part from the second
  // paragraph start onward is converted without notes and cut off 14:23.
  if (rom != raw_by_id.end() && !raw_by_id.count("Rom.16.26") && !raw_by_id.count("Rom.16.27")) {
    size_t split = SecondParagraphStart(rom->second);
    if (split != std::string::npos) {
      BibleTextOptions no_notes = options;
      no_notes.footnotes = false;
      doxology = ConvertOsisVerse(rom->second.substr(split), no_notes, encoder).text;
      rom->second.resize(split);
    }
  }

  int placed = 0, unmatched = 0;
  for (int index = 1; index <= v11n.TotalVerses(); ++index) {
    int b = 0, c = 0, v = 0;
    v11n.Ref(index, &b, &c, &v);
    // Ref gives a 1-based book number, hence b - 1 into StandardBooks().
    auto it = raw_by_id.find(Key(StandardBooks()[b - 1].osis, c, v));
    if (it == raw_by_id.end()) {
      ++unmatched;
      continue;
    }
    ConvertedVerse cv = ConvertOsisVerse(it->second, options, encoder);
    if (cv.cut) {
      bible.remarks.push_back("text after the end of the book cut off at " + it->first);
    }
    ++placed;
    // A verse with empty text still counts as placed but leaves its slot empty.
    if (cv.text.empty()) continue;
    bible.verses[index] = cv.text;
    bible.notes += cv.notes;
  }

  if (!doxology.empty()) {
    int v25 = v11n.Index(45, 16, 25);
    size_t a = doxology.find("but now is revealed");
    size_t b = doxology.find("to the only wise God");
    std::string parts[3];
    // Both phrases must be found, in this order, to cut the text into three parts. Otherwise the
    // whole doxology goes to the first slot.
    if (a != std::string::npos && b != std::string::npos && a < b) {
      parts[0] = TrimBlanks(doxology.substr(0, a));
      parts[1] = TrimBlanks(doxology.substr(a, b - a));
      parts[2] = TrimBlanks(doxology.substr(b));
      bible.remarks.push_back("the doxology at the end of Romans 14:23 moved to Romans 16:25-27");
    } else {
      parts[0] = doxology;
      bible.remarks.push_back("the doxology at the end of Romans 14:23 moved to Romans 16:25 whole");
    }
    for (int k = 0; k < 3; ++k) {
      if (parts[k].empty()) continue;
      // The parts go to v25, v25 + 1 and v25 + 2. Text the module already had in a slot is kept
      // after the part.
      auto& slot = bible.verses[v25 + k];
      std::string note = slot ? *slot : std::string();
      slot = parts[k] + (note.empty() ? "" : " " + TrimBlanks(note));
    }
  }

  // with_text is recounted because the doxology may have filled slots that were empty.
  bible.with_text = 0;
  for (int i = 1; i <= v11n.TotalVerses(); ++i) {
    if (bible.verses[i]) ++bible.with_text;
  }
  std::snprintf(line, sizeof line, "%d standard verses found by OSIS id, %d absent from the module", placed,
                unmatched);
  bible.remarks.push_back(line);
  return bible;
}

ConvertedBible ConvertRvText(const SwordLibrary& sword, AnsiEncoder* encoder) {
  const Versification& v11n = sword.Kjv();
  const int n = v11n.TotalVerses();
  std::vector<std::vector<int>> kjv(n + 1);
  // KJV Strong's codes per standard index. Verses whose reference has no index are skipped.
  sword.ForEachVerse(kKjvModule, [&](const std::string& book, int chapter, int verse, const std::string& raw) {
    int index = v11n.Index(BookFromOsis(book), chapter, verse);
    if (index > 0) kjv[index] = StrongsCodes(raw);
  });
  std::vector<std::string> source(n + 1);
  // The source verses are placed by their own numbers without any versification mapping. A later
  // entry with the same index replaces an earlier one.
  sword.ForEachVerse(kRvModule, [&](const std::string& book, int chapter, int verse, const std::string& raw) {
    int index = v11n.Index(BookFromOsis(book), chapter, verse);
    if (index > 0) source[index] = raw;
  });
  std::vector<std::vector<int>> codes(n + 1);
  for (int i = 1; i <= n; ++i) codes[i] = StrongsCodes(source[i]);
  std::vector<int> book_of(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    int b, c, v;
    v11n.Ref(i, &b, &c, &v);
    book_of[i] = b;
  }

  // Slots whose text belongs elsewhere: empty, or agreeing clearly better
  // with a neighbouring verse of the same book.
  std::vector<bool> suspect(n + 1, false);
  // A verse is suspect when it is empty, or when it matches a KJV neighbour up to 8 verses away in
  // the same book clearly better than its own slot. Example: own 0.3 with a neighbour at 0.6 is
  // suspect. Own 0.3 with a neighbour at 0.45 is not, and neither is own 0.5 or more.
  for (int i = 1; i <= n; ++i) {
    if (!HasText(source[i])) {
      // Clearing a markup-only entry keeps it out of the alignment units and out of the converted
      // text.
      source[i].clear();  // markup only (chapter and paragraph ends)
      suspect[i] = true;
      continue;
    }
    double own = StrongsSimilarity(codes[i], kjv[i]);
    double other = 0;
    for (int d = -8; d <= 8; ++d) {
      int k = i + d;
      if (d == 0 || k < 1 || k > n || book_of[k] != book_of[i]) continue;
      other = std::max(other, StrongsSimilarity(codes[i], kjv[k]));
    }
    suspect[i] = own < 0.5 && other > own + 0.2;
  }
  // Stretches around them, within one book.
  std::vector<std::pair<int, int>> stretches;
  // From each suspect verse, the stretch grows while another suspect lies within the next 6 verses
  // of the same book, jumping straight to it. It is then padded by up to 3 verses on each side
  // within the book. A stretch that overlaps or touches the previous one in the same book is
  // merged into it.
  for (int i = 1; i <= n; ++i) {
    if (!suspect[i]) continue;
    int a = i, b = i;
    while (b + 1 <= n && book_of[b + 1] == book_of[i]) {
      int next = b + 1;
      int gap_end = std::min(n, b + 6);
      bool more = false;
      for (int k = next; k <= gap_end && book_of[k] == book_of[i]; ++k) more = more || suspect[k];
      if (!more) break;
      while (next <= gap_end && !suspect[next]) ++next;
      b = next;
    }
    for (int k = 0; k < 3 && a > 1 && book_of[a - 1] == book_of[i]; ++k) --a;
    for (int k = 0; k < 3 && b < n && book_of[b + 1] == book_of[i]; ++k) ++b;
    if (!stretches.empty() && a <= stretches.back().second + 1 && book_of[stretches.back().second] == book_of[i]) {
      stretches.back().second = std::max(stretches.back().second, b);
    } else {
      stretches.emplace_back(a, b);
    }
    // Continues after the stretch, so its suspects are not used again as starting points.
    i = b;
  }

  // The mean similarity over indices where the KJV has codes, plus the count below 0.3. It returns
  // 0 when no index has codes.
  auto agreement = [&](const std::vector<std::string>& raw, int* low) {
    double sum = 0;
    int counted = 0;
    *low = 0;
    for (int i = 1; i <= n; ++i) {
      if (kjv[i].empty()) continue;
      double s = StrongsSimilarity(StrongsCodes(raw[i]), kjv[i]);
      sum += s;
      ++counted;
      if (s < 0.3) ++*low;
    }
    return counted ? sum / counted : 0;
  };
  int low_before = 0;
  double before = agreement(source, &low_before);

  std::vector<std::string> placed = source;
  int split = 0, joined = 0, dropped = 0, empty = 0, moved = 0;
  // For each stretch, the non-empty source texts become units in order and every index becomes a
  // target. AlignByStrongs returns one raw text per target, and a verse counts as moved when its
  // text changed.
  for (const auto& [a, b] : stretches) {
    std::vector<std::string> units;
    std::vector<std::vector<int>> targets;
    for (int i = a; i <= b; ++i) {
      if (!source[i].empty()) units.push_back(source[i]);
      targets.push_back(kjv[i]);
    }
    AlignmentResult r = AlignByStrongs(units, targets);
    for (int i = a; i <= b; ++i) {
      if (r.raw[i - a] != source[i]) ++moved;
      placed[i] = r.raw[i - a];
    }
    split += r.split_units;
    joined += r.joined_units;
    dropped += r.dropped_units;
    empty += r.empty_targets;
  }
  int low_after = 0;
  double after = agreement(placed, &low_after);

  ConvertedBible bible;
  bible.verses.assign(n + 1, std::nullopt);
  bible.paragraphs.assign(n, 0);
  BibleTextOptions options;
  options.strongs = false;
  int separated = 0;
  for (int i = 1; i <= n; ++i) {
    // Words are separated before conversion, and the count adds up over all verses. Strong's
    // markers are off in the output.
    ConvertedVerse cv = ConvertOsisVerse(SeparateAbuttingWords(placed[i], &separated), options, encoder);
    if (cv.text.empty()) continue;
    bible.verses[i] = cv.text;
    ++bible.with_text;
  }
  std::string empties, lows;
  // The lists of empty and low-agreement verses are always built. The low list becomes a remark
  // only when QM_CONVERT_DEBUG is set.
  for (int i = 1; i <= n; ++i) {
    int b, c, v;
    v11n.Ref(i, &b, &c, &v);
    std::string ref = std::string(StandardBooks()[b - 1].osis) + "." + std::to_string(c) + "." + std::to_string(v);
    if (!bible.verses[i]) empties += " " + ref;
    else if (!kjv[i].empty() && StrongsSimilarity(StrongsCodes(placed[i]), kjv[i]) < 0.3) lows += " " + ref;
  }
  if (!empties.empty()) bible.remarks.push_back("standard verses without text:" + empties);
  bible.remarks.push_back(std::to_string(separated) + " words the source set side by side without a blank separated");
  if (std::getenv("QM_CONVERT_DEBUG")) bible.remarks.push_back("low agreement:" + lows);
  // snprintf cuts a longer remark to fit the 300-byte buffer.
  char line[300];
  std::snprintf(line, sizeof line,
                "%zu stretches realigned by Strong's numbers: %d verses changed, %d source verses cut at a "
                "clause end, %d joined, %d dropped, %d standard verses left empty",
                stretches.size(), moved, split, joined, dropped, empty);
  bible.remarks.push_back(line);
  std::snprintf(line, sizeof line,
                "Strong's agreement with the KJV, mean Dice: %.3f before, %.3f after; verses below 0.3: %d before, "
                "%d after",
                before, after, low_before, low_after);
  bible.remarks.push_back(line);
  return bible;
}

void WriteBibleModule(const ConvertedBible& bible, const Versification& v11n, const std::string& title,
                      const std::string& abbrev, bool strongs, bool italics, bool footnotes,
                      const std::string& path) {
  BibleModuleInfo info;
  info.title = title;
  info.abbrev = abbrev;
  info.strongs = strongs;
  info.italics = italics;
  info.footnotes = footnotes;
  BibleModuleWriter writer(info);
  // Each standard book is added with its title as both names. Verses are then added for every
  // standard index in order, empty slots included.
  for (const auto& b : StandardBooks()) writer.AddBook(b.title, b.title);
  for (int index = 1; index <= v11n.TotalVerses(); ++index) {
    int b = 0, c = 0, v = 0;
    v11n.Ref(index, &b, &c, &v);
    writer.AddVerse(b, c, v, bible.verses[index]);
  }
  writer.WriteFile(path);
}

// One byte per standard verse. The data is written to "<path>.tmp" and the stream is closed at the
// end of the block. path itself is touched only by the rename that follows a successful write.
void WriteParagraphMap(const std::vector<uint8_t>& paragraphs, const std::string& path) {
  if (paragraphs.size() != static_cast<size_t>(kVerseCountStandard)) {
    throw std::logic_error("paragraph map must have 31102 entries");
  }
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(paragraphs.data()), static_cast<std::streamsize>(paragraphs.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename " + tmp + " to " + path);
}

}  // namespace qm::convert
