#include "gui/panes/commentary_pane.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "core/refs/reference_parser.h"
#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/shell/bookmarks.h"
#include "core/shell/module_registry.h"
#include "gui/dialogs/editor_window.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/resource_pane_parts.h"
#include "gui/panes/verse_copy.h"
#include "gui/panes/verse_list_pane.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

TFrameCommentView::TFrameCommentView(TSettings& settings, const TModuleRegistry& registry, QWidget* parent)
    : QWidget(parent), settings_(settings), registry_(registry) {
  setObjectName(QStringLiteral("PanelCommentary"));
  tabs_ = new QTabBar(this);
  tabs_->setExpanding(false);
  tabs_->setDocumentMode(true);
  tool_bar_ = new QToolBar(this);
  tool_bar_->setIconSize(QSize(16, 16));
  frame_ = new TFrameResourceView(settings, registry, this);

  ActionBack = MakePaneAction(this, "Back");
  ActionBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  ActionForward = MakePaneAction(this, "Forward");
  ActionForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  ActionCopySelected = MakePaneAction(this, "Copy Selected Text");
  ShowShortcutOnly(ActionCopySelected, QKeySequence(Qt::CTRL | Qt::Key_C));
  ActionCopyAll = MakePaneAction(this, "Copy All", "Copy all text in Comentary View");
  ActionSearchSelected = MakePaneAction(this, "Search Bible for Selected Text");
  ActionMax = MakePaneAction(this, "Maximize Commentary View", "Maximize Commentary View");
  ActionMax->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  ActionTopicGuideCmt = MakePaneAction(this, "Open Topic Guide for verse");
  ActionTopicGuideCmt->setIconText(QStringLiteral("Topics"));
  ActionLoadVerseList = MakePaneAction(this, "Load all Referenced Verses");
  ActionEditComment =
      MakePaneAction(this, "Edit Commentary", "Edit this commentary on this verse (user modules only)");
  ActionEditComment->setIconText(QStringLiteral("Edit"));
  ActionGoBible = MakePaneAction(this, "Go to This Verse in Bible View", "Go to this verse in Bible View");
  ActionGoBible->setIconText(QStringLiteral("Bible"));
  PUTopicText = MakePaneAction(this, "Topic Guide for Selected Text");
  for (int k = 0; k < 10; ++k) {
    ActionSetBookmark[k] = MakePaneAction(this, "");
    connect(ActionSetBookmark[k], &QAction::triggered, this, [this, k] { SetBookmark(k); });
  }

  back_menu_ = new QMenu(this);
  forward_menu_ = new QMenu(this);
  back_button_ = MakeHistoryButton(this, ActionBack, back_menu_);
  forward_button_ = MakeHistoryButton(this, ActionForward, forward_menu_);
  auto* combo = new TDropDownCombo(this);
  combo->before_popup = [this, combo] { combo->setMaxVisibleItems(DropDownRows(frame_->View(), combo)); };
  combo_ = combo;
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMinimumContentsLength(16);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  InstallEnterHandler(combo_->lineEdit(), [this] { EnterReference(DisplayToAnsi(combo_->lineEdit()->text())); });

  tool_bar_->addWidget(back_button_);
  tool_bar_->addWidget(forward_button_);
  tool_bar_->addWidget(combo_);
  tool_bar_->addAction(ActionTopicGuideCmt);
  tool_bar_->addAction(ActionEditComment);
  tool_bar_->addAction(ActionGoBible);
  auto* spacer = new QWidget(this);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tool_bar_->addWidget(spacer);
  tool_bar_->addAction(ActionMax);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabs_);
  layout->addWidget(tool_bar_);
  layout->addWidget(frame_, 1);

  connect(tabs_, &QTabBar::currentChanged, this, &TFrameCommentView::OnTabChanged);
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    if (!filling_) ShowListItem(index);
  });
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
    if (links_.host != nullptr) links_.host->MaximizePane(TPane::kCommentary);
  });
  connect(PUTopicText, &QAction::triggered, this, [this] {
    if (links_.topic_guide) links_.topic_guide(frame_->View()->SelectedText());
  });
  connect(ActionTopicGuideCmt, &QAction::triggered, this, &TFrameCommentView::TopicGuideForVerse);
  connect(ActionLoadVerseList, &QAction::triggered, this, &TFrameCommentView::LoadVerseList);
  connect(ActionEditComment, &QAction::triggered, this, &TFrameCommentView::EditComment);
  connect(ActionGoBible, &QAction::triggered, this, &TFrameCommentView::GoBible);
  connect(frame_, &TFrameResourceView::EditLinkClicked, this, [this] {
    UpdateActions();
    ActionEditComment->trigger();
  });
  connect(frame_->View(), &THtmlView::selectionChanged, this, &TFrameCommentView::UpdateActions);
}

void TFrameCommentView::SetLinks(const TResourcePaneLinks& links) {
  links_ = links;
  frame_->SetLinks(links);
}

int TFrameCommentView::CurrentTab() const {
  const int i = tabs_->currentIndex();
  return i >= 0 && i < static_cast<int>(registry_.Commentaries.size()) ? i : -1;
}

const TQMCommentaryModule* TFrameCommentView::CurrentCommentary() const {
  const int i = CurrentTab();
  return i < 0 ? nullptr : registry_.Commentaries[static_cast<size_t>(i)].get();
}

int TFrameCommentView::TabOf(const TQMCommentaryModule* commentary) const {
  for (size_t i = 0; i < registry_.Commentaries.size(); ++i) {
    if (registry_.Commentaries[i].get() == commentary) return static_cast<int>(i);
  }
  return -1;
}

std::string TFrameCommentView::Reference(int position) const {
  if (registry_.ReferenceBible == nullptr) return {};
  return VerseCaption(*registry_.ReferenceBible, position + 1, true);
}

bool TFrameCommentView::HasCommentOnShown() const {
  return shown_ != nullptr && comment_verse_ >= 0 && shown_->HasComment(comment_verse_);
}

void TFrameCommentView::SetCommentaries() {
  frame_->SetDefaults(settings_.CommentView);
  record_history_ = true;
  back_.clear();
  forward_.clear();
  frame_->HeaderLink.clear();
  frame_->OnResourceRightClick = [this](const TResourceRightClick& click) {
    BuildContextMenu(click)->popup(click.global_pos);
  };
  frame_->OnEntryLink = [this](int position) { ShowListItem(position); };
  FillTabs();
  filling_ = true;
  if (tabs_->count() > 0) tabs_->setCurrentIndex(0);
  filling_ = false;
  comment_verse_ = -1;
  shown_ = nullptr;
  frame_->Clear();
  LoadCombo();
  UpdateActions();
}

void TFrameCommentView::CommentariesChanged(const TQMCommentaryModule* previous) {
  if (previous == nullptr || tabs_->count() == 0) {
    SetCommentaries();
    return;
  }
  FillTabs();
  filling_ = true;
  tabs_->setCurrentIndex(TabOf(previous));
  filling_ = false;
  UpdateActions();
}

void TFrameCommentView::FillTabs() {
  filling_ = true;
  FillModuleTabs(tabs_, registry_.Commentaries);
  filling_ = false;
}

void TFrameCommentView::LoadCombo() {
  QStringList items;
  if (const TQMCommentaryModule* c = CurrentCommentary()) {
    // A damaged verse list leaves the list empty; showing a comment reports it.
    try {
      items.reserve(static_cast<qsizetype>(c->CommentedVerses().size()));
      for (const std::string& line : c->CommentedVerses()) items.append(AnsiToDisplay(line));
    } catch (const std::exception&) {
      items.clear();
    }
  }
  filling_ = true;
  combo_->clear();
  combo_->addItems(items);
  combo_->setCurrentIndex(-1);
  filling_ = false;
}

void TFrameCommentView::RecordHistory() {
  if (!record_history_) return;
  if (HasCommentOnShown()) {
    const THistoryItem item{shown_, static_cast<uint16_t>(comment_verse_)};
    if (back_.empty() || !(back_.front() == item)) {
      back_.push_front(item);
      while (back_.size() > kBackListLimit) back_.pop_back();
    }
  }
  forward_.clear();
}

void TFrameCommentView::ShowVerseTail(int position, int list_item) {
  comment_verse_ = position;
  const TQMCommentaryModule* c = CurrentCommentary();
  const std::string reference = position >= 0 ? Reference(position) : std::string();
  filling_ = true;
  if (list_item >= 0) {
    combo_->setCurrentIndex(list_item);
  } else {
    combo_->setCurrentIndex(c != nullptr && position >= 0 ? c->IndexOfCommentedVerse(reference) : -1);
    if (combo_->currentIndex() < 0) combo_->setEditText(AnsiToDisplay(reference));
  }
  filling_ = false;
  if (c == nullptr || position < 0) {
    frame_->Clear();
    shown_ = c;
    UpdateActions();
    return;
  }
  const bool has_comment = c->HasComment(position);
  frame_->HeaderLink = c->IsReadOnly() || has_comment ? std::string() : EditCommentHeaderLink(position);
  std::string text;
  try {
    text = c->GetComment(position);
  } catch (const std::exception& e) {
    text = std::string("[Non-fatal internal error: ") + e.what() + "]";
  }
  const std::string title = list_item >= 0 ? DisplayToAnsi(combo_->itemText(list_item)) : reference;
  try {
    frame_->ShowResource(text, title, 0, c->CommentedVerses());
  } catch (const std::exception& e) {
    frame_->ShowFailure(e.what());
  }
  frame_->SetCurrentModule(c);
  shown_ = c;
  UpdateActions();
}

void TFrameCommentView::ShowComment(int tab, int position, bool force) {
  if (tab < 0 || tab >= tabs_->count()) return;
  RecordHistory();
  if (force || tab != tabs_->currentIndex()) {
    frame_->Clear();
    filling_ = true;
    tabs_->setCurrentIndex(tab);
    filling_ = false;
    LoadCombo();
  }
  ShowVerseTail(position, -1);
}

void TFrameCommentView::ShowCommentHere(int position) {
  RecordHistory();
  ShowVerseTail(position, -1);
}

void TFrameCommentView::ShowListItem(int index) {
  const TQMBibleModule* ref = registry_.ReferenceBible;
  if (ref == nullptr || index < 0 || index >= combo_->count()) return;
  int stop = 0;
  TVerseRangeList ranges;
  ParseVerseRefs(DisplayToAnsi(combo_->itemText(index)), *ref, stop, ranges);
  if (ranges.empty()) return;
  RecordHistory();
  ShowVerseTail(ranges.front().StartVerse - 1, index);
}

void TFrameCommentView::EnterReference(const std::string& typed) {
  const std::string text(Trim(typed));
  if (!text.empty() && registry_.ReferenceBible != nullptr) {
    int stop = 0;
    TVerseRangeList ranges;
    ParseVerseRefs(text, *registry_.ReferenceBible, stop, ranges);
    if (ranges.empty()) ShowInformation(this, "Unrecognized reference.");
    else ShowCommentHere(ranges.front().StartVerse - 1);
  }
  combo_->lineEdit()->selectAll();
}

void TFrameCommentView::OnTabChanged(int) {
  if (filling_) return;
  frame_->Clear();
  LoadCombo();
  ShowCommentHere(comment_verse_);
}

void TFrameCommentView::ApplyDisplaySettings() {
  frame_->SetDefaults(settings_.CommentView);
  const int position = comment_verse_;
  comment_verse_ = -1;
  // A redraw, not a move: the history stays as it is.
  const bool recording = record_history_;
  record_history_ = false;
  ShowCommentHere(position);
  record_history_ = recording;
}

// ---- history

void TFrameCommentView::ShowHistoryItem(const THistoryItem& item) {
  int tab = TabOf(item.commentary);
  if (tab < 0) tab = 0;
  ShowComment(tab, item.position, false);
}

void TFrameCommentView::GoBack(int i) {
  if (i < 0 || static_cast<size_t>(i) >= back_.size()) return;
  const THistoryItem target = back_[static_cast<size_t>(i)];
  if (HasCommentOnShown()) forward_.push_front({shown_, static_cast<uint16_t>(comment_verse_)});
  for (int k = 0; k < i; ++k) forward_.push_front(back_[static_cast<size_t>(k)]);
  back_.erase(back_.begin(), back_.begin() + i + 1);
  record_history_ = false;
  ShowHistoryItem(target);
  record_history_ = true;
  UpdateActions();
}

void TFrameCommentView::GoForward(int i) {
  if (i < 0 || static_cast<size_t>(i) >= forward_.size()) return;
  const THistoryItem target = forward_[static_cast<size_t>(i)];
  if (shown_ != nullptr && comment_verse_ >= 0) back_.push_front({shown_, static_cast<uint16_t>(comment_verse_)});
  for (int k = 0; k < i; ++k) back_.push_front(forward_[static_cast<size_t>(k)]);
  forward_.erase(forward_.begin(), forward_.begin() + i + 1);
  record_history_ = false;
  ShowHistoryItem(target);
  record_history_ = true;
  UpdateActions();
}

void TFrameCommentView::FillHistoryMenu(QMenu* menu, bool back) {
  menu->clear();
  const TQMBibleModule* ref = registry_.ReferenceBible;
  if (ref == nullptr) return;
  const auto& list = back ? back_ : forward_;
  for (size_t i = 0; i < list.size(); ++i) {
    int book = 0, chapter = 0, verse = 0;
    ref->GetVerseRef(list[i].position + 1, book, chapter, verse);
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s - %s %d:%d", list[i].commentary->GetAbbreviation().c_str(),
                  ref->GetShortBookTitle(book).c_str(), chapter, verse);
    QAction* a = menu->addAction(AnsiToDisplay(buf));
    const int k = static_cast<int>(i);
    connect(a, &QAction::triggered, this, [this, k, back] { back ? GoBack(k) : GoForward(k); });
  }
}

// ---- commands

void TFrameCommentView::UpdateActions() {
  const bool loaded = !registry_.Commentaries.empty();
  const TQMCommentaryModule* c = CurrentCommentary();
  ActionBack->setEnabled(!back_.empty());
  ActionForward->setEnabled(!forward_.empty());
  const bool selected = frame_->View()->HasSelection();
  ActionCopySelected->setEnabled(selected);
  ActionSearchSelected->setEnabled(selected);
  PUTopicText->setEnabled(selected);
  ActionMax->setEnabled(loaded && links_.host != nullptr && links_.host->CanMaximizePane(TPane::kCommentary));
  if (comment_verse_ >= 0) {
    const std::string ref = Reference(comment_verse_);
    ActionTopicGuideCmt->setText(AnsiToDisplay("Topic Guide for " + ref));
    SetHint(ActionTopicGuideCmt, "Open Topic Guide for " + ref);
  }
  ActionLoadVerseList->setEnabled(!frame_->GetReferencedVerses().empty());
  const bool editor_hidden = links_.editor != nullptr && !links_.editor->isVisible();
  ActionEditComment->setEnabled(loaded && editor_hidden && c != nullptr && !c->IsReadOnly() && comment_verse_ >= 0);
  ActionGoBible->setEnabled(comment_verse_ >= 0);
  TBookmarkModel* bookmarks = links_.host != nullptr ? links_.host->Bookmarks() : nullptr;
  for (int k = 0; k < 10; ++k) {
    if (bookmarks != nullptr) ActionSetBookmark[k]->setText(AnsiToDisplay(bookmarks->ContextSetCaption(k)));
    ActionSetBookmark[k]->setEnabled(bookmarks != nullptr && combo_->currentIndex() >= 0);
  }
}

QMenu* TFrameCommentView::BuildContextMenu(const TResourceRightClick& click) {
  UpdateActions();
  delete context_menu_;
  context_menu_ = new QMenu(this);
  QMenu* m = context_menu_;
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
  m->addAction(ActionTopicGuideCmt);
  m->addAction(ActionGoBible);
  m->addSeparator();
  QMenu* set = m->addMenu(QStringLiteral("Set Bookmark"));
  for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) set->addAction(ActionSetBookmark[k]);
  m->addSeparator();
  m->addAction(ActionEditComment);
  return m;
}

void TFrameCommentView::SetBookmark(int slot) {
  const TQMCommentaryModule* c = CurrentCommentary();
  TBookmarkModel* bookmarks = links_.host != nullptr ? links_.host->Bookmarks() : nullptr;
  if (c == nullptr || bookmarks == nullptr || comment_verse_ < 0 || registry_.ReferenceBible == nullptr) return;
  bookmarks->SetComment(slot, c->GetAbbreviation(), *registry_.ReferenceBible, comment_verse_);
  UpdateActions();
}

void TFrameCommentView::TopicGuideForVerse() {
  if (links_.topic_guide && comment_verse_ >= 0) links_.topic_guide(Reference(comment_verse_));
}

void TFrameCommentView::LoadVerseList() {
  if (links_.verse_list_pane == nullptr) return;
  TVerseList verses;
  for (int v : frame_->GetReferencedVerses()) verses.push_back(static_cast<uint16_t>(v));
  if (verses.empty()) return;
  links_.verse_list_pane->ShowVerseList(verses, {}, TFrameResourceView::kReferencesTitle, false);
}

void TFrameCommentView::EditComment() {
  const int tab = CurrentTab();
  if (links_.editor == nullptr || tab < 0 || comment_verse_ < 0) return;
  links_.editor->EditResource(registry_.Commentaries[static_cast<size_t>(tab)].get(), comment_verse_);
  UpdateActions();
}

void TFrameCommentView::GoBible() {
  if (links_.bible_pane != nullptr && comment_verse_ >= 0) links_.bible_pane->ShowVerse(comment_verse_ + 1);
}

}  // namespace qm::gui
