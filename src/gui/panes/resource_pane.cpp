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
#include "gui/panes/bible_pane.h"
#include "gui/panes/pane_parts.h"
#include "gui/panes/resource_pane_parts.h"
#include "gui/panes/verse_copy.h"
#include "gui/panes/verse_list_pane.h"

namespace qm::gui {

TResourcePane::TResourcePane(TSettings& settings, const TModuleRegistry& registry, const TKind& kind,
                             QWidget* parent)
    : QWidget(parent), settings_(settings), registry_(registry), kind_(kind) {
  setObjectName(QString::fromLatin1(kind.object_name));
  tabs_ = MakePaneTabs(this);
  tool_bar_ = MakePaneToolBar(this);
  frame_ = new TFrameResourceView(settings, registry, this);

  ActionBack = MakePaneAction(this, "Back");
  ActionBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  ActionForward = MakePaneAction(this, "Forward");
  ActionForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  ActionCopySelected = MakePaneAction(this, "Copy Selected Text");
  ShowShortcutOnly(ActionCopySelected, QKeySequence(Qt::CTRL | Qt::Key_C));
  ActionCopyAll = MakePaneAction(this, "Copy All", kind.copy_all_hint);
  ActionSearchSelected = MakePaneAction(this, "Search Bible for Selected Text");
  ActionMax = MakePaneAction(this, kind.max_caption, kind.max_caption);
  ActionMax->setIcon(ThemedStandardIcon(QStyle::SP_TitleBarMaxButton));
  ActionLoadVerseList = MakePaneAction(this, "Load all Referenced Verses");
  ActionFollowBible = MakePaneAction(this, "Follow the Bible", kind.follow_hint);
  ActionFollowBible->setIconText(QStringLiteral("Follow"));
  ActionFollowBible->setCheckable(true);
  ActionFollowBible->setChecked(FollowsBible());
  PUTopicText = MakePaneAction(this, "Topic Guide for Selected Text");
  for (int k = 0; k < 10; ++k) {
    ActionSetBookmark[k] = MakePaneAction(this, "");
    connect(ActionSetBookmark[k], &QAction::triggered, this, [this, k] { SetBookmark(k); });
  }

  back_menu_ = new QMenu(this);
  forward_menu_ = new QMenu(this);
  back_button_ = MakeHistoryButton(this, ActionBack, back_menu_);
  forward_button_ = MakeHistoryButton(this, ActionForward, forward_menu_);
  combo_ = new TDropDownCombo(this);
  combo_->before_popup = [this] { combo_->setMaxVisibleItems(DropDownRows(frame_->View(), combo_)); };
  // The items come from a model over the module's list, not one item per
  // title: a book of tens of thousands of entries fills at once.
  titles_ = new TTitleListModel(combo_);
  combo_->setModel(titles_);
  combo_->setMinimumContentsLength(16);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
  connect(combo_, &QComboBox::activated, this, [this](int index) { OnComboActivated(index); });
  connect(ActionBack, &QAction::triggered, this, [this] { GoBack(0); });
  connect(ActionForward, &QAction::triggered, this, [this] { GoForward(0); });
  connect(back_menu_, &QMenu::aboutToShow, this, [this] { FillHistoryMenu(back_menu_, true); });
  connect(forward_menu_, &QMenu::aboutToShow, this, [this] { FillHistoryMenu(forward_menu_, false); });
  connect(ActionCopySelected, &QAction::triggered, this, [this] { frame_->View()->CopySelection(); });
  connect(ActionCopyAll, &QAction::triggered, this, [this] { CopyAllText(frame_->View()); });
  connect(ActionSearchSelected, &QAction::triggered, this, [this] {
    if (links_.host != nullptr) {
      links_.host->SearchBibleFor(SearchTextFromSelection(frame_->View()->SelectedText()), nullptr);
    }
  });
  connect(ActionMax, &QAction::triggered, this, [this] {
    if (links_.host != nullptr) links_.host->MaximizePane(kind_.pane);
  });
  connect(PUTopicText, &QAction::triggered, this, [this] {
    if (links_.topic_guide) links_.topic_guide(frame_->View()->SelectedText());
  });
  connect(ActionLoadVerseList, &QAction::triggered, this, &TResourcePane::LoadVerseList);
  connect(ActionFollowBible, &QAction::toggled, this, &TResourcePane::SetFollowBible);
  connect(frame_, &TFrameResourceView::EditLinkClicked, this, [this] {
    UpdateActions();
    EditAction()->trigger();
  });
  connect(frame_->View(), &THtmlView::selectionChanged, this, &TResourcePane::UpdateActions);
  registry_.Notices.Subscribe(this);
}

TResourcePane::~TResourcePane() { registry_.Notices.Unsubscribe(this); }

void TResourcePane::FinishLayout(std::initializer_list<QAction*> tool_bar, std::vector<QAction*> menu_items,
                                 std::vector<QAction*> menu_tail) {
  tool_bar_->addWidget(back_button_);
  tool_bar_->addWidget(forward_button_);
  tool_bar_->addWidget(combo_);
  for (QAction* a : tool_bar) tool_bar_->addAction(a);
  StackPaneParts(this, tabs_, tool_bar_, frame_, ActionMax);
  menu_items_ = std::move(menu_items);
  menu_tail_ = std::move(menu_tail);
}

QComboBox* TResourcePane::ComboBox() const { return combo_; }

void TResourcePane::SetLinks(const TResourcePaneLinks& links) {
  links_ = links;
  frame_->SetLinks(links);
}

void TResourcePane::SetStatus(const std::string& text) {
  if (links_.status_text) links_.status_text(text);
}

void TResourcePane::UpdateActions() {
  const bool selected = frame_->View()->HasSelection();
  ActionCopySelected->setEnabled(selected);
  ActionSearchSelected->setEnabled(selected);
  PUTopicText->setEnabled(selected);
  ActionMax->setEnabled(ModuleCount() > 0 && links_.host != nullptr && links_.host->CanMaximizePane(kind_.pane));
  ActionLoadVerseList->setEnabled(!frame_->GetReferencedVerses().empty());
  TBookmarkModel* bookmarks = Bookmarks();
  for (int k = 0; k < 10; ++k) {
    if (bookmarks != nullptr) ActionSetBookmark[k]->setText(AnsiToDisplay(bookmarks->ContextSetCaption(k)));
    ActionSetBookmark[k]->setEnabled(bookmarks != nullptr && combo_->currentIndex() >= 0);
  }
  UpdateKindActions();
}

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
  go_bible_menu_->menuAction()->setVisible(
      FillGoBibleMenu(go_bible_menu_, click.link, registry_.ReferenceBible, links_.bible_pane));
  add(menu_items_);
  m->addSeparator();
  QMenu* set = m->addMenu(QStringLiteral("Set Bookmark"));
  for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) set->addAction(ActionSetBookmark[k]);
  add(menu_tail_);
  return m;
}

void TResourcePane::LoadVerseList() {
  if (links_.verse_list_pane == nullptr) return;
  TVerseList verses;
  for (int v : frame_->GetReferencedVerses()) verses.push_back(static_cast<uint16_t>(v));
  if (verses.empty()) return;
  links_.verse_list_pane->ShowVerseList(verses, {}, TFrameResourceView::kReferencesTitle, false);
}

void TResourcePane::SelectTab(int tab) {
  filling_ = true;
  tabs_->setCurrentIndex(tab);
  filling_ = false;
}

void TResourcePane::LoadComboItems(TTitleListModel::Source items) {
  filling_ = true;
  titles_->SetSource(std::move(items));
  combo_->setCurrentIndex(-1);
  filling_ = false;
}

void TResourcePane::DisplaySettingsChanged(const TDisplayChange& change) {
  if (change.*kind_.display && ModuleCount() > 0) ApplyDisplaySettings();
}

void TResourcePane::CurrentVerseChanged(int verse) {
  if (FollowsBible() && verse >= 1) FollowVerse(verse);
}

void TResourcePane::SetFollowBible(bool on) {
  settings_.*kind_.follows_bible = on;
  // Joins the Bible pane at once rather than at its next move.
  if (on && links_.bible_pane != nullptr) CurrentVerseChanged(links_.bible_pane->CurrentVerse());
}

}  // namespace qm::gui
