/*
 * TFrameVerseListView shows a list of verses in a paged text frame under a single tab, with a
 * status bar of three panels (Bible abbreviation, verse count, description) and a page box that
 * appears only when there is more than one page. The constructor builds the widgets and actions
 * and subscribes to the registry's notices, and the destructor unsubscribes. SetUp then wires the
 * lexicons, popup book, right-click handler and reference Bible. The display toggles flip fields
 * of settings_.VerseListView and redraw. Every redraw goes through RenderList, which pages the
 * list, and the page box and the frame's page changes are kept in step by UpdatePageBox.
 */
#include "gui/html/screen_theme.h"
#include "gui/panes/verse_list_pane.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/export/verse_format.h"
#include "core/shell/module_registry.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/context_menu.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/pane_parts.h"
#include "gui/panes/verse_copy.h"

namespace qm::gui {

TFrameVerseListView::TFrameVerseListView(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host,
                                         QWidget* parent)
    : QWidget(parent), settings_(settings), registry_(registry), host_(host) {
  setObjectName(QStringLiteral("PanelVerseList"));
  tabs_ = MakePaneTabs(this);
  tabs_->addTab(QStringLiteral("Verse List"));
  tool_bar_ = MakePaneToolBar(this);
  frame_ = new TFrameTextView(settings, this);
  status_ = new QStatusBar(this);
  status_->setSizeGripEnabled(false);
  // Panel 0 holds the Bible abbreviation, panel 1 the verse count and panel 2 the description;
  // only panel 2 stretches (factor 1) to take the remaining width.
  const int widths[3] = {48, 50, 50};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setTextFormat(Qt::PlainText);
    panels_[i]->setMinimumWidth(widths[i]);
    status_->addWidget(panels_[i], i == 2 ? 1 : 0);
  }
  page_box_ = new QSpinBox(this);
  page_box_->setPrefix(QStringLiteral("Page "));
  page_box_->setKeyboardTracking(false);  // a typed page is shown on Enter
  page_box_->setToolTip(QStringLiteral("The page of the verse list shown; type or choose another page"));
  // Stays hidden until UpdatePageBox finds more than one page.
  page_box_->setVisible(false);
  status_->addPermanentWidget(page_box_);

  auto make = [this](const char* caption, const QKeySequence& key = {}) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  ActionToggleFootnotes = make("Show Footnotes");
  ActionToggleCommentaryLinks = make("Show Commentary Links");
  ActionToggleDictionaryLinks = make("Show Book Reference Links");
  ActionToggleEditLinks = make("Show Edit Commentary Links");
  ActionToggleFootnotes->setIconText(QStringLiteral("Notes"));
  ActionToggleCommentaryLinks->setIconText(QStringLiteral("Comm."));
  ActionToggleDictionaryLinks->setIconText(QStringLiteral("Books"));
  ActionToggleEditLinks->setIconText(QStringLiteral("Edit"));
  for (QAction* a : {ActionToggleFootnotes, ActionToggleCommentaryLinks, ActionToggleDictionaryLinks,
                     ActionToggleEditLinks}) {
    a->setCheckable(true);
  }
  ActionCopySelection = make("Copy Selected Text");
  ActionCopyAll = make("Copy All Verses from Verse List", QKeySequence(Qt::Key_F7));
  ActionCopyRefs = make("Copy All References", QKeySequence(Qt::SHIFT | Qt::Key_F7));
  ActionSearchSelected = make("Search Bible for Selected Text");
  ActionMax = make("Maximize Verse List View");
  ActionMax->setIcon(ThemedStandardIcon(QStyle::SP_TitleBarMaxButton));
  // Added to the frame so that F7 and Shift+F7 work while the pane's window is active, not only
  // from a menu.
  addActions({ActionCopyAll, ActionCopyRefs});

  tool_bar_->addAction(ActionToggleFootnotes);
  tool_bar_->addAction(ActionToggleCommentaryLinks);
  tool_bar_->addAction(ActionToggleDictionaryLinks);
  tool_bar_->addAction(ActionToggleEditLinks);
  // The status bar goes below the frame in the layout StackPaneParts returns.
  StackPaneParts(this, tabs_, tool_bar_, frame_, ActionMax)->addWidget(status_);

  connect(ActionToggleFootnotes, &QAction::triggered, this,
          [this] { Toggle(&TPropertiesBibleView::ShowFootnotes); });
  connect(ActionToggleCommentaryLinks, &QAction::triggered, this,
          [this] { Toggle(&TPropertiesBibleView::LinkCommentaries); });
  connect(ActionToggleDictionaryLinks, &QAction::triggered, this,
          [this] { Toggle(&TPropertiesBibleView::LinkDictionaries); });
  connect(ActionToggleEditLinks, &QAction::triggered, this,
          [this] { Toggle(&TPropertiesBibleView::ShowEditLinks); });
  connect(ActionCopySelection, &QAction::triggered, this, [this] { frame_->View()->CopySelection(); });
  connect(ActionCopyAll, &QAction::triggered, this, &TFrameVerseListView::CopyAll);
  connect(ActionCopyRefs, &QAction::triggered, this, &TFrameVerseListView::CopyRefs);
  connect(ActionSearchSelected, &QAction::triggered, this, [this] {
    host_.SearchBibleFor(SearchTextFromSelection(frame_->View()->SelectedText()), nullptr);
  });
  connect(ActionMax, &QAction::triggered, this, [this] { host_.MaximizePane(TPane::kVerseList); });
  // Copy and search depend on a selection, so their enabled states follow each selection change.
  connect(frame_->View(), &THtmlView::selectionChanged, this, &TFrameVerseListView::UpdateActions);
  // With keyboard tracking off, this fires for the arrows or after Enter, not on each typed digit.
  connect(page_box_, &QSpinBox::valueChanged, this, &TFrameVerseListView::ShowPage);
  // When the frame changes page by itself, the page box follows it.
  frame_->OnPageShown = [this] { UpdatePageBox(); };
  registry_.Notices.Subscribe(this);
}

TFrameVerseListView::~TFrameVerseListView() { registry_.Notices.Unsubscribe(this); }

void TFrameVerseListView::ModuleChanged(const TModuleChange& change) {
  // Redraws only when BibleTextShows says the changed module appears in this view.
  if (BibleTextShows(settings_.VerseListView, change)) Refresh();
}

void TFrameVerseListView::DisplaySettingsChanged(const TDisplayChange& change) {
  if (change.verse_list) Refresh();
}

void TFrameVerseListView::SetUp() {
  frame_->GreekLexicon = registry_.GreekLexicon;
  frame_->HebrewLexicon = registry_.HebrewLexicon;
  frame_->LookupBook = registry_.PopupBook;
  // A fresh menu is built for each right-click and shown at the click's global position.
  frame_->OnVerseRightClick = [this](const TVerseRightClick& c) { BuildContextMenu(c)->popup(c.global_pos); };
  SetBible(registry_.ReferenceBible);
  UpdateActions();
}

void TFrameVerseListView::SetBible(const TQMBibleModule* bible) {
  bible_ = bible;
  const QString abbrev = bible ? AnsiToDisplay(bible->GetBibleAbbrev()) : QString();
  panels_[0]->setText(abbrev);
  // The panel is at least 48 pixels wide, or else the text width plus 12: an abbreviation 60
  // pixels wide gives 72.
  panels_[0]->setFixedWidth(std::max(48, panels_[0]->fontMetrics().horizontalAdvance(abbrev) + 12));
}

// Takes effect on the next RenderList; nothing is redrawn here.
void TFrameVerseListView::SetCompareBible(const TQMBibleModule* bible) { compare_ = bible; }

void TFrameVerseListView::RenderList(TVerseList verses, TKeyArray keys, bool case_sensitive, int first_shown) {
  // compare_ may be null; both Bibles are handed to the request builder as given.
  TRenderRequest request = PaneRenderRequest(registry_, settings_.VerseListView, {bible_, compare_});
  request.Verses = std::move(verses);
  request.Keys = std::move(keys);
  request.CaseSensitive = case_sensitive;
  request.ShowReferences = true;
  request.Paged = true;
  // Paging is always on, and first_shown is the index in the list where the shown page starts.
  request.FirstShown = first_shown;
  frame_->Render(std::move(request));
}

void TFrameVerseListView::ShowVerseList(const TVerseList& verses, const TKeyArray& keys,
                                        const std::string& description, bool case_sensitive) {
  // The pane is shown before rendering, as Refresh also does.
  host_.ShowPane(TPane::kVerseList);
  RenderList(verses, keys, case_sensitive, 0);
  // Gap markers are not verses, so {3, gap, 7, 8} shows a count of 3.
  const auto count = std::count_if(verses.begin(), verses.end(), [](uint16_t v) { return v != kVerseListGap; });
  panels_[1]->setText(QString::number(count));
  panels_[2]->setText(AnsiToDisplay(description));
  description_ = description;
  has_list_ = true;
  UpdatePageBox();
  UpdateActions();
}

void TFrameVerseListView::Refresh() {
  if (!has_list_) {
    // With no list yet, only the background follows the settings.
    frame_->ApplyBackground(settings_.VerseListView);
    return;
  }
  // The top verse is read before the redraw replaces the view, and it is scrolled back to
  // afterwards.
  const int top = frame_->TopVisibleVerse();
  host_.ShowPane(TPane::kVerseList);
  const TRenderRequest& shown = frame_->Request();
  // RenderList takes its lists by value, so they are copied before Render replaces the request
  // that `shown` refers to; FirstShown keeps the same page.
  RenderList(shown.Verses, shown.Keys, shown.CaseSensitive, frame_->Result().FirstShown);
  UpdatePageBox();
  if (top > 0) frame_->ScrollToVerseAnchor(top);
}

QString TFrameVerseListView::StatusText(int panel) const { return panels_[panel]->text(); }

int TFrameVerseListView::ShownPage() const { return frame_->Renderer().PageNumber(frame_->Result(), Verses().size()); }

void TFrameVerseListView::ShowPage(int page) {
  if (!has_list_) return;
  const TTextViewRenderer& r = frame_->Renderer();
  // Out-of-range pages are clamped to the first or last page. Page 3 with a page size of 20 starts
  // at list index 40.
  const int p = std::clamp(page, 1, r.PageCount(Verses().size()));
  // Nothing is re-rendered when that page is already shown from its start.
  if (p == ShownPage() && frame_->Result().FirstShown == (p - 1) * r.PageSize()) return;
  frame_->RenderPage((p - 1) * r.PageSize());
}

void TFrameVerseListView::UpdatePageBox() {
  const TTextViewRenderer& r = frame_->Renderer();
  const int pages = has_list_ ? r.PageCount(Verses().size()) : 1;
  // The blocker keeps setRange and setValue from emitting valueChanged, which would call ShowPage
  // and render again.
  const QSignalBlocker block(page_box_);
  page_box_->setRange(1, pages);
  page_box_->setSuffix(QStringLiteral(" of ") + QString::number(pages));
  page_box_->setValue(ShownPage());
  page_box_->setVisible(pages > 1);
}

void TFrameVerseListView::Toggle(bool TPropertiesBibleView::*field) {
  // Flips the field in the shared settings, so the choice lasts beyond this view; the redraw and
  // the check marks then follow it.
  settings_.VerseListView.*field = !(settings_.VerseListView.*field);
  Refresh();
  UpdateActions();
}

void TFrameVerseListView::CopyAll() {
  if (!has_list_ || Bible() == nullptr) return;
  host_.CopyText(VerseListCopyText(Verses(), *Bible(), settings_, registry_.StrongsData.get()));
}

void TFrameVerseListView::CopyRefs() {
  if (Verses().empty() || Bible() == nullptr) return;
  host_.CopyText(VerseListToRefText(Verses(), *Bible()));
}

void TFrameVerseListView::UpdateActions() {
  const TPropertiesBibleView& v = settings_.VerseListView;
  ActionToggleFootnotes->setChecked(v.ShowFootnotes);
  ActionToggleCommentaryLinks->setChecked(v.LinkCommentaries);
  ActionToggleDictionaryLinks->setChecked(v.LinkDictionaries);
  ActionToggleEditLinks->setChecked(v.ShowEditLinks);
  // Each link toggle is usable only when the registry has modules of that kind.
  ActionToggleCommentaryLinks->setEnabled(!registry_.Commentaries.empty());
  ActionToggleDictionaryLinks->setEnabled(!registry_.Books.empty());
  ActionToggleEditLinks->setEnabled(!registry_.EditableCommentaries.empty());
  const bool selected = frame_->View()->HasSelection();
  ActionCopySelection->setEnabled(selected);
  ActionSearchSelected->setEnabled(selected);
  ActionCopyAll->setEnabled(has_list_);
  ActionCopyRefs->setEnabled(has_list_ && !Verses().empty());
  ActionMax->setEnabled(host_.CanMaximizePane(TPane::kVerseList));
}

void TFrameVerseListView::FillCompareMenu(QMenu* menu) {
  menu->clear();
  // A comparison needs a second Bible, so with fewer than two the submenu stays disabled and
  // empty.
  const bool enabled = registry_.Bibles.size() >= 2;
  menu->setEnabled(enabled);
  if (!enabled) return;
  AddBibleChoices(menu, registry_, CompareBible(), true, [this](int position) {
    // A negative position clears the comparison Bible.
    SetCompareBible(position < 0 ? nullptr : registry_.Bibles[static_cast<size_t>(position)].get());
    Refresh();
  });
}

QMenu* TFrameVerseListView::BuildContextMenu(const TVerseRightClick& click) {
  // Runs first so that the shared actions placed in the menu show current enabled and checked
  // states.
  UpdateActions();
  // Deletes the menu returned by the previous call, so callers must not keep a returned menu
  // across calls.
  delete context_menu_;
  context_menu_ = new QMenu(this);
  // With no Bible the menu stays empty.
  if (Bible() == nullptr) return context_menu_;
  TVerseMenuParts parts;
  parts.bible = Bible();
  parts.click = click;
  parts.registry = &registry_;
  parts.settings = &settings_;
  parts.host = &host_;
  parts.copy_selection = ActionCopySelection;
  parts.search_selected = ActionSearchSelected;
  parts.copy_all = {ActionCopyAll, ActionCopyRefs};
  parts.strongs_greek_first = true;
  parts.books_caption = "Books referencing ";
  parts.on_version = [this](int position) {
    // Choosing a version replaces the main Bible and redraws the same list with it.
    SetBible(registry_.Bibles[static_cast<size_t>(position)].get());
    Refresh();
  };
  parts.fill_compare = [this](QMenu* menu) { FillCompareMenu(menu); };
  parts.toggles = {ActionToggleFootnotes, ActionToggleCommentaryLinks, ActionToggleDictionaryLinks,
                   ActionToggleEditLinks};
  BuildVerseContextMenu(context_menu_, parts);
  return context_menu_;
}

}  // namespace qm::gui
