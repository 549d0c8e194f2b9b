/*
 * Runs the book pane. Tabs pick a dictionary module from registry_.Books, the combo box lists that
 * module's entry titles, and the HTML frame shows one entry. Tab changes, list picks, links,
 * history jumps, Bible following and change notices all end in ShowEntry, or in ShowBook, which
 * selects a book without showing an entry. current_entry_ and highlight_verse_ hold the shared
 * state. Each move first records the entry leaving the screen into history_, unless recording has
 * been switched off for a redraw or a history jump. filling_ is held true while the pane sets the
 * combo itself, and OnTabChanged returns at once while it is set.
 */
#include "gui/panes/book_pane.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabBar>
#include <algorithm>

#include "core/render/text_ops.h"
#include "core/shell/bookmarks.h"
#include "core/shell/module_registry.h"
#include "core/util/ansi.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/resource_pane_parts.h"
#include "gui/panes/verse_copy.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/title_list_model.h"
#include "gui/widgets/user_prompts.h"

namespace qm::gui {

// Creates the pane's four own actions and lays them out together with the base's
// ActionFollowBible. The topic-guide handler does nothing while no entry is shown, so it never
// asks for a guide on an empty title.
TFrameDictView::TFrameDictView(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host, QWidget* parent)
    : TResourcePane(settings, registry, host, TPane::kBook, parent) {
  ActionTopicGuideDct = MakePaneAction(this, "Topic Guide for topic");
  ActionTopicGuideDct->setIconText(QStringLiteral("Topics"));
  ActionNewEntry = MakePaneAction(this, "Add New Entry...", "Add New Entry");
  ActionNewEntry->setIconText(QStringLiteral("New"));
  ActionEditEntry = MakePaneAction(this, "Edit Entry", "Edit This Entry");
  ActionEditEntry->setIconText(QStringLiteral("Edit"));
  ActionDeleteEntry = MakePaneAction(this, "Delete Entry", "Delete This Entry");
  ActionDeleteEntry->setIconText(QStringLiteral("Delete"));
  combo_->setToolTip(QStringLiteral("Current Entry"));
  FinishLayout({ActionTopicGuideDct, ActionEditEntry, ActionNewEntry, ActionDeleteEntry, ActionFollowBible},
               {ActionTopicGuideDct}, {}, ActionEditEntry);

  connect(ActionTopicGuideDct, &QAction::triggered, this, [this] {
    if (current_entry_ >= 0) host_.OpenTopicGuide(CurrentTitle());
  });
  connect(ActionNewEntry, &QAction::triggered, this, &TFrameDictView::AddNewEntry);
  connect(ActionEditEntry, &QAction::triggered, this, &TFrameDictView::EditEntry);
  connect(ActionDeleteEntry, &QAction::triggered, this, &TFrameDictView::DeleteCurrentEntry);
}

void TFrameDictView::ShowListItem(int index) { ShowEntry(index, 0); }

// The tab index counts only while it addresses an element of Books. With 3 books, index 3 (or -1
// from an empty tab bar) yields -1, so callers can index Books after a single sign check.
int TFrameDictView::CurrentTab() const {
  const int i = tabs_->currentIndex();
  return i >= 0 && i < static_cast<int>(registry_.Books.size()) ? i : -1;
}

// Both this and MutableCurrentBook return null whenever CurrentTab is -1.
const TQMDictionaryModule* TFrameDictView::CurrentBook() const { return MutableCurrentBook(); }

TQMDictionaryModule* TFrameDictView::MutableCurrentBook() const {
  const int i = CurrentTab();
  return i < 0 ? nullptr : registry_.Books[static_cast<size_t>(i)].get();
}

// Tab positions match positions in Books, so this is the book's tab. Callers read a negative
// result as "not one of the loaded books".
int TFrameDictView::TabOf(const TQMDictionaryModule* book) const { return IndexOfModule(registry_.Books, book); }

// The range check covers a title list that has shrunk since current_entry_ was set. Callers use
// the empty result as the title for topic guides and bookmarks.
std::string TFrameDictView::CurrentTitle() const {
  const TQMDictionaryModule* book = CurrentBook();
  if (book == nullptr || current_entry_ < 0 || current_entry_ >= static_cast<int>(book->Titles().size())) return {};
  return book->Titles()[static_cast<size_t>(current_entry_)];
}

// Full reset for a newly opened set of books. It clears the history with recording on and selects
// the first tab. It then sets current_entry_ and clears the frame after SelectTab, so the pane
// ends with no entry whatever SelectTab set off.
void TFrameDictView::SetBooks() {
  frame_->SetDefaults(settings_.DictView);
  history_.recording = true;
  history_.Clear();
  FillTabs(registry_.Books);
  if (tabs_->count() > 0) SelectTab(0);
  current_entry_ = -1;
  highlight_verse_ = 0;
  frame_->Clear();
  LoadCombo();
  UpdateActions();
}

void TFrameDictView::BooksChanged(const TQMDictionaryModule* previous) {
  // When RefillTabsKeeping reports false, the pane is set up from scratch as on first load.
  if (!RefillTabsKeeping(registry_.Books, previous)) SetBooks();
}

// With no current book an empty Source gives an empty list. Otherwise the combo is given a getter
// that captures the book pointer, not a copy of its titles.
void TFrameDictView::LoadCombo() {
  const TQMDictionaryModule* book = CurrentBook();
  LoadComboItems(book == nullptr ? TTitleListModel::Source()
                                 : [book]() -> const std::vector<std::string>& { return book->Titles(); });
}

// The entry is narrowed to the 16-bit field of THistoryItem.
std::optional<TFrameDictView::THistoryItem> TFrameDictView::ShownItem() const {
  const TQMDictionaryModule* book = frame_->CurrentBook();  // the book of the entry on screen
  if (current_entry_ < 0 || book == nullptr) return std::nullopt;
  return THistoryItem{book, static_cast<uint16_t>(current_entry_)};
}

// Called before each move, so the item that Back returns to is the one leaving the screen, not the
// one arriving.
void TFrameDictView::RecordHistory() { history_.RecordMove(ShownItem()); }

// Draws one entry of the current book and brings the combo, header link, frame module and actions
// into step. The same entry with the same verse returns early unless verse is kForceRedraw. For
// example, ShowEntry(5, 0) while entry 5 is shown with verse 0 does nothing, but ShowEntry(5,
// kForceRedraw) draws it again.
void TFrameDictView::ShowEntry(int entry, int verse) {
  if (entry == current_entry_ && verse == highlight_verse_ && verse != kForceRedraw) return;
  highlight_verse_ = verse;
  RecordHistory();
  const TQMDictionaryModule* book = CurrentBook();
  // The entry list follows the book even when it was changed elsewhere.
  size_t title_count = 0;
  // Reading Titles() can throw. The pane then shows the error with no current entry rather than
  // leaving an old entry on screen.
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
  // The combo is reloaded only on a size mismatch, such as 40 items against 41 titles, and before
  // the range check below relies on combo_->count().
  if (book != nullptr && combo_->count() != static_cast<int>(title_count)) LoadCombo();
  // A negative entry, an entry past the list, or no book at all each leave current_entry_ at -1.
  current_entry_ = book != nullptr && entry >= 0 && entry < combo_->count() ? entry : -1;
  if (current_entry_ < 0) {
    frame_->Clear();
    // filling_ marks this index change as one the pane makes itself, not the user.
    filling_ = true;
    combo_->setCurrentIndex(-1);
    filling_ = false;
    UpdateActions();
    return;
  }
  bool has_text = true;
  std::string text;
  try {
    // has_text is true when the stored body is not empty. An empty body on a writable book earns
    // the edit link below. If reading throws, the error text is shown in place of the entry and
    // has_text stays true, so no edit link is offered.
    has_text = !book->StoredBody(entry).empty();
    text = book->GetEntryText(entry);
  } catch (const std::exception& e) {
    text = std::string("[Non-fatal internal error: ") + e.what() + "]";
  }
  const TQMBibleModule* strongs_bible = registry_.StrongsBible;
  // A lexicon paired with a Strong's Bible gets a header link that searches that Bible for the
  // Strong's number, which is entry + 1: entry 0 searches number 1.
  if (book == registry_.HebrewLexicon && strongs_bible != nullptr) {
    frame_->HeaderLink = StrongsSearchHeaderLink(true, entry + 1, strongs_bible->GetBibleAbbrev());
  } else if (book == registry_.GreekLexicon && strongs_bible != nullptr) {
    frame_->HeaderLink = StrongsSearchHeaderLink(false, entry + 1, strongs_bible->GetBibleAbbrev());
  } else if (book->IsReadOnly() || has_text) {
    frame_->HeaderLink.clear();
  } else {
    frame_->HeaderLink = EditEntryHeaderLink(entry);
  }
  // Safe to index here because entry was checked against the combo count, which was just brought
  // into line with Titles().
  frame_->ShowResource(text, book->Titles()[static_cast<size_t>(entry)], verse, book->Titles());
  filling_ = true;
  combo_->setCurrentIndex(entry);
  filling_ = false;
  // The frame remembers which book it shows, and ShownItem reads that back for history.
  frame_->SetCurrentModule(book);
  UpdateActions();
}

// Records the entry leaving the screen, then switches books and leaves the new one with no entry:
// the combo lists its titles and the frame is blank. A book not in Books, or one already current,
// is ignored. This lets ShowBookEntry call it before every ShowEntry.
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

// A match that is already current still returns true; ShowBook then changes nothing.
bool TFrameDictView::ShowBookByName(const std::string& name) {
  for (const auto& b : registry_.Books) {
    if (AnsiSameText(b->GetAbbreviation(), name) || AnsiSameText(b->GetTitle(), name)) {
      ShowBook(b.get());
      return true;
    }
  }
  return false;
}

// A book not in Books is rejected before the pane is raised, so neither the pane nor the book
// changes.
void TFrameDictView::ShowBookEntry(const TQMDictionaryModule* book, int entry, int verse) {
  if (TabOf(book) < 0) return;
  host_.ShowPane(TPane::kBook);
  ShowBook(book);
  if (entry >= 0) ShowEntry(entry, verse);
}

// Verse links are looked up by zero-based index, hence verse - 1. One linked entry opens directly,
// and two or more bring up a prompt listing their titles. An entry number past the title list
// shows as an empty line, and no links does nothing. A negative choice (cancel) or one out of
// range opens nothing.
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

// The book's title is read from the combo text before LoadCombo replaces the items. The new book
// then shows the entry with that title if it has one, else its first entry. For example, "Abraham"
// in one dictionary moves to "abraham" in another.
void TFrameDictView::OnTabChanged(int) {
  if (filling_) return;
  RecordHistory();
  const std::string remembered = DisplayToAnsi(combo_->currentText());
  frame_->Clear();
  LoadCombo();
  // Cleared so that ShowEntry's early return cannot match an entry number left over from the
  // previous book.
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

// Clearing current_entry_ defeats ShowEntry's same-entry check, so the entry is redrawn with the
// new defaults. The recording flag is put back to its earlier value rather than forced on.
void TFrameDictView::ApplyDisplaySettings() {
  frame_->SetDefaults(settings_.DictView);
  if (current_entry_ < 0) return;
  const int entry = current_entry_;
  const bool recording = history_.recording;
  history_.recording = false;
  current_entry_ = -1;  // redraw the same entry with the same highlight
  ShowEntry(entry, highlight_verse_);
  history_.recording = recording;
}

// ---- history

void TFrameDictView::ShowHistoryItem(const THistoryItem& item) {
  // ShowBook does nothing when the item's book is already current; ShowEntry then moves within it.
  ShowBook(item.book);
  ShowEntry(item.entry, 0);
}

// i is a position in the back list, numbered as FillHistoryMenu numbers its actions. The entry now
// on screen goes to TPaneHistory with it. Recording is off while the target is shown, so the jump
// itself adds no history.
void TFrameDictView::GoBack(int i) {
  if (i < 0 || static_cast<size_t>(i) >= history_.back().size()) return;
  const THistoryItem target = history_.GoBack(static_cast<size_t>(i), ShownItem());
  history_.recording = false;
  ShowHistoryItem(target);
  history_.recording = true;
  UpdateActions();
}

// Same as GoBack, over the forward list.
void TFrameDictView::GoForward(int i) {
  if (i < 0 || static_cast<size_t>(i) >= history_.forward().size()) return;
  const THistoryItem target = history_.GoForward(static_cast<size_t>(i), ShownItem());
  history_.recording = false;
  ShowHistoryItem(target);
  history_.recording = true;
  UpdateActions();
}

// Adds one action per history item, labelled with the book abbreviation and entry title. An entry
// number past the book's current titles, possible after renumbering, gets an empty title. Each
// action captures its list position and direction.
void TFrameDictView::FillHistoryMenu(QMenu* menu, bool back) {
  menu->clear();
  const auto& list = back ? history_.back() : history_.forward();
  for (size_t i = 0; i < list.size(); ++i) {
    const TQMDictionaryModule* book = list[i].book;
    const std::string title = list[i].entry < book->Titles().size() ? book->Titles()[list[i].entry] : std::string();
    QAction* a = menu->addAction(AnsiToDisplay(book->GetAbbreviation() + " - " + title));
    const int k = static_cast<int>(i);
    connect(a, &QAction::triggered, this, [this, k, back] { back ? GoBack(k) : GoForward(k); });
  }
}

// ---- commands

void TFrameDictView::UpdateKindActions() {
  // Edit and delete need a writable book, an editor the host can open, and a shown entry; New
  // needs no shown entry. The topic-guide label is rewritten only while an entry is shown;
  // otherwise it keeps its last text.
  const bool loaded = !registry_.Books.empty();
  const TQMDictionaryModule* book = CurrentBook();
  ActionBack->setEnabled(!history_.back().empty());
  ActionForward->setEnabled(!history_.forward().empty());
  const bool shown = loaded && current_entry_ >= 0;
  ActionTopicGuideDct->setEnabled(shown);
  if (shown) {
    const std::string title = CurrentTitle();
    ActionTopicGuideDct->setText(AnsiToDisplay("Topic Guide for \"" + title + "\""));
    SetHint(ActionTopicGuideDct, "Open Topic Guide for \"" + title + "\"");
  }
  const bool editor_hidden = host_.CanOpenEditor();
  const bool writable = book != nullptr && !book->IsReadOnly();
  ActionNewEntry->setEnabled(editor_hidden && writable);
  ActionEditEntry->setEnabled(editor_hidden && writable && current_entry_ >= 0);
  ActionDeleteEntry->setEnabled(editor_hidden && writable && current_entry_ >= 0);
  ActionFollowBible->setVisible(book != nullptr && book->LinksPresent());
}

// The bookmark stores the book's abbreviation and the entry's title, not its number.
void TFrameDictView::SetBookmark(int slot) {
  const TQMDictionaryModule* book = CurrentBook();
  TBookmarkModel* bookmarks = Bookmarks();
  if (book == nullptr || bookmarks == nullptr || current_entry_ < 0) return;
  bookmarks->SetBookEntry(slot, book->GetAbbreviation(), CurrentTitle());
  UpdateActions();
}

// places must not be null. has_entry implies has_book. focus is written only when the view has
// focus, which leaves any value set elsewhere in place.
void TFrameDictView::AddBookmarkPlace(TBookmarkPlaces* places) const {
  const TQMDictionaryModule* book = CurrentBook();
  places->has_book = book != nullptr;
  places->has_entry = places->has_book && current_entry_ >= 0;
  if (places->has_entry) {
    places->book_abbrev = book->GetAbbreviation();
    places->entry_title = CurrentTitle();
  }
  if (frame_->View()->hasFocus()) places->focus = TBookmarkPlaces::kBookFocus;
}

// UpdateActions follows because the edit commands depend on host_.CanOpenEditor().
void TFrameDictView::EditEntry() {
  TQMDictionaryModule* book = MutableCurrentBook();
  if (book == nullptr || current_entry_ < 0) return;
  host_.EditResource(book, current_entry_);
  UpdateActions();
}

// position is the entry number at the time of the change; for a deletion that is the number the
// entry had.
void TFrameDictView::AnnounceEntryChange(TModuleChange::TWhat what, int entry) {
  TModuleChange change;
  change.what = what;
  change.book = CurrentBook();
  change.position = entry;
  registry_.Notices.AnnounceModuleChanged(change);
}

// Asks again only when the title already exists. Cancel, an empty title or a failed add each end
// the command.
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
    // History is recorded before the book changes, while entry numbers still name the entries they
    // named.
    RecordHistory();
    host_.SetStatusText("Please wait...");
    try {
      book->AddEntry(title);
    } catch (const std::exception& e) {
      host_.SetStatusText("");
      ShowError(this, e.what());
      return;
    }
    LoadCombo();
    current_entry_ = -1;  // entry numbers have changed
    // The new entry is found by title because adding can move numbers. The current_entry_ that
    // ShowEntry leaves is the position announced.
    ShowEntry(book->IndexOfTitle(title), 0);
    host_.SetStatusText("");
    AnnounceEntryChange(TModuleChange::TWhat::kEntryAdded, current_entry_);
    return;
  }
}

// After the delete the same position is shown, which now holds the next entry, or the last one if
// the last was deleted. Deleting entry 9 of 10 leaves 9 titles and shows min(9, 8) = 8. The
// announcement carries the deleted number.
void TFrameDictView::DeleteCurrentEntry() {
  TQMDictionaryModule* book = MutableCurrentBook();
  if (book == nullptr || book->IsReadOnly() || current_entry_ < 0) return;
  const int entry = current_entry_;
  const std::string question = "Delete " + CurrentTitle() + " from " + book->GetTitle() + ":\n\nAre you sure?";
  if (Prompts().Ask(this, question, false, false) != TUserPrompts::TAnswer::kYes) return;
  host_.SetStatusText("Please wait...");
  try {
    book->DeleteEntry(entry);
  } catch (const std::exception& e) {
    host_.SetStatusText("");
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
  host_.SetStatusText("");
  AnnounceEntryChange(TModuleChange::TWhat::kEntryDeleted, entry);
}

// ---- change notices

void TFrameDictView::ModuleChanged(const TModuleChange& change) {
  // Notices without a book are ignored. For an added module the current tab's book is passed on so
  // it stays current. For a saved entry the book is made current, and the CurrentBook check skips
  // the redraw when ShowBook could not select that book.
  if (change.book == nullptr) return;
  if (change.what == TModuleChange::TWhat::kModuleAdded) {
    BooksChanged(ModuleOfTab<TQMDictionaryModule>(tabs_, tabs_->currentIndex()));
  } else if (change.what == TModuleChange::TWhat::kEntrySaved) {
    ShowBook(change.book);
    if (CurrentBook() == change.book) ShowEntry(change.position, kForceRedraw);
  }
}

// verse is one-based and is looked up at verse - 1. The first linked entry is shown with verse as
// its highlight.
void TFrameDictView::FollowVerse(int verse) {
  const TQMDictionaryModule* book = CurrentBook();
  if (book == nullptr || !book->LinksPresent()) return;
  const TEntryIndex entries = book->GetVerseLinks(verse - 1);
  if (entries.empty()) return;
  // The entry stays when it is one of those linked to the verse.
  if (std::find(entries.begin(), entries.end(), current_entry_) != entries.end()) return;
  ShowEntry(entries.front(), verse);
}

}  // namespace qm::gui
