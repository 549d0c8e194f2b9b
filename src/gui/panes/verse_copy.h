// The texts the Bible pane and the verse list pane put on the clipboard,
// built with the core's verse formatter (core/export/verse_format.h), and
// the search text made from a selection.
#pragma once

#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/strongs_module.h"
#include "core/refs/verse_sets.h"
#include "core/shell/settings.h"

namespace qm::gui {

// The Bible pane's copies take the versions it shows, primary first; more
// than one version copies in parallel (TVerseFormatter::FormatParallelRange:
// one block per verse, each version tagged).
//
// Copy All Verses of the Bible pane: first..last in style E, brackets as
// the settings say, footnotes as the pane shows them, no version tag.
std::string ChapterCopyText(int first, int last, const std::vector<const TQMBibleModule*>& versions,
                            const TSettings& settings, const TQMStrongsDataModule* strongs, bool include_footnotes);

// first..last with the current copy/export formatting settings.
std::string VerseCopyText(int first, int last, const std::vector<const TQMBibleModule*>& versions,
                          const TSettings& settings, const TQMStrongsDataModule* strongs);

// Copy All Verses of the verse list: every verse formatted alone and
// followed by an empty line, a gap marker as a bare line break, trailing
// white space removed.
std::string VerseListCopyText(const TVerseList& list, const TQMBibleModule& bible, const TSettings& settings,
                              const TQMStrongsDataModule* strongs);

// Search for selected text: the selection without every character that is
// not an ASCII letter, a digit, a space or "-".
std::string SearchTextFromSelection(const std::string& selection);

}  // namespace qm::gui
