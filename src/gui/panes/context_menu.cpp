/*
 * Builds the verse right-click menu from the parts a pane hands in, and the Bible choice lists its
 * version submenus use. Each item is a lambda that captures by value what it needs and is
 * connected with the menu as context object, so Qt drops the connection when the menu is
 * destroyed. The pane host carries out the requests. Items come in groups split by separators:
 * copying and searching, a Strong's search over a link, version choices, bookmarks, what refers to
 * the verse, then the pane's toggles and navigation. Commentary and book lookups take the verse
 * position v - 1, while copying and bookmarks take the verse index v.
 */
#include "gui/panes/context_menu.h"

#include <QAction>
#include <QMenu>
#include <cstdio>

#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/shell/bookmarks.h"
#include "core/shell/module_registry.h"
#include "gui/html/html_text.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/verse_copy.h"

namespace qm::gui {

namespace {

// Qt shows menu text after a tab in the shortcut column, so abbreviations and titles line up in
// two columns.
QString BibleItemCaption(const TQMBibleModule& b) {
  return AnsiToDisplay(b.GetBibleAbbrev() + "\t" + b.GetBibleTitle());
}

}  // namespace

void AddBibleChoices(QMenu* menu, const TModuleRegistry& registry, const TQMBibleModule* checked, bool with_none,
                     const std::function<void(int)>& on_pick) {
  if (with_none) {
    QAction* none = menu->addAction(QStringLiteral("None"));
    QObject::connect(none, &QAction::triggered, menu, [on_pick] { on_pick(-1); });
  }
  for (size_t i = 0; i < registry.Bibles.size(); ++i) {
    const TQMBibleModule* b = registry.Bibles[i].get();
    QAction* a = menu->addAction(BibleItemCaption(*b));
    a->setCheckable(true);
    a->setChecked(b == checked);
    // The lambda keeps the Bible's index, not a pointer to it: the third Bible calls on_pick(2).
    const int pos = static_cast<int>(i);
    QObject::connect(a, &QAction::triggered, menu, [on_pick, pos] { on_pick(pos); });
  }
}

void BuildVerseContextMenu(QMenu* menu, const TVerseMenuParts& parts) {
  const TQMBibleModule& bible = *parts.bible;
  const TModuleRegistry& registry = *parts.registry;
  TPaneHost* host = parts.host;
  const TSettings* settings = parts.settings;
  const int v = parts.click.verse;
  const std::string r = VerseCaption(bible, v, true);
  const TQMStrongsDataModule* strongs = registry.StrongsData.get();
  // With no copy versions given, the copy items copy the pane's Bible alone; otherwise each listed
  // version, primary first.
  const std::vector<const TQMBibleModule*> versions =
      parts.copy_versions.empty() ? std::vector<const TQMBibleModule*>{&bible} : parts.copy_versions;

  menu->addAction(parts.copy_selection);
  QAction* copy_verse = menu->addAction(AnsiToDisplay("Copy " + r));
  // settings is dereferenced only when the item is clicked, so the settings must outlive the menu.
  QObject::connect(copy_verse, &QAction::triggered, menu, [host, settings, strongs, versions, v] {
    host->CopyText(VerseCopyText(v, v, versions, *settings, strongs));
  });
  if (parts.from_through) {
    QMenu* from = menu->addMenu(AnsiToDisplay("Copy from " + r + " through verse"));
    int book = 0, chapter = 0, verse = 0;
    bible.GetVerseRef(v, book, chapter, verse);
    const int count = bible.GetVerseCount(book, chapter);
    // The range stays inside the clicked verse's chapter. For example, v = 1000 as verse 3 of a
    // 5-verse chapter gives items 4 and 5, copying 1000 to 1001 and 1000 to 1002.
    for (int n = verse + 1; n <= count; ++n) {
      QAction* a = from->addAction(QString::number(n));
      const int last = v + (n - verse);
      QObject::connect(a, &QAction::triggered, menu, [host, settings, strongs, versions, v, last] {
        host->CopyText(VerseCopyText(v, last, versions, *settings, strongs));
      });
    }
    // On the chapter's last verse the submenu has no items, and it is disabled rather than left
    // out.
    from->setEnabled(!from->isEmpty());
  }
  menu->addActions(parts.copy_all);
  menu->addAction(parts.search_selected);
  const bool topic_guide = host->TopicGuideAvailable();
  if (topic_guide) {
    QAction* a = menu->addAction(QStringLiteral("Topic Guide for Selected Text"));
    // The selection is trimmed once, when the menu is built; a selection of only spaces leaves the
    // item disabled.
    const std::string selection(Trim(parts.click.selection));
    a->setEnabled(!selection.empty());
    QObject::connect(a, &QAction::triggered, menu, [host, selection] { host->OpenTopicGuide(selection); });
  }
  menu->addSeparator();

  // Strong's searches, only over a Strong's link.
  TLinkTarget t;
  int32_t n = 0;
  // Only an "h" or "g" link whose data parses as an integer gets a search item; the key is the
  // upper-cased letter followed by the number.
  if (SplitLinkTarget(parts.click.link, &t) && (t.Scheme == "h" || t.Scheme == "g") && ParseLinkInt(t.Data, &n)) {
    const std::string key = (t.Scheme == "h" ? "H" : "G") + IntText(n);
    QAction* a = menu->addAction(AnsiToDisplay("Search Bible for " + key));
    const TQMBibleModule* preset = registry.StrongsBible;
    QObject::connect(a, &QAction::triggered, menu, [host, key, preset] { host->SearchBibleFor(key, preset); });
    menu->addSeparator();
  }

  if (parts.on_version) {
    AddBibleChoices(menu->addMenu(QStringLiteral("Version")), registry, parts.bible, false, parts.on_version);
  }
  // fill_compare is called without a check, so it must be set; an empty std::function throws here.
  parts.fill_compare(menu->addMenu(QStringLiteral("Compare Version")));
  menu->addSeparator();

  if (TBookmarkModel* bookmarks = host->Bookmarks()) {
    QMenu* set = menu->addMenu(AnsiToDisplay("Set &Bookmark to " + r));
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
      QAction* a = set->addAction(AnsiToDisplay(bookmarks->ContextSetCaption(k)));
      const std::string abbrev = bible.GetBibleAbbrev();
      // bible is captured by reference, so the Bible module must outlive the menu.
      QObject::connect(a, &QAction::triggered, menu,
                       [bookmarks, k, abbrev, &bible, v] { bookmarks->SetPassage(k, abbrev, bible, v); });
    }
    menu->addSeparator();
  }

  // What else speaks of the verse: the topic guide, the commentaries, the
  // books that refer to it.
  const int position = v - 1;
  if (topic_guide && registry.ReferenceBible != nullptr) {
    QAction* a = menu->addAction(AnsiToDisplay("Topic Guide for " + r));
    // The topic is formed with the reference Bible, whatever Bible the pane shows.
    const std::string topic = VerseCaption(*registry.ReferenceBible, v, true);
    QObject::connect(a, &QAction::triggered, menu, [host, topic] { host->OpenTopicGuide(topic); });
  }
  if (!registry.Commentaries.empty()) {
    QAction* a = menu->addAction(AnsiToDisplay("Go to " + r + " in Active Commentary"));
    // This item passes -1 in place of a commentary index and the verse position.
    QObject::connect(a, &QAction::triggered, menu, [host, position] { host->ShowCommentary(-1, position, {}); });
  }
  QMenu* commentaries = menu->addMenu(AnsiToDisplay("Commentaries on " + r));
  for (size_t i = 0; i < registry.Commentaries.size(); ++i) {
    const TQMCommentaryModule& c = *registry.Commentaries[i];
    QAction* a = commentaries->addAction(AnsiToDisplay(c.GetAbbreviation() + "\t" + c.GetTitle()));
    a->setCheckable(true);
    // A check marks each commentary that has a comment on the verse; any commentary can still be
    // picked.
    a->setChecked(c.HasComment(position));
    const int j = static_cast<int>(i);
    QObject::connect(a, &QAction::triggered, menu, [host, j, position] { host->ShowCommentary(j, position, {}); });
  }
  commentaries->setEnabled(!registry.Commentaries.empty());
  QMenu* books = menu->addMenu(AnsiToDisplay(parts.books_caption + r));
  for (size_t i = 0; i < registry.Books.size(); ++i) {
    const TQMDictionaryModule& b = *registry.Books[i];
    // Only books with links to the verse are listed. j is the book's index in Books, not its menu
    // position, so skipped books do not shift the targets.
    if (!b.HasVerseLinks(position)) continue;
    QAction* a = books->addAction(AnsiToDisplay(b.GetAbbreviation() + "\t" + b.GetTitle()));
    const int j = static_cast<int>(i);
    QObject::connect(a, &QAction::triggered, menu, [host, j, v] { host->OpenBookLink(j, v); });
  }
  books->setEnabled(!books->isEmpty());
  menu->addSeparator();

  menu->addActions(parts.toggles);
  // The separator follows only after_toggles; when that list is empty, the toggles run straight
  // into the navigation items.
  if (!parts.after_toggles.isEmpty()) {
    menu->addActions(parts.after_toggles);
    menu->addSeparator();
  }
  menu->addActions(parts.navigation);
}

}  // namespace qm::gui
