// Helpers of the GUI tests: a small program folder built at test time with
// the module writers, and the test program's entry (a QApplication on the
// offscreen platform).
#pragma once

#include <optional>
#include <string>

namespace qm::testing {

struct ProgramFolderOptions {
  bool paragraph_map = true;
  bool strongs_data = true;
  bool kjv = true;           // Bibles/KJV.qmb, with Strong's numbers
  bool second_bible = true;  // Bibles/WEB.qmb, without
  bool lexicons = true;      // Books/StrHeb.qmk and Books/StrGrk.qmk
};

// Writes the folder's files into dir (which must exist).
void BuildProgramFolder(const std::string& dir, const ProgramFolderOptions& options = {});

// The pages of a PDF file (its "/Type /Page" objects).
int PdfPageCount(const std::string& path);

// The KJV text of the fixture: DefaultVerseText except for a few verses with
// Strong's numbers and the phrase "love one another".
std::optional<std::string> FixtureVerseText(int index, int book, int chapter, int verse);

// The fixture's Hebrew 430 entries.
inline constexpr const char* kHebrew430Translit = "'elohiym";
inline constexpr const char* kHebrew430Form2 = "el-o-heem'";
inline constexpr const char* kHebrew430Article =
    "<b>430</b> <i>'elohiym</i><p>gods in the ordinary sense; &amp; used of the supreme God. See Hebrew "
    "for 433";

}  // namespace qm::testing
