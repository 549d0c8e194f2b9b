// The right-click menu of the Bible text frames, shared by the Bible pane
// and the verse list pane: copy items, searches, Strong's searches, the
// version and compare-version submenus, Set Bookmark, the topic guide and
// the commentaries and books on the verse, then the pane's toggles and
// commands. The topic guide, commentary and book items are reached through
// the pane host and offered only when the host has them.
#pragma once

#include <QList>
#include <functional>
#include <string>
#include <vector>

#include "gui/panes/frame_text_view.h"

class QAction;
class QMenu;

namespace qm {
class TModuleRegistry;
}

namespace qm::gui {

class TPaneHost;

struct TVerseMenuParts {
  const TQMBibleModule* bible = nullptr;  // the pane's Bible (titles, copy)
  // The versions the copy items take, primary first (empty: the Bible alone).
  std::vector<const TQMBibleModule*> copy_versions;
  TVerseRightClick click;
  const TModuleRegistry* registry = nullptr;
  const TSettings* settings = nullptr;
  TPaneHost* host = nullptr;

  QAction* copy_selection = nullptr;
  QAction* search_selected = nullptr;
  QList<QAction*> copy_all;  // after "Copy <verse>" (and "Copy from")
  bool from_through = false;    // the Bible pane's "Copy from ... through verse"
  bool strongs_greek_first = false;

  // "Version" submenu (verse list): set when shown.
  std::function<void(int)> on_version;
  // Fills the "Compare Version" submenu and enables or disables it
  // (required).
  std::function<void(QMenu*)> fill_compare;

  // Caption of the books submenu before the verse reference.
  std::string books_caption = "Book References to ";

  QList<QAction*> toggles;
  QList<QAction*> after_toggles;  // paragraph mode (Bible pane)
  QList<QAction*> navigation;
};

void BuildVerseContextMenu(QMenu* menu, const TVerseMenuParts& parts);

// Adds one checkable item per Bible of the registry ("abbreviation<tab>
// title"), `checked` checked, after a "None" item when with_none; a click
// calls on_pick with the Bible's position in Bibles, -1 for "None".
void AddBibleChoices(QMenu* menu, const TModuleRegistry& registry, const TQMBibleModule* checked, bool with_none,
                     const std::function<void(int)>& on_pick);

}  // namespace qm::gui
