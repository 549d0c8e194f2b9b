// The help pages shipped with the program and the topics that open them.
//
// The pages are plain HTML files (no scripts, no external style sheets) in
// the folder "help" of the program's data, src/gui/help in the source tree;
// index.html is the table of contents. The program opens help by topic
// name: the dialogs' Help buttons use the numbered topics ("Zuvirudo90" for
// the Bible search), pages without a button use their file's stem. A Help
// button is shown only for a topic that FindHelpTopic knows.
//
// Also the version text of the About box, whose page about.html lists the
// licences of the texts in the standard library.
#pragma once

#include <string_view>

namespace qm {

inline constexpr const char* kProgramVersion = "4.1.2001.10.15";
inline constexpr const char* kReleaseVersionText = "Release Version 4.1.2001.10.15";
inline constexpr const char* kMainWindowCaption = "Quillmere 4.1";

struct THelpTopic {
  const char* topic;  // the name the program opens
  const char* file;   // page in the help folder
  const char* title;  // the page's title
};

inline constexpr const char* kHelpContentsFile = "index.html";
inline constexpr const char* kAboutFile = "about.html";
inline constexpr const char* kMainHelpTopic = "Zuvirudo10";  // Help > Open Help (F1)

inline constexpr THelpTopic kHelpTopics[] = {
    {"index", "index.html", "Quillmere 4 Help - Contents"},
    {"Zuvirudo10", "Zuvirudo10.html", "The main window, panes and keyboard"},
    {"reading", "reading.html", "Reading the Bible"},
    {"Zuvirudo90", "Zuvirudo90.html", "Searching the Bible"},
    {"Zuvirudo290", "Zuvirudo290.html", "Searching a book or commentary"},
    {"Zuvirudo100", "Zuvirudo100.html", "The Topic Guide"},
    {"study", "study.html", "Strong's numbers and the lexicons"},
    {"resources", "resources.html", "Commentaries and books"},
    {"Zuvirudo160", "Zuvirudo160.html", "Devotionals and the daily proverb"},
    {"Zuvirudo110", "Zuvirudo110.html", "Bookmarks"},
    {"usermodules", "usermodules.html", "Personal commentaries and books"},
    {"Zuvirudo120", "Zuvirudo120.html", "Naming a new commentary or book"},
    {"Zuvirudo150", "Zuvirudo150.html", "The editor"},
    {"import", "import.html", "Importing a Quillmere 3.x note set"},
    {"export", "export.html", "Copying, exporting and printing"},
    {"Zuvirudo240", "Zuvirudo240.html", "Choosing the verses"},
    {"Zuvirudo230", "Zuvirudo230.html", "Verse export formatting"},
    {"Zuvirudo170", "Zuvirudo170.html", "Preferences: Fonts and Colors"},
    {"Zuvirudo180", "Zuvirudo180.html", "Preferences: Bible Search"},
    {"Zuvirudo190", "Zuvirudo190.html", "Preferences: Misc. Options"},
    {"Zuvirudo200", "Zuvirudo200.html", "Preferences: Commentary/Book Links"},
    {"about", "about.html", "About Quillmere"},
};

// The page of a topic (exact name), or null when the program has none.
constexpr const THelpTopic* FindHelpTopic(std::string_view topic) {
  for (const THelpTopic& t : kHelpTopics) {
    if (topic == t.topic) return &t;
  }
  return nullptr;
}

}  // namespace qm
