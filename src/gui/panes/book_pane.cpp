#include "gui/panes/book_pane.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/render/text_ops.h"
#include "core/shell/bookmarks.h"
#include "core/shell/module_registry.h"
#include "core/util/ansi.h"
#include "gui/dialogs/editor_window.h"
#include "gui/dialogs/user_prompts.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/resource_pane_parts.h"
#include "gui/panes/verse_copy.h"
#include "gui/panes/verse_list_pane.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/title_list_model.h"

namespace qm::gui {

TFrameDictView::TFrameDictView(TSettings& settings, const TModuleRegistry& registry, QWidget* parent)
    : QWidget(parent), settings_(settings), registry_(registry) {
  setObjectName(QStringLiteral("PanelDictionary"));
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
  ActionCopyAll = MakePaneAction(this, "Copy All", "Copy all text from Book view");
  ActionSearchSelected = MakePaneAction(this, "Search Bible for Selected Text");
  ActionMax = MakePaneAction(this, "Maximize Book View", "Maximize Book View");
  ActionMax->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  ActionTopicGuideDct = MakePaneAction(this, "Topic Guide for topic");
  ActionTopicGuideDct->setIconText(QStringLiteral("Topics"));
  ActionLoadVerseList = MakePaneAction(this, "Load all Referenced Verses");
  ActionNewEntry = MakePaneAction(this, "Add New Entry...", "Add New Entry");
  ActionNewEntry->setIconText(QStringLiteral("New"));
  ActionEditEntry = MakePaneAction(this, "Edit Entry", "Edit This Entry");
  ActionEditEntry->setIconText(QStringLiteral("Edit"));
  ActionDeleteEntry = MakePaneAction(this, "Delete Entry", "Delete This Entry");
  ActionDeleteEntry->setIconText(QStringLiteral("Delete"));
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
  titles_ = new TTitleListModel(combo_);
  combo_->setModel(titles_);
  combo_->setToolTip(QStringLiteral("Current Entry"));
  combo_->setMinimumContentsLength(16);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  tool_bar_->addWidget(back_button_);
  tool_bar_->addWidget(forward_button_);
  tool_bar_->addWidget(combo_);
  tool_bar_->addAction(ActionTopicGuideDct);
  tool_bar_->addAction(ActionEditEntry);
  tool_bar_->addAction(ActionNewEntry);
  tool_bar_->addAction(ActionDeleteEntry);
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

  connect(tabs_, &QTabBar::currentChanged, this, &TFrameDictView::OnTabChanged);
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    if (!filling_ && index >= 0) ShowEntry(index, 0);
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
    if (links_.host != nullptr) links_.host->MaximizePane(TPane::kBook);
  });
  connect(PUTopicText, &QAction::triggered, this, [this] {
    if (links_.topic_guide) links_.topic_guide(frame_->View()->SelectedText());
  });
  connect(ActionTopicGuideDct, &QAction::triggered, this, [this] {
    if (links_.topic_guide && current_entry_ >= 0) links_.topic_guide(CurrentTitle());
  });
  connect(ActionLoadVerseList, &QAction::triggered, this, &TFrameDictView::LoadVerseList);
  connect(ActionNewEntry, &QAction::triggered, this, &TFrameDictView::AddNewEntry);
  connect(ActionEditEntry, &QAction::triggered, this, &TFrameDictView::EditEntry);
  connect(ActionDeleteEntry, &QAction::triggered, this, &TFrameDictView::DeleteCurrentEntry);
  connect(frame_, &TFrameResourceView::EditLinkClicked, this, [this] {
    UpdateActions();
    ActionEditEntry->trigger();
  });
  connect(frame_->View(), &THtmlView::selectionChanged, this, &TFrameDictView::UpdateActions);
}

void TFrameDictView::SetLinks(const TResourcePaneLinks& links) {
  links_ = links;
  frame_->SetLinks(links);
}

int TFrameDictView::CurrentTab() const {
  const int i = tabs_->currentIndex();
  return i >= 0 && i < static_cast<int>(registry_.Books.size()) ? i : -1;
}

const TQMDictionaryModule* TFrameDictView::CurrentBook() const { return MutableCurrentBook(); }

TQMDictionaryModule* TFrameDictView::MutableCurrentBook() const {
  const int i = CurrentTab();
  return i < 0 ? nullptr : registry_.Books[static_cast<size_t>(i)].get();
}

int TFrameDictView::TabOf(const TQMDictionaryModule* book) const {
  for (size_t i = 0; i < registry_.Books.size(); ++i) {
    if (registry_.Books[i].get() == book) return static_cast<int>(i);
  }
  return -1;
}

std::string TFrameDictView::CurrentTitle() const {
  const TQMDictionaryModule* book = CurrentBook();
  if (book == nullptr || current_entry_ < 0 || current_entry_ >= static_cast<int>(book->Titles().size())) return {};
  return book->Titles()[static_cast<size_t>(current_entry_)];
}

void TFrameDictView::SetBooks() {
  frame_->SetDefaults(settings_.DictView);
  record_history_ = true;
  back_.clear();
  forward_.clear();
  frame_->OnResourceRightClick = [this](const TResourceRightClick& click) {
    BuildContextMenu(click)->popup(click.global_pos);
  };
  frame_->OnEntryLink = [this](int entry) { ShowEntry(entry, 0); };
  FillTabs();
  filling_ = true;
  if (tabs_->count() > 0) tabs_->setCurrentIndex(0);
  filling_ = false;
  current_entry_ = -1;
  highlight_verse_ = 0;
  frame_->Clear();
  LoadCombo();
  UpdateActions();
}

void TFrameDictView::BooksChanged(const TQMDictionaryModule* previous) {
  if (previous == nullptr || tabs_->count() == 0) {
    SetBooks();
    return;
  }
  FillTabs();
  SelectTab(TabOf(previous));
  UpdateActions();
}

void TFrameDictView::FillTabs() {
  filling_ = true;
  FillModuleTabs(tabs_, registry_.Books);
  filling_ = false;
}

void TFrameDictView::LoadCombo() {
  filling_ = true;
  const TQMDictionaryModule* book = CurrentBook();
  titles_->SetSource(book == nullptr ? TTitleListModel::Source()
                                     : [book]() -> const std::vector<std::string>& { return book->Titles(); });
  combo_->setCurrentIndex(-1);
  filling_ = false;
}

void TFrameDictView::SelectTab(int tab) {
  filling_ = true;
  tabs_->setCurrentIndex(tab);
  filling_ = false;
}

void TFrameDictView::RecordHistory() {
  if (!record_history_) return;
  const TQMDictionaryModule* book = frame_->CurrentBook();  // the book of the entry on screen
  if (current_entry_ >= 0 && book != nullptr) {
    const THistoryItem item{book, static_cast<uint16_t>(current_entry_)};
    if (back_.empty() || !(back_.front() == item)) {
      back_.push_front(item);
      while (back_.size() > kBackListLimit) back_.pop_back();
    }
  }
  forward_.clear();
}

void TFrameDictView::ShowEntry(int entry, int verse) {
  if (entry == current_entry_ && verse == highlight_verse_ && verse != kForceRedraw) return;
  highlight_verse_ = verse;
  RecordHistory();
  const TQMDictionaryModule* book = CurrentBook();
  // The entry list follows the book even when it was changed elsewhere.
  size_t title_count = 0;
  if (book != nullptr) {
    try {
      title_count = book->Titles().size();
    } catch (const std::exception& e) {
      current_entry_ = -1;
      frame_->ShowFailure(e.what());
      UpdateActions();
      return;
    }
  }
  if (book != nullptr && combo_->count() != static_cast<int>(title_count)) LoadCombo();
  current_entry_ = book != nullptr && entry >= 0 && entry < combo_->count() ? entry : -1;
  if (current_entry_ < 0) {
    frame_->Clear();
    filling_ = true;
    combo_->setCurrentIndex(-1);
    filling_ = false;
    UpdateActions();
    return;
  }
  bool has_text = true;
  std::string text;
  try {
    has_text = !book->StoredBody(entry).empty();
    text = book->GetEntryText(entry);
  } catch (const std::exception& e) {
    text = std::string("[Non-fatal internal error: ") + e.what() + "]";
  }
  const TQMBibleModule* strongs_bible = registry_.StrongsBible;
  if (book == registry_.HebrewLexicon && strongs_bible != nullptr) {
    frame_->HeaderLink = StrongsSearchHeaderLink(true, entry + 1, strongs_bible->GetBibleAbbrev());
  } else if (book == registry_.GreekLexicon && strongs_bible != nullptr) {
    frame_->HeaderLink = StrongsSearchHeaderLink(false, entry + 1, strongs_bible->GetBibleAbbrev());
  } else if (book->IsReadOnly() || has_text) {
    frame_->HeaderLink.clear();
  } else {
    frame_->HeaderLink = EditEntryHeaderLink(entry);
  }
  frame_->ShowResource(text, book->Titles()[static_cast<size_t>(entry)], verse, book->Titles());
  filling_ = true;
  combo_->setCurrentIndex(entry);
  filling_ = false;
  frame_->SetCurrentModule(book);
  UpdateActions();
}

void TFrameDictView::ShowBook(const TQMDictionaryModule* book) {
  const int tab = TabOf(book);
  if (tab < 0 || tab == CurrentTab()) return;
  highlight_verse_ = 0;
  RecordHistory();
  current_entry_ = -1;
  SelectTab(tab);
  LoadCombo();
  frame_->Clear();
  frame_->SetCurrentModule(book);
  UpdateActions();
}

bool TFrameDictView::ShowBookByName(const std::string& name) {
  for (const auto& b : registry_.Books) {
    if (AnsiSameText(b->GetAbbreviation(), name) || AnsiSameText(b->GetTitle(), name)) {
      ShowBook(b.get());
      return true;
    }
  }
  return false;
}

void TFrameDictView::ShowBookEntry(const TQMDictionaryModule* book, int entry, int verse) {
  if (TabOf(book) < 0) return;
  if (links_.host != nullptr) links_.host->ShowPane(TPane::kBook);
  ShowBook(book);
  ShowEntry(entry, verse);
}

void TFrameDictView::OpenBookLink(int j, int verse) {
  if (j < 0 || j >= static_cast<int>(registry_.Books.size())) return;
  const TQMDictionaryModule* book = registry_.Books[static_cast<size_t>(j)].get();
  const TEntryIndex entries = book->GetVerseLinks(verse - 1);
  if (entries.size() == 1) {
    ShowBookEntry(book, entries.front(), verse);
  } else if (entries.size() >= 2) {
    std::vector<std::string> titles;
    for (uint16_t e : entries) {
      titles.push_back(e < book->Titles().size() ? book->Titles()[e] : std::string());
    }
    const int choice = Prompts().ChooseItem(this, "Open " + book->GetAbbreviation(), titles);
    if (choice >= 0 && static_cast<size_t>(choice) < entries.size()) {
      ShowBookEntry(book, entries[static_cast<size_t>(choice)], verse);
    }
  }
}

void TFrameDictView::OnTabChanged(int) {
  if (filling_) return;
  RecordHistory();
  const std::string remembered = DisplayToAnsi(combo_->currentText());
  frame_->Clear();
  LoadCombo();
  current_entry_ = -1;
  const TQMDictionaryModule* book = CurrentBook();
  frame_->SetCurrentModule(book);
  if (book == nullptr || combo_->count() == 0) {
    UpdateActions();
    return;
  }
  // The same title in any letter case, else the first entry.
  const int same = remembered.empty() ? -1 : book->IndexOfTitle(remembered);
  ShowEntry(same >= 0 ? same : 0, 0);
}

void TFrameDictView::ApplyDisplaySettings() {
  frame_->SetDefaults(settings_.DictView);
  if (current_entry_ < 0) return;
  const int entry = current_entry_;
  const bool recording = record_history_;
  record_history_ = false;
  current_entry_ = -1;  // redraw the same entry with the same highlight
  ShowEntry(entry, highlight_verse_);
  record_history_ = recording;
}

// ---- history

void TFrameDictView::ShowHistoryItem(const THistoryItem& item) {
  ShowBook(item.book);
  ShowEntry(item.entry, 0);
}

void TFrameDictView::GoBack(int i) {
  if (i < 0 || static_cast<size_t>(i) >= back_.size()) return;
  const THistoryItem target = back_[static_cast<size_t>(i)];
  const TQMDictionaryModule* shown = frame_->CurrentBook();
  if (current_entry_ >= 0 && shown != nullptr) forward_.push_front({shown, static_cast<uint16_t>(current_entry_)});
  for (int k = 0; k < i; ++k) forward_.push_front(back_[static_cast<size_t>(k)]);
  back_.erase(back_.begin(), back_.begin() + i + 1);
  record_history_ = false;
  ShowHistoryItem(target);
  record_history_ = true;
  UpdateActions();
}

void TFrameDictView::GoForward(int i) {
  if (i < 0 || static_cast<size_t>(i) >= forward_.size()) return;
  const THistoryItem target = forward_[static_cast<size_t>(i)];
  const TQMDictionaryModule* shown = frame_->CurrentBook();
  if (current_entry_ >= 0 && shown != nullptr) back_.push_front({shown, static_cast<uint16_t>(current_entry_)});
  for (int k = 0; k < i; ++k) back_.push_front(forward_[static_cast<size_t>(k)]);
  forward_.erase(forward_.begin(), forward_.begin() + i + 1);
  record_history_ = false;
  ShowHistoryItem(target);
  record_history_ = true;
  UpdateActions();
}

void TFrameDictView::FillHistoryMenu(QMenu* menu, bool back) {
  menu->clear();
  const auto& list = back ? back_ : forward_;
  for (size_t i = 0; i < list.size(); ++i) {
    const TQMDictionaryModule* book = list[i].book;
    const std::string title = list[i].entry < book->Titles().size() ? book->Titles()[list[i].entry] : std::string();
    QAction* a = menu->addAction(AnsiToDisplay(book->GetAbbreviation() + " - " + title));
    const int k = static_cast<int>(i);
    connect(a, &QAction::triggered, this, [this, k, back] { back ? GoBack(k) : GoForward(k); });
  }
}

// ---- commands

void TFrameDictView::UpdateActions() {
  const bool loaded = !registry_.Books.empty();
  const TQMDictionaryModule* book = CurrentBook();
  ActionBack->setEnabled(!back_.empty());
  ActionForward->setEnabled(!forward_.empty());
  const bool selected = frame_->View()->HasSelection();
  ActionCopySelected->setEnabled(selected);
  ActionSearchSelected->setEnabled(selected);
  PUTopicText->setEnabled(selected);
  ActionMax->setEnabled(loaded && links_.host != nullptr && links_.host->CanMaximizePane(TPane::kBook));
  const bool shown = loaded && current_entry_ >= 0;
  ActionTopicGuideDct->setEnabled(shown);
  if (shown) {
    const std::string title = CurrentTitle();
    ActionTopicGuideDct->setText(AnsiToDisplay("Topic Guide for \"" + title + "\""));
    SetHint(ActionTopicGuideDct, "Open Topic Guide for \"" + title + "\"");
  }
  ActionLoadVerseList->setEnabled(!frame_->GetReferencedVerses().empty());
  const bool editor_hidden = links_.editor != nullptr && !links_.editor->isVisible();
  const bool writable = book != nullptr && !book->IsReadOnly();
  ActionNewEntry->setEnabled(editor_hidden && writable);
  ActionEditEntry->setEnabled(editor_hidden && writable && current_entry_ >= 0);
  ActionDeleteEntry->setEnabled(editor_hidden && writable && current_entry_ >= 0);
  TBookmarkModel* bookmarks = links_.host != nullptr ? links_.host->Bookmarks() : nullptr;
  for (int k = 0; k < 10; ++k) {
    if (bookmarks != nullptr) ActionSetBookmark[k]->setText(AnsiToDisplay(bookmarks->ContextSetCaption(k)));
    ActionSetBookmark[k]->setEnabled(bookmarks != nullptr && combo_->currentIndex() >= 0);
  }
}

QMenu* TFrameDictView::BuildContextMenu(const TResourceRightClick& click) {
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
  m->addAction(ActionTopicGuideDct);
  m->addSeparator();
  QMenu* set = m->addMenu(QStringLiteral("Set Bookmark"));
  for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) set->addAction(ActionSetBookmark[k]);
  return m;
}

void TFrameDictView::SetBookmark(int slot) {
  const TQMDictionaryModule* book = CurrentBook();
  TBookmarkModel* bookmarks = links_.host != nullptr ? links_.host->Bookmarks() : nullptr;
  if (book == nullptr || bookmarks == nullptr || current_entry_ < 0) return;
  bookmarks->SetBookEntry(slot, book->GetAbbreviation(), CurrentTitle());
  UpdateActions();
}

void TFrameDictView::LoadVerseList() {
  if (links_.verse_list_pane == nullptr) return;
  TVerseList verses;
  for (int v : frame_->GetReferencedVerses()) verses.push_back(static_cast<uint16_t>(v));
  if (verses.empty()) return;
  links_.verse_list_pane->ShowVerseList(verses, {}, TFrameResourceView::kReferencesTitle, false);
}

void TFrameDictView::EditEntry() {
  TQMDictionaryModule* book = MutableCurrentBook();
  if (links_.editor == nullptr || book == nullptr || current_entry_ < 0) return;
  links_.editor->EditResource(book, current_entry_);
  UpdateActions();
}

void TFrameDictView::SetStatus(const std::string& text) {
  if (links_.status_text) links_.status_text(text);
}

void TFrameDictView::RedrawLinkedPanes() {
  if (settings_.VerseListView.LinkDictionaries && links_.verse_list_pane != nullptr) {
    links_.verse_list_pane->Refresh();
  }
  if (settings_.BibleView.LinkDictionaries && links_.bible_pane != nullptr) links_.bible_pane->ForcedRedraw();
}

void TFrameDictView::AddNewEntry() {
  TQMDictionaryModule* book = MutableCurrentBook();
  if (book == nullptr || book->IsReadOnly()) return;
  const std::string abbrev = book->GetAbbreviation();
  std::string answer;
  for (;;) {
    if (!Prompts().InputText(this, "Create New Entry: " + abbrev, "Enter the title of the new entry:", &answer)) {
      return;
    }
    const std::string title(Trim(answer));
    if (title.empty()) return;  // an entry needs a title to be found by
    if (book->IndexOfTitle(title) >= 0) {
      ShowError(this, abbrev + " already contains an entry by that title. Please enter a different title.");
      continue;
    }
    RecordHistory();
    SetStatus("Please wait...");
    try {
      book->AddEntry(title);
    } catch (const std::exception& e) {
      SetStatus("");
      ShowError(this, e.what());
      return;
    }
    LoadCombo();
    current_entry_ = -1;  // entry numbers have changed
    ShowEntry(book->IndexOfTitle(title), 0);
    SetStatus("");
    RedrawLinkedPanes();
    return;
  }
}

void TFrameDictView::DeleteCurrentEntry() {
  TQMDictionaryModule* book = MutableCurrentBook();
  if (book == nullptr || book->IsReadOnly() || current_entry_ < 0) return;
  const int entry = current_entry_;
  const std::string question = "Delete " + CurrentTitle() + " from " + book->GetTitle() + ":\n\nAre you sure?";
  if (Prompts().Ask(this, question, false, false) != TUserPrompts::TAnswer::kYes) return;
  SetStatus("Please wait...");
  try {
    book->DeleteEntry(entry);
  } catch (const std::exception& e) {
    SetStatus("");
    ShowError(this, e.what());
    return;
  }
  LoadCombo();
  current_entry_ = -1;
  const int count = combo_->count();
  if (count == 0) {
    frame_->Clear();
    UpdateActions();
  } else {
    ShowEntry(std::min(entry, count - 1), 0);
  }
  SetStatus("");
  RedrawLinkedPanes();
}

}  // namespace qm::gui
