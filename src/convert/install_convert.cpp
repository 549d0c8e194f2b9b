#include "convert/install_convert.h"

#include <swmodule.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "convert/ansi_text.h"
#include "convert/bible_text.h"
#include "convert/convert_bible.h"
#include "convert/sword_library.h"

namespace fs = std::filesystem;

namespace qm::convert {

std::vector<std::string> ConvertDownloadedModule(const std::string& sword_dir, const std::string& name,
                                                 const std::string& out_dir) {
  SwordLibrary sword(sword_dir);
  sword::SWModule& module = sword.Module(name);
  std::string type = module.getType() ? module.getType() : "";
  if (type != "Biblical Texts") {
    throw std::runtime_error("The module " + name + " (" + type + ") cannot be converted: only Bibles can be.");
  }
  const char* v11n = module.getConfigEntry("Versification");
  if (v11n != nullptr && std::string(v11n) != "KJV") {
    throw std::runtime_error("The module " + name + " uses the " + v11n +
                             " versification; only Bibles in the standard versification can be converted.");
  }
  const Versification& kjv = sword.Kjv();
  AnsiEncoder encoder;
  ConvertedBible bible;
  bible.verses.assign(kjv.TotalVerses() + 1, std::nullopt);
  bible.paragraphs.assign(kjv.TotalVerses(), 0);
  BibleTextOptions options;
  sword.ForEachVerse(name, [&](const std::string& book, int chapter, int verse, const std::string& raw) {
    int index = kjv.Index(BookFromOsis(book), chapter, verse);
    if (index == 0) return;
    ConvertedVerse v = ConvertOsisVerse(raw, options, &encoder);
    if (v.text.empty()) return;
    bible.verses[index] = v.text;
    bible.strongs += v.strongs;
    bible.notes += v.notes;
    ++bible.with_text;
  });
  if (bible.with_text == 0) throw std::runtime_error("The module " + name + " holds no verse text.");

  std::string description = module.getDescription() ? module.getDescription() : name;
  std::string title = encoder.Encode(description, ScriptMode::kPlain);
  std::string relative = "Bibles/" + name + ".qmb";
  fs::path target = fs::path(out_dir) / relative;
  fs::path temp = target;
  temp += ".tmp";
  fs::create_directories(target.parent_path());
  try {
    WriteBibleModule(bible, kjv, title, name, bible.strongs > 0, true, bible.notes > 0, temp.string());
    fs::rename(temp, target);
  } catch (...) {
    std::error_code ec;
    fs::remove(temp, ec);
    throw;
  }
  return {relative};
}

}  // namespace qm::convert
