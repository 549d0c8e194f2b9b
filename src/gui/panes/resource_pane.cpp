/*
 * Holds the shared code of the book pane and the commentary pane, each made from a TKind
 * descriptor picked by pane. The descriptor supplies the object name, the captions, the remembered
 * "Follow the Bible" setting, the display-change flag and the module count. The constructor builds
 * the tabs, tool bar, history buttons, title combo and the TFrameResourceView, then wires their
 * signals to the pane's actions and to the TPaneHost. FinishLayout must follow to place these
 * parts and the kind's own actions. While the tab or the combo is set from code, filling_ is
 * raised so that the combo's activation is not taken as the user's choice.
 */
#include "gui/html/screen_theme.h"
#include "gui/panes/resource_pane.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include "core/shell/bookmarks.h"
#include "core/shell/module_registry.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/pane_parts.h"
#include "gui/panes/resource_pane_parts.h"
#include "gui/panes/verse_copy.h"

namespace qm::gui {

// Each kind's differences as data: member pointers choose which TSettings flag and which
// TDisplayChange flag belong to it, and module_count reads the matching registry list.
struct TResourcePane::TKind {
  TPane pane;
  const char* object_name;
  const char* copy_all_hint;
  const char* max_caption;
  const char* follow_hint;
  bool TSettings::*follows_bible;  // the remembered "Follow the Bible"
  bool TDisplayChange::*display;   // the display change that concerns the kind
  size_t (*module_count)(const TModuleRegistry& registry);
};

namespace {

// Any pane other than kBook gets the commentary descriptor. The descriptors are function-local
// statics, so the kind_ reference the pane keeps stays valid for the pane's whole life.
const TResourcePane::TKind& KindOf(TPane pane) {
  static const TResourcePane::TKind kBook{
      TPane::kBook, "PanelDictionary", "Copy all text from Book view", "Maximize Book View",
      "Show the entry linked to the Bible View's current verse as it moves", &TSettings::BookFollowsBible,
      &TDisplayChange::book, [](const TModuleRegistry& r) { return r.Books.size(); }};
  static const TResourcePane::TKind kCommentary{
      TPane::kCommentary, "PanelCommentary", "Copy all text in Comentary View", "Maximize Commentary View",
      "Show the comment on the Bible View's current verse as it moves", &TSettings::CommentaryFollowsBible,
      &TDisplayChange::commentary, [](const TModuleRegistry& r) { return r.Commentaries.size(); }};
  return pane == TPane::kBook ? kBook : kCommentary;
}

}  // namespace

TResourcePane::TResourcePane(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host, TPane pane,
                             QWidget* parent)
    : QWidget(parent), settings_(settings), registry_(registry), host_(host), kind_(KindOf(pane)) {
  setObjectName(QString::fromLatin1(kind_.object_name));
  tabs_ = MakePaneTabs(this);
  tool_bar_ = MakePaneToolBar(this);
  frame_ = new TFrameResourceView(settings, registry, host, this);

  ActionBack = MakePaneAction(this, "Back");
  ActionBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  ActionForward = MakePaneAction(this, "Forward");
  ActionForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  ActionCopySelected = MakePaneAction(this, "Copy Selected Text");
  ShowShortcutOnly(ActionCopySelected, QKeySequence(Qt::CTRL | Qt::Key_C));
  ActionCopyAll = MakePaneAction(this, "Copy All", kind_.copy_all_hint);
  ActionSearchSelected = MakePaneAction(this, "Search Bible for Selected Text");
  ActionMax = MakePaneAction(this, kind_.max_caption, kind_.max_caption);
  ActionMax->setIcon(ThemedStandardIcon(QStyle::SP_TitleBarMaxButton));
  ActionLoadVerseList = MakePaneAction(this, "Load all Referenced Verses");
  ActionFollowBible = MakePaneAction(this, "Follow the Bible", kind_.follow_hint);
  ActionFollowBible->setIconText(QStringLiteral("Follow"));
  ActionFollowBible->setCheckable(true);
  // Set before toggled is connected below, so taking the remembered state here does not call
  // SetFollowBible.
  ActionFollowBible->setChecked(FollowsBible());
  PUTopicText = MakePaneAction(this, "Topic Guide for Selected Text");
  for (int k = 0; k < 10; ++k) {
    // The ten bookmark actions start without captions; UpdateActions sets each caption from the
    // bookmark model.
    ActionSetBookmark[k] = MakePaneAction(this, "");
    connect(ActionSetBookmark[k], &QAction::triggered, this, [this, k] { SetBookmark(k); });
  }

  back_menu_ = new QMenu(this);
  forward_menu_ = new QMenu(this);
  back_button_ = MakeHistoryButton(this, ActionBack, back_menu_);
  forward_button_ = MakeHistoryButton(this, ActionForward, forward_menu_);
  combo_ = new TDropDownCombo(this);
  // Recomputed on every popup so that the visible row count follows the view's current height.
  combo_->before_popup = [this] { combo_->setMaxVisibleItems(DropDownRows(frame_->View(), combo_)); };
  // The items come from a model over the module's list, not one item per
  // title: a book of tens of thousands of entries fills at once.
  titles_ = new TTitleListModel(combo_);
  combo_->setModel(titles_);
  combo_->setMinimumContentsLength(16);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    // Activations while filling_ is set come from LoadComboItems or SelectTab, not from the user,
    // and a negative index names no title.
    if (!filling_ && index >= 0) ShowListItem(index);
  });
  connect(ActionBack, &QAction::triggered, this, [this] { GoBack(0); });
  connect(ActionForward, &QAction::triggered, this, [this] { GoForward(0); });
  connect(back_menu_, &QMenu::aboutToShow, this, [this] { FillHistoryMenu(back_menu_, true); });
  connect(forward_menu_, &QMenu::aboutToShow, this, [this] { FillHistoryMenu(forward_menu_, false); });
  connect(ActionCopySelected, &QAction::triggered, this, [this] { frame_->View()->CopySelection(); });
  connect(ActionCopyAll, &QAction::triggered, this, [this] { CopyAllText(frame_->View()); });
  connect(ActionSearchSelected, &QAction::triggered, this, [this] {
    host_.SearchBibleFor(SearchTextFromSelection(frame_->View()->SelectedText()), nullptr);
  });
  connect(ActionMax, &QAction::triggered, this, [this] { host_.MaximizePane(kind_.pane); });
  connect(PUTopicText, &QAction::triggered, this, [this] { host_.OpenTopicGuide(frame_->View()->SelectedText()); });
  connect(ActionLoadVerseList, &QAction::triggered, this, &TResourcePane::LoadVerseList);
  connect(ActionFollowBible, &QAction::toggled, this, &TResourcePane::SetFollowBible);
  // Refreshes the enabled states first, so the edit action reflects the editor's current state
  // when it is triggered. edit_action_ stays null until FinishLayout passes one.
  connect(frame_, &TFrameResourceView::EditLinkClicked, this, [this] {
    UpdateActions();
    if (edit_action_ != nullptr) edit_action_->trigger();
  });
  frame_->OnEntryLink = [this](int index) { ShowListItem(index); };
  frame_->OnResourceRightClick = [this](const TResourceRightClick& click) {
    BuildContextMenu(click)->popup(click.global_pos);
  };
  connect(frame_->View(), &THtmlView::selectionChanged, this, &TResourcePane::UpdateActions);
  // Paired with the Unsubscribe in the destructor, so the registry's notices never reach a
  // destroyed pane.
  registry_.Notices.Subscribe(this);
}

TResourcePane::~TResourcePane() { registry_.Notices.Unsubscribe(this); }

// Call once after construction. The back and forward buttons and the combo come first, then the
// kind's tool bar actions, and ActionMax ends up at the right edge. A nullptr in menu_items or
// menu_tail becomes a separator in the context menu.
void TResourcePane::FinishLayout(std::initializer_list<QAction*> tool_bar, std::vector<QAction*> menu_items,
                                 std::vector<QAction*> menu_tail, QAction* edit) {
  tool_bar_->addWidget(back_button_);
  tool_bar_->addWidget(forward_button_);
  tool_bar_->addWidget(combo_);
  for (QAction* a : tool_bar) tool_bar_->addAction(a);
  StackPaneParts(this, tabs_, tool_bar_, frame_, ActionMax);
  menu_items_ = std::move(menu_items);
  menu_tail_ = std::move(menu_tail);
  edit_action_ = edit;
}

QComboBox* TResourcePane::ComboBox() const { return combo_; }

int TResourcePane::ModuleCount() const { return static_cast<int>(kind_.module_count(registry_)); }

bool TResourcePane::FollowsBible() const { return settings_.*kind_.follows_bible; }

void TResourcePane::UpdateActions() {
  const bool selected = frame_->View()->HasSelection();
  ActionCopySelected->setEnabled(selected);
  ActionSearchSelected->setEnabled(selected);
  PUTopicText->setEnabled(selected);
  // Maximize needs at least one module of this kind as well as the host's consent.
  ActionMax->setEnabled(ModuleCount() > 0 && host_.CanMaximizePane(kind_.pane));
  ActionLoadVerseList->setEnabled(!frame_->GetReferencedVerses().empty());
  TBookmarkModel* bookmarks = Bookmarks();
  for (int k = 0; k < 10; ++k) {
    if (bookmarks != nullptr) ActionSetBookmark[k]->setText(AnsiToDisplay(bookmarks->ContextSetCaption(k)));
    // A bookmark can only be set while the combo shows a title, so after LoadComboItems (index -1)
    // all ten are disabled.
    ActionSetBookmark[k]->setEnabled(bookmarks != nullptr && combo_->currentIndex() >= 0);
  }
  UpdateKindActions();
}

// Each right click deletes the previous menu and builds a new one, so context_menu_ owns at most
// one menu. UpdateActions runs first so every item's enabled state and bookmark caption are
// current.
QMenu* TResourcePane::BuildContextMenu(const TResourceRightClick& click) {
  UpdateActions();
  delete context_menu_;
  context_menu_ = new QMenu(this);
  QMenu* m = context_menu_;
  auto add = [m](const std::vector<QAction*>& actions) {
    for (QAction* a : actions) {
      if (a == nullptr) m->addSeparator();
      else m->addAction(a);
    }
  };
  m->addAction(ActionCopySelected);
  m->addAction(ActionCopyAll);
  m->addSeparator();
  m->addAction(ActionSearchSelected);
  m->addAction(PUTopicText);
  m->addSeparator();
  m->addAction(ActionLoadVerseList);
  go_bible_menu_ = m->addMenu(QStringLiteral("Go to Bible Passage"));
  // The submenu is shown only when FillGoBibleMenu reports that it added something for the clicked
  // link.
  go_bible_menu_->menuAction()->setVisible(
      FillGoBibleMenu(go_bible_menu_, click.link, registry_.ReferenceBible, host_));
  add(menu_items_);
  m->addSeparator();
  QMenu* set = m->addMenu(QStringLiteral("Set Bookmark"));
  // Listed 1 to 9 and then 0, so menu order follows the number keys rather than the array index.
  for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) set->addAction(ActionSetBookmark[k]);
  add(menu_tail_);
  return m;
}

void TResourcePane::LoadVerseList() {
  TVerseList verses;
  // Each referenced verse index is narrowed to uint16_t to fit TVerseList. If there are no
  // references, no list is sent to the verse list pane.
  for (int v : frame_->GetReferencedVerses()) verses.push_back(static_cast<uint16_t>(v));
  if (verses.empty()) return;
  host_.ShowVerseList(verses, TFrameResourceView::kReferencesTitle);
}

void TResourcePane::SelectTab(int tab) {
  // currentChanged is emitted with filling_ raised, so handlers that check it treat the change as
  // made by code.
  filling_ = true;
  tabs_->setCurrentIndex(tab);
  filling_ = false;
}

void TResourcePane::LoadComboItems(TTitleListModel::Source items) {
  filling_ = true;
  titles_->SetSource(std::move(items));
  // Leaves no title chosen after the new source is loaded, instead of whatever index the model
  // change left behind.
  combo_->setCurrentIndex(-1);
  filling_ = false;
}

void TResourcePane::DisplaySettingsChanged(const TDisplayChange& change) {
  // Ignores changes aimed at the other kind, and a pane with no modules has nothing to redraw.
  if (change.*kind_.display && ModuleCount() > 0) ApplyDisplaySettings();
}

void TResourcePane::CurrentVerseChanged(int verse) {
  // Verse indexes start at 1; the host reports 0 before any verse, and in that case the pane does
  // not follow.
  if (FollowsBible() && verse >= 1) FollowVerse(verse);
}

void TResourcePane::SetFollowBible(bool on) {
  settings_.*kind_.follows_bible = on;
  // Joins the Bible pane at once rather than at its next move.
  if (on) CurrentVerseChanged(host_.CurrentVerse());
}

}  // namespace qm::gui
