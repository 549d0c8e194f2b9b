#include "convert/convert_resources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

#include <unistd.h>

#include "convert/convert_bible.h"
#include "convert/markup_tokens.h"
#include "core/modules/bible_module.h"
#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/modules/module_error.h"
#include "core/util/ansi.h"

namespace qm::convert {
namespace {

// The number N of a heading "Verse N." / "Verses N-M." / "Verses N, M." /
// "Ver. N." at the start of s, or 0.
int VerseHeadingNumber(std::string_view s) {
  size_t i = 0;
  if (s.rfind("Verses", 0) == 0) i = 6;
  else if (s.rfind("Verse", 0) == 0) i = 5;
  else if (s.rfind("Vers.", 0) == 0) i = 5;
  else if (s.rfind("Ver.", 0) == 0) i = 4;
  else return 0;
  while (i < s.size() && s[i] == ' ') ++i;
  int n = 0;
  size_t digits = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
  return i > digits ? n : 0;
}

// True when raw markup holds any text besides blanks.
bool HasText(std::string_view raw) {
  MarkupTokenizer tokens(raw);
  MarkupToken t;
  while (tokens.Next(&t)) {
    if (t.kind == MarkupToken::kText && t.body.find_first_not_of(" \t\r\n") != std::string_view::npos) return true;
  }
  return false;
}

// The verse a commentary entry is filed under: its own, or for a book or
// chapter introduction (chapter or verse 0; some book introductions stand
// there) the first verse of the book or chapter, before its own comment.
int CommentIndex(const Versification& v11n, const std::string& book, int chapter, int verse) {
  return v11n.Index(BookFromOsis(book), std::max(chapter, 1), chapter == 0 ? 1 : std::max(verse, 1));
}

// Scripture references in OSIS form, against the standard versification.
ResourceLinks OsisLinks(const SwordLibrary& sword) {
  ResourceLinks links;
  const Versification* v11n = &sword.Kjv();
  links.scripture = [v11n](std::string_view ref, TVerseRangeList* out) { return ParseOsisRefs(ref, *v11n, out); };
  return links;
}

}  // namespace

ConvertedCommentary ConvertMhcc(const SwordLibrary& sword, AnsiEncoder* encoder) {
  const Versification& v11n = sword.Kjv();
  std::map<int, std::string> raw;
  sword.ForEachVerse("MHCC", [&](const std::string& book, int chapter, int verse, const std::string& text) {
    int index = CommentIndex(v11n, book, chapter, verse);
    if (index == 0) return;
    raw[index] += text;
  });
  ConvertedCommentary out;
  ResourceConverter converter(encoder, OsisLinks(sword));
  // Outlines written as paragraphs put each item's verse range in a
  // paragraph of its own ("Birth of Isaac.<p>(1-8)<p>..."): the range
  // joins its item, as in the outlines written as tables.
  static const std::regex lone_range(R"(<p>(\(\d+(?:-\d+)?\))(?=<p>|$))");
  for (const auto& [index, text] : raw) {
    std::string html = std::regex_replace(converter.Convert(text), lone_range, " $1");
    if (!html.empty()) out.comments[index] = html;
  }
  out.stats = converter.stats();
  return out;
}

std::string MendScofieldEntry(std::string text) {
  // Escaped list tags the source left in its text ("&lt;/ol&gt;").
  for (const char* tag : {"&lt;ol&gt;", "&lt;/ol&gt;"}) {
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at)) text.erase(at, std::strlen(tag));
  }
  // Book introductions open with a reference whose visible text is an
  // instruction ("Read first chapter of Genesis"): the instruction stays
  // as text and the chapter follows it as a verse link.
  const std::string_view read = ">Read ";
  size_t at = text.find(read);
  while (at != std::string::npos) {
    size_t open = text.rfind("<reference", at);
    size_t close = text.find("</reference>", at);
    size_t next = at + 1;
    if (open != std::string::npos && close != std::string::npos && text.find('>', open) == at) {
      std::string shown = text.substr(at + 1, close - at - 1) + ": ";
      text.insert(open, shown);
      next = close + shown.size();
    }
    at = text.find(read, next);
  }
  return text;
}

ConvertedCommentary ConvertScofield(const SwordLibrary& sword, AnsiEncoder* encoder) {
  const Versification& v11n = sword.Kjv();
  std::map<int, std::string> raw;
  sword.ForEachVerse("Scofield", [&](const std::string& book, int chapter, int verse, const std::string& text) {
    int index = CommentIndex(v11n, book, chapter, verse);
    if (index == 0) return;
    raw[index] += MendScofieldEntry(text);
  });
  ResourceLinks links;
  links.scripture = [&sword](std::string_view ref, TVerseRangeList* out) {
    // Mostly printed forms ("ge 1:5"); a few are OSIS.
    TVerseRangeList osis;
    if (ParseOsisRefs(ref, sword.Kjv(), &osis) == 0 && !osis.empty()) {
      out->insert(out->end(), osis.begin(), osis.end());
      return 0;
    }
    return sword.ParseBookRefs(ref, out);
  };
  links.comment = [&sword, &raw](std::string_view target) {
    if (target.rfind("Scofield:", 0) != 0) return 0;
    TVerseRangeList ranges;
    sword.ParseBookRefs(target.substr(9), &ranges);
    if (ranges.empty()) return 0;
    // A comment link when that verse has a note; otherwise the reference
    // becomes an ordinary verse link.
    int v = ranges[0].StartVerse;
    return raw.count(v) ? v : 0;
  };
  ResourceConverter converter(encoder, links);
  ConvertedCommentary out;
  for (const auto& [index, text] : raw) {
    std::string html = converter.Convert(text);
    if (!html.empty()) out.comments[index] = html;
  }
  out.stats = converter.stats();
  return out;
}

std::map<int, std::string> SplitPsalmEntry(std::string_view raw, int verse_count) {
  struct Block {
    int section;
    int verse;
    size_t begin, end;
  };
  std::vector<std::string> sections;  // their titles as raw markup
  std::vector<Block> blocks;
  int section = -1, verse = 1;
  size_t block_start = 0;
  auto close = [&](size_t end) {
    if (end > block_start) blocks.push_back({section, verse, block_start, end});
  };

  MarkupTokenizer tokens(raw);
  MarkupToken t;
  size_t before = 0;
  bool paragraph_start = false;  // no text yet since the last paragraph mark
  size_t paragraph_pos = 0;      // where that mark stands
  auto heading = [&](size_t start, int n) {
    close(start);
    verse = std::min(n, verse_count);
    block_start = start;
  };
  while (tokens.Next(&t)) {
    size_t start = before;
    before = tokens.position();
    if (t.kind == MarkupToken::kText) {
      size_t lead = t.body.find_first_not_of(" \t\r\n");
      if (lead == std::string_view::npos) continue;
      // A paragraph opening with a plain "Verse N" heads that verse as a
      // bold heading does.
      int n = paragraph_start ? VerseHeadingNumber(t.body.substr(lead)) : 0;
      if (n > 0) heading(paragraph_pos, n);
      paragraph_start = false;
      continue;
    }
    if (t.kind == MarkupToken::kEmpty && ((t.name == "div" && t.Attr("type") == "x-p" && t.HasAttr("sID")) ||
                                          t.name == "lb")) {
      paragraph_start = true;
      paragraph_pos = start;
      continue;
    }
    if (t.kind != MarkupToken::kStart) continue;
    if (t.name == "title") {
      size_t end = raw.find("</title>", before);
      if (end == std::string_view::npos) continue;
      close(start);
      // A title that runs on into the section's opening text ("HINTS TO
      // THE VILLAGE PREACHER <hi>Michtam of David.</hi> Under the title
      // ..."): the heading is the text before the first inner element; the
      // rest is the section's preamble, filed once like any text before
      // the first verse heading.
      size_t inner = raw.find('<', before);
      size_t heading_end = end;
      if (inner < end && raw.substr(before, inner - before).find_first_not_of(" \t\r\n") != std::string_view::npos) {
        heading_end = inner;
      }
      sections.push_back(std::string(raw.substr(start, heading_end - start)) + "</title>");
      section = static_cast<int>(sections.size()) - 1;
      verse = 1;
      if (heading_end < end) blocks.push_back({section, verse, heading_end, end});
      end += 8;
      block_start = end;
      before = end;
      paragraph_start = true;
      paragraph_pos = end;
      tokens.Seek(end);
    } else if (t.name == "hi" && t.Attr("type") == "bold") {
      int n = VerseHeadingNumber(raw.substr(before));
      if (n > 0) heading(paragraph_start ? paragraph_pos : start, n);
      paragraph_start = false;
    } else if (t.name != "hi") {
      paragraph_start = false;
    }
  }
  close(raw.size());

  std::map<int, std::string> out;
  for (int v = 1; v <= verse_count; ++v) {
    std::string comment;
    for (int s = -1; s < static_cast<int>(sections.size()); ++s) {
      std::string part;
      for (const auto& b : blocks) {
        if (b.section == s && b.verse == v) part += raw.substr(b.begin, b.end - b.begin);
      }
      if (!HasText(part)) continue;
      if (s >= 0) comment += sections[s];
      comment += part;
    }
    if (!comment.empty()) out[v] = comment;
  }
  return out;
}

ConvertedCommentary ConvertTDavid(const SwordLibrary& sword, AnsiEncoder* encoder) {
  const Versification& v11n = sword.Kjv();
  ConvertedCommentary out;
  ResourceConverter converter(encoder, OsisLinks(sword));
  int psalms = 0;
  sword.ForEachVerse("TDavid", [&](const std::string& book, int chapter, int verse, const std::string& text) {
    int b = BookFromOsis(book);
    int index = v11n.Index(b, chapter, verse);
    if (index == 0) return;
    if (b != 19 || verse != 1) {
      std::string html = converter.Convert(text);
      if (!html.empty()) out.comments[index] += html;
      return;
    }
    ++psalms;
    for (const auto& [v, part] : SplitPsalmEntry(text, v11n.VerseCount(b, chapter))) {
      std::string html = converter.Convert(part);
      if (!html.empty()) out.comments[v11n.Index(b, chapter, v)] += html;
    }
  });
  out.stats = converter.stats();
  out.remarks.push_back(std::to_string(psalms) + " Psalm entries split into " +
                        std::to_string(out.comments.size()) + " comments at their verse headings");
  return out;
}

TitlesBible::TitlesBible(const Versification& v11n) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qmtitles-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  dir_ = tmpl;
  try {
    ConvertedBible empty;
    empty.verses.assign(static_cast<size_t>(v11n.TotalVerses()) + 1, std::nullopt);
    std::string path = dir_ + "/titles.qmb";
    WriteBibleModule(empty, v11n, "Titles", "KJV", false, false, false, path);
    bible_ = std::make_unique<TQMBibleModule>(path);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    throw;
  }
}

TitlesBible::~TitlesBible() {
  bible_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

int WriteCommentary(const ConvertedCommentary& commentary, const std::string& title, const std::string& abbrev,
                    const std::string& identifier, const TQMBibleModule& reference_bible, const std::string& path) {
  CommentaryModuleInfo info;
  info.title = title;
  info.abbreviation = abbrev;
  info.identifier = identifier;
  CommentaryModuleBuilder builder(info, &reference_bible);
  int shortened = 0;
  for (const auto& [index, text] : commentary.comments) {
    std::string body = text;
    while (true) {
      try {
        builder.SetComment(index - 1, body);
        break;
      } catch (const ETextTooLong&) {
        // Keep the first part, cut at a paragraph.
        size_t cut = body.rfind("<p>", body.size() * 3 / 4);
        body = body.substr(0, cut == std::string::npos ? body.size() * 3 / 4 : cut) +
               "<p>[The rest of this comment was too long to store.]";
        ++shortened;
      }
    }
  }
  builder.WriteFile(path);
  return shortened;
}

std::string MendNavesEntry(const std::string& text) {
  // <ref osisRef="2John.1.1">2Jo 1</ref>:10,11 -> one reference to verses
  // 10 and 11 of the book's only chapter.
  static const std::regex one_chapter(
      R"(<ref osisRef="(Obad|Phlm|2John|3John|Jude)\.1\.1">([^<]*)</ref>:(\d+(?:[-,]\d+)*))");
  std::string out;
  size_t last = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), one_chapter), end; it != end; ++it) {
    const std::smatch& m = *it;
    const std::string book = m[1].str();
    std::string refs;
    const std::string verses = m[3].str();
    size_t pos = 0;
    while (pos < verses.size()) {
      size_t comma = verses.find(',', pos);
      if (comma == std::string::npos) comma = verses.size();
      std::string part = verses.substr(pos, comma - pos);
      size_t dash = part.find('-');
      if (!refs.empty()) refs += ' ';
      refs += book + ".1." + part.substr(0, dash);
      if (dash != std::string::npos) refs += "-" + book + ".1." + part.substr(dash + 1);
      pos = comma + 1;
    }
    out.append(text, last, static_cast<size_t>(m.position(0)) - last);
    out += "<ref osisRef=\"" + refs + "\">" + m[2].str() + ":" + verses + "</ref>";
    last = static_cast<size_t>(m.position(0) + m.length(0));
  }
  if (last == 0) return text;
  out.append(text, last, std::string::npos);
  return out;
}

ConvertedBook ConvertNaves(const SwordLibrary& sword, AnsiEncoder* encoder) {
  // Gather, merging duplicate keys.
  std::vector<std::string> keys;
  std::map<std::string, std::string> raw;
  ConvertedBook book;
  sword.ForEachEntry("Nave", [&](const std::string& key, const std::string& text) {
    if (key.empty()) return;
    auto it = raw.find(key);
    if (it != raw.end()) {
      it->second += "<lb/>" + text;
      ++book.merged;
      return;
    }
    keys.push_back(key);
    raw[key] = text;
  });
  // Titles in the program's one sorted order; positions are final before
  // the entry links are written.
  std::vector<std::string> titles;
  std::map<std::string, std::string> title_of;  // source key -> title
  for (const auto& k : keys) {
    std::string t = encoder->Encode(k, ScriptMode::kPlain);
    title_of[k] = t;
    titles.push_back(t);
  }
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return AnsiCompareText(titles[a], titles[b]) < 0; });
  std::map<std::string, int> position;  // upper-case key -> entry position
  for (size_t p = 0; p < order.size(); ++p) position.emplace(AnsiUpperCase(titles[order[p]]), static_cast<int>(p));

  ResourceLinks links = OsisLinks(sword);
  // Targets the module has no entry for name the topic a little
  // differently: "JESUS" for "JESUS, THE CHRIST", "COURTS" for "COURT".
  auto find_topic = [&](const std::string& key) {
    auto it = position.lower_bound(key);
    if (it != position.end() && it->first == key) return it->second;
    for (; it != position.end() && it->first.compare(0, key.size(), key) == 0; ++it) {
      char next = it->first[key.size()];
      if (next == ',' || next == ' ') return it->second;
    }
    return -1;
  };
  links.entry = [&](std::string_view target) {
    if (target.rfind("Nave:", 0) != 0) return -1;
    std::string key = AnsiUpperCase(encoder->Encode(target.substr(5), ScriptMode::kPlain));
    int p = find_topic(key);
    if (p < 0 && key.size() > 2 && key.back() == 'S') p = find_topic(key.substr(0, key.size() - 1));
    return p < 0 ? kEntryNotFound : p;
  };
  ResourceConverter converter(encoder, links);
  for (size_t p = 0; p < order.size(); ++p) {
    const std::string& key = keys[order[p]];
    std::string text = MendNavesEntry(raw[key]);
    // Each line of a topic starts with an arrow: a bullet reads better.
    for (size_t at = text.find("\xE2\x86\x92"); at != std::string::npos; at = text.find("\xE2\x86\x92", at)) {
      text.replace(at, 3, "\xE2\x80\xA2");
    }
    book.titles.push_back(titles[order[p]]);
    book.texts.push_back(converter.Convert(text));
  }
  book.stats = converter.stats();
  return book;
}

void WriteBook(const ConvertedBook& book, const std::string& title, const std::string& abbrev,
               const std::string& identifier, bool verse_links, const std::string& path) {
  BookModuleInfo info;
  info.title = title;
  info.abbreviation = abbrev;
  info.identifier = identifier;
  info.verse_links = verse_links;
  BookModuleBuilder builder(info);
  builder.Reserve(book.titles.size());
  for (size_t i = 0; i < book.titles.size(); ++i) builder.AddEntry(book.titles[i], book.texts[i]);
  builder.WriteFile(path);
}

}  // namespace qm::convert
