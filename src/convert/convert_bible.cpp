#include "convert/convert_bible.h"

#include <algorithm>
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

std::string TrimBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

}  // namespace

ConvertedBible ConvertKjvText(const SwordLibrary& sword, AnsiEncoder* encoder) {
  const Versification& v11n = sword.Kjv();
  ConvertedBible bible;
  bible.verses.assign(v11n.TotalVerses() + 1, std::nullopt);
  bible.paragraphs.assign(v11n.TotalVerses(), 0);
  BibleTextOptions options;
  bool pending_paragraph = false;
  sword.ForEachVerse(kKjvModule, [&](const std::string& book, int chapter, int verse, const std::string& raw) {
    ConvertedVerse cv = ConvertOsisVerse(raw, options, encoder);
    if (chapter == 0 || verse == 0) {
      // A book or chapter introduction: its paragraph mark opens the
      // paragraph of the verse that follows.
      if (cv.paragraph_marks > 0) pending_paragraph = true;
      return;
    }
    int index = v11n.Index(BookFromOsis(book), chapter, verse);
    if (index == 0) throw std::runtime_error("KJV verse outside the versification: " + Key(book, chapter, verse));
    if (cv.paragraph || pending_paragraph) bible.paragraphs[index - 1] = 1;
    pending_paragraph = false;
    if (cv.text.empty()) return;
    bible.verses[index] = cv.text;
    ++bible.with_text;
    bible.strongs += cv.strongs;
    bible.notes += cv.notes;
  });
  return bible;
}

ConvertedBible ConvertWebText(const SwordLibrary& sword, AnsiEncoder* encoder) {
  const Versification& v11n = sword.Kjv();
  std::map<std::string, std::string> raw_by_id;
  int other_books = 0;
  sword.ForEachVerse(kWebModule, [&](const std::string& book, int chapter, int verse, const std::string& raw) {
    if (chapter == 0 || verse == 0) return;
    if (BookFromOsis(book) == 0) {
      ++other_books;
      return;
    }
    raw_by_id[Key(book, chapter, verse)] = raw;
  });

  ConvertedBible bible;
  bible.verses.assign(v11n.TotalVerses() + 1, std::nullopt);
  bible.paragraphs.assign(v11n.TotalVerses(), 0);
  BibleTextOptions options;
  options.strongs = false;
  char line[200];
  std::snprintf(line, sizeof line, "%d verses of books outside the 66 left out", other_books);
  bible.remarks.push_back(line);

  // Romans 14:23 carries the doxology (16:25-27 of the standard order).
  std::string doxology;
  auto rom = raw_by_id.find("Rom.14.23");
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
    if (cv.text.empty()) continue;
    bible.verses[index] = cv.text;
    bible.notes += cv.notes;
  }

  if (!doxology.empty()) {
    int v25 = v11n.Index(45, 16, 25);
    size_t a = doxology.find("but now is revealed");
    size_t b = doxology.find("to the only wise God");
    std::string parts[3];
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
      auto& slot = bible.verses[v25 + k];
      std::string note = slot ? *slot : std::string();
      slot = parts[k] + (note.empty() ? "" : " " + TrimBlanks(note));
    }
  }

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
  sword.ForEachVerse(kKjvModule, [&](const std::string& book, int chapter, int verse, const std::string& raw) {
    int index = v11n.Index(BookFromOsis(book), chapter, verse);
    if (index > 0) kjv[index] = StrongsCodes(raw);
  });
  std::vector<std::string> source(n + 1);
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
  for (int i = 1; i <= n; ++i) {
    if (!HasText(source[i])) {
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
    i = b;
  }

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
  for (int i = 1; i <= n; ++i) {
    ConvertedVerse cv = ConvertOsisVerse(placed[i], options, encoder);
    if (cv.text.empty()) continue;
    bible.verses[i] = cv.text;
    ++bible.with_text;
  }
  std::string empties, lows;
  for (int i = 1; i <= n; ++i) {
    int b, c, v;
    v11n.Ref(i, &b, &c, &v);
    std::string ref = std::string(StandardBooks()[b - 1].osis) + "." + std::to_string(c) + "." + std::to_string(v);
    if (!bible.verses[i]) empties += " " + ref;
    else if (!kjv[i].empty() && StrongsSimilarity(StrongsCodes(placed[i]), kjv[i]) < 0.3) lows += " " + ref;
  }
  if (!empties.empty()) bible.remarks.push_back("standard verses without text:" + empties);
  if (std::getenv("QM_CONVERT_DEBUG")) bible.remarks.push_back("low agreement:" + lows);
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
  for (const auto& b : StandardBooks()) writer.AddBook(b.title, b.title);
  for (int index = 1; index <= v11n.TotalVerses(); ++index) {
    int b = 0, c = 0, v = 0;
    v11n.Ref(index, &b, &c, &v);
    writer.AddVerse(b, c, v, bible.verses[index]);
  }
  writer.WriteFile(path);
}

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
