// The shipped help pages: every topic the program opens has a page, every
// link between pages leads somewhere, and the pages stay within what the
// help window displays (plain HTML, no scripts or external style sheets).
#include "core/shell/help_topics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "support/test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The pages are read from the source tree, reached by a path relative to the fixture folder.
std::string HelpFolder() { return testing::FixturePath("../../src/gui/help"); }

std::string Page(const std::string& file) { return testing::ReadFileBytes(HelpFolder() + "/" + file); }

// The quoted values that follow every occurrence of prefix (which ends in
// an opening quote), e.g. prefix `href="`.
std::vector<std::string> Matches(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  // The search resumes one byte after each match. A value with no closing quote ends the scan, so
  // any later matches are lost.
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    const size_t from = at + prefix.size();
    const size_t to = text.find('"', from);
    if (to == std::string::npos) break;
    out.push_back(text.substr(from, to - from));
  }
  return out;
}

// Every topic must resolve through FindHelpTopic to an entry whose file exists in the help folder.
TEST(HelpTopics, EveryTopicTheProgramOpensHasItsPage) {
  // The Help buttons and commands of the program.
  for (const char* topic : {"Zuvirudo10", "Zuvirudo90", "Zuvirudo100", "Zuvirudo110", "Zuvirudo120",
                            "Zuvirudo150", "Zuvirudo160", "Zuvirudo170", "Zuvirudo180", "Zuvirudo190",
                            "Zuvirudo200", "Zuvirudo230", "Zuvirudo240", "Zuvirudo290", "import", "about"}) {
    SCOPED_TRACE(topic);
    const THelpTopic* t = FindHelpTopic(topic);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(fs::is_regular_file(HelpFolder() + "/" + t->file));
  }
  EXPECT_EQ(FindHelpTopic("Zuvirudo11"), nullptr);
  EXPECT_EQ(FindHelpTopic("zuvirudo90"), nullptr);  // topic names are exact
  EXPECT_STREQ(FindHelpTopic(kMainHelpTopic)->file, "Zuvirudo10.html");
}

// The topic table and the .html files on disk must be the same set. Each file is listed once, and
// each page's <title> must match the table's title.
TEST(HelpTopics, PagesMatchTheTableAndTheirLinksResolve) {
  std::set<std::string> listed;
  for (const THelpTopic& t : kHelpTopics) {
    SCOPED_TRACE(t.file);
    EXPECT_TRUE(listed.insert(t.file).second) << "listed twice";
    const std::string html = Page(t.file);
    EXPECT_NE(html.find(std::string("<title>") + t.title + "</title>"), std::string::npos);
  }
  std::set<std::string> on_disk;
  for (const auto& e : fs::directory_iterator(HelpFolder())) {
    if (e.path().extension() == ".html") on_disk.insert(e.path().filename().string());
  }
  EXPECT_EQ(on_disk, listed);

  const std::string href = "href=\"", anchor = "<a name=\"";
  // The contents page counts as reached from the start, since no link has to lead to it.
  std::set<std::string> reached = {kHelpContentsFile};
  for (const std::string& file : on_disk) {
    SCOPED_TRACE(file);
    const std::string html = Page(file);
    for (unsigned char c : html) ASSERT_LT(c, 0x80) << "pages are ASCII; use entities";
    std::string lower = html;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Matches is case-sensitive, so counting in the lower-case copy too catches links spelt HREF=
    // or Href=, which the checks below would pass over.
    EXPECT_EQ(Matches(lower, href).size(), Matches(html, href).size()) << "write links as href=\"...\"";
    for (const char* banned : {"<script", "<link", "<style", "javascript:", "<iframe"}) {
      EXPECT_EQ(lower.find(banned), std::string::npos) << banned;
    }
    for (const std::string& target : Matches(html, href)) {
      SCOPED_TRACE(target);
      // Any colon is taken as a scheme such as http: or mailto:, so page names may not contain
      // one.
      ASSERT_EQ(target.find(':'), std::string::npos) << "no external links";
      const size_t hash = target.find('#');
      const std::string target_file = hash == std::string::npos ? target : target.substr(0, hash);
      ASSERT_TRUE(on_disk.count(target_file)) << "missing page";
      // Only links on the contents page count toward reaching a page.
      if (file == kHelpContentsFile) reached.insert(target_file);
      if (hash != std::string::npos) {
        // The anchor must appear in the target page in exactly the form <a name="...">, with that
        // letter case and quoting.
        const auto names = Matches(Page(target_file), anchor);
        EXPECT_NE(std::find(names.begin(), names.end(), target.substr(hash + 1)), names.end()) << "missing anchor";
      }
    }
  }
  EXPECT_EQ(reached, on_disk) << "every page is in the contents";
}

// The about page must contain the release version text and the name of each listed package.
TEST(HelpTopics, AboutPageNamesTheVersionAndEveryLibraryPackage) {
  const std::string about = Page(kAboutFile);
  EXPECT_NE(about.find(kReleaseVersionText), std::string::npos);
  for (const char* package : {"sword-text-kjv", "sword-text-web", "sword-text-sparv", "sword-comm-mhcc",
                              "sword-comm-scofield", "sword-comm-tdavid", "sword-dict-strongs-hebrew",
                              "sword-dict-strongs-greek", "sword-dict-naves"}) {
    EXPECT_NE(about.find(package), std::string::npos) << package;
  }
}

}  // namespace
}  // namespace qm
