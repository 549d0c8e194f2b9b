/*
 * Builds and drives the Bible pane. The constructor creates the tab bar, tool bar, text frame and
 * actions and wires them to slots; SetUp must run once the registry's modules are open, to fill
 * tabs and books and reset the history. The combo boxes, chapter, book and verse steps, history
 * moves, the proverb and redraws all end in ShowVerse, which records history, syncs the combos,
 * renders or scrolls the frame and announces the verse. The filling_ flag marks combo and tab
 * changes made by code, so their slots do not navigate again. The toggles edit the shared Bible
 * view settings record and force a redraw.
 */
#include "gui/html/screen_theme.h"
#include "gui/panes/bible_pane.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/shell/bookmarks.h"
#include "core/shell/devotions.h"
#include "core/shell/module_registry.h"
#include "core/util/ansi.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/context_menu.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/pane_parts.h"
#include "gui/panes/verse_copy.h"
#include "gui/widgets/ordered_check_list.h"

namespace qm::gui {

namespace {

// Window context lets the shortcut fire wherever the focus is in the window, but only for actions
// added to a widget, as the constructor does for the navigation keys.
QAction* MakeAction(QObject* parent, const char* caption, const QKeySequence& shortcut = {}) {
  auto* a = new QAction(QString::fromUtf8(caption), parent);
  if (!shortcut.isEmpty()) {
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  return a;
}

}  // namespace

// Only widgets and connections are made here; tabs, books and history stay empty until SetUp runs.
TFrameBibleView::TFrameBibleView(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host,
                                 const TClock& clock, QWidget* parent)
    : QWidget(parent), settings_(settings), registry_(registry), host_(host), clock_(clock) {
  setObjectName(QStringLiteral("PanelBibleView"));
  tabs_ = MakePaneTabs(this);
  tool_bar_ = MakePaneToolBar(this);
  frame_ = new TFrameTextView(settings, this);

  ActionBack = MakeAction(this, "Back");
  ActionBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  ActionForward = MakeAction(this, "Forward");
  ActionForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  ActionNextChapter = MakeAction(this, "Next Chapter", QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  ActionPrevChapter = MakeAction(this, "Previous Chapter", QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  ActionNextBook = MakeAction(this, "Next Book", QKeySequence(Qt::CTRL | Qt::Key_End));
  ActionPrevBook = MakeAction(this, "Previous Book", QKeySequence(Qt::CTRL | Qt::Key_Home));
  ActionNextVerse = MakeAction(this, "Scroll Down One Verse", QKeySequence(Qt::CTRL | Qt::Key_Down));
  ActionPrevVerse = MakeAction(this, "Scroll Up One Verse", QKeySequence(Qt::CTRL | Qt::Key_Up));
  ActionToggleFootnotes = MakeAction(this, "Show Footnotes");
  ActionToggleCommentaryLinks = MakeAction(this, "Show Commentary Links");
  ActionToggleDictionaryLinks = MakeAction(this, "Show Book Reference Links");
  ActionToggleEditLinks = MakeAction(this, "Show Edit Commentary Links");
  ActionToggleParaMode = MakeAction(this, "Paragraph Reading Mode");
  // These five are checkable so the tool bar shows their state; UpdateActions sets the checks from
  // the settings record.
  for (QAction* a : {ActionToggleFootnotes, ActionToggleCommentaryLinks, ActionToggleDictionaryLinks,
                     ActionToggleEditLinks, ActionToggleParaMode}) {
    a->setCheckable(true);
  }
  ActionToggleFootnotes->setIconText(QStringLiteral("Notes"));
  ActionToggleCommentaryLinks->setIconText(QStringLiteral("Comm."));
  ActionToggleDictionaryLinks->setIconText(QStringLiteral("Books"));
  ActionToggleEditLinks->setIconText(QStringLiteral("Edit"));
  ActionToggleParaMode->setIconText(QString::fromUtf8("\xC2\xB6"));
  ActionCopySelection = MakeAction(this, "Copy Selected Text");
  ActionCopyAllVerses = MakeAction(this, "Copy All Verses", QKeySequence(Qt::Key_F8));
  ActionSearchSelected = MakeAction(this, "Search Bible for Selected Text");
  ActionMax = MakeAction(this, "Maximize Bible View");
  ActionMax->setIcon(ThemedStandardIcon(QStyle::SP_TitleBarMaxButton));
  ActionProverb = MakeAction(this, "Today's Proverb");
  // Navigation keys work wherever the focus is in the main window.
  addActions({ActionNextChapter, ActionPrevChapter, ActionNextBook, ActionPrevBook, ActionNextVerse,
              ActionPrevVerse, ActionCopyAllVerses});

  // In MenuButtonPopup mode a click on the button triggers its action (one place, k = 0) and the
  // arrow opens the list.
  back_menu_ = new QMenu(this);
  forward_menu_ = new QMenu(this);
  back_button_ = new QToolButton(this);
  back_button_->setDefaultAction(ActionBack);
  back_button_->setMenu(back_menu_);
  back_button_->setPopupMode(QToolButton::MenuButtonPopup);
  forward_button_ = new QToolButton(this);
  forward_button_->setDefaultAction(ActionForward);
  forward_button_->setMenu(forward_menu_);
  forward_button_->setPopupMode(QToolButton::MenuButtonPopup);
  book_combo_ = new QComboBox(this);
  book_combo_->setToolTip(QStringLiteral("Current Book"));
  book_combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  chapter_combo_ = new QComboBox(this);
  chapter_combo_->setToolTip(QStringLiteral("Current Chapter"));
  chapter_combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  tool_bar_->addWidget(back_button_);
  tool_bar_->addWidget(forward_button_);
  tool_bar_->addSeparator();
  tool_bar_->addWidget(book_combo_);
  tool_bar_->addWidget(chapter_combo_);
  tool_bar_->addSeparator();
  tool_bar_->addAction(ActionToggleFootnotes);
  tool_bar_->addAction(ActionToggleCommentaryLinks);
  tool_bar_->addAction(ActionToggleDictionaryLinks);
  tool_bar_->addAction(ActionToggleEditLinks);
  tool_bar_->addAction(ActionToggleParaMode);
  // The maximize action is handed to the pane layout here rather than added to the tool bar.
  StackPaneParts(this, tabs_, tool_bar_, frame_, ActionMax);

  // The tab and combo slots return at once while filling_ is set.
  connect(tabs_, &QTabBar::currentChanged, this, &TFrameBibleView::OnTabChanged);
  connect(book_combo_, &QComboBox::currentIndexChanged, this, &TFrameBibleView::OnBookChanged);
  connect(chapter_combo_, &QComboBox::currentIndexChanged, this, &TFrameBibleView::OnChapterChanged);
  connect(ActionBack, &QAction::triggered, this, [this] { GoBack(0); });
  connect(ActionForward, &QAction::triggered, this, [this] { GoForward(0); });
  // The history lists are rebuilt every time they are about to show, so they match the current
  // history and Bible.
  connect(back_menu_, &QMenu::aboutToShow, this, [this] { FillHistoryMenu(back_menu_, true); });
  connect(forward_menu_, &QMenu::aboutToShow, this, [this] { FillHistoryMenu(forward_menu_, false); });
  connect(ActionNextChapter, &QAction::triggered, this, &TFrameBibleView::NextChapter);
  connect(ActionPrevChapter, &QAction::triggered, this, &TFrameBibleView::PrevChapter);
  connect(ActionNextBook, &QAction::triggered, this, [this] { NextBook(1); });
  connect(ActionPrevBook, &QAction::triggered, this, [this] { NextBook(-1); });
  connect(ActionNextVerse, &QAction::triggered, this, &TFrameBibleView::NextVerse);
  connect(ActionPrevVerse, &QAction::triggered, this, &TFrameBibleView::PrevVerse);
  connect(ActionToggleFootnotes, &QAction::triggered, this,
          [this] { ToggleSetting(&TPropertiesBibleView::ShowFootnotes); });
  connect(ActionToggleCommentaryLinks, &QAction::triggered, this,
          [this] { ToggleSetting(&TPropertiesBibleView::LinkCommentaries); });
  connect(ActionToggleDictionaryLinks, &QAction::triggered, this,
          [this] { ToggleSetting(&TPropertiesBibleView::LinkDictionaries); });
  connect(ActionToggleEditLinks, &QAction::triggered, this,
          [this] { ToggleSetting(&TPropertiesBibleView::ShowEditLinks); });
  connect(ActionToggleParaMode, &QAction::triggered, this, &TFrameBibleView::ToggleParaMode);
  connect(ActionCopySelection, &QAction::triggered, this, &TFrameBibleView::CopySelection);
  connect(ActionCopyAllVerses, &QAction::triggered, this, &TFrameBibleView::CopyAllVerses);
  connect(ActionSearchSelected, &QAction::triggered, this, &TFrameBibleView::SearchSelected);
  // The host decides what maximizing the Bible pane means; UpdateActions enables this only when
  // the host allows it.
  connect(ActionMax, &QAction::triggered, this, [this] { host_.MaximizePane(TPane::kBible); });
  // Does nothing while no Bible is open.
  connect(ActionProverb, &QAction::triggered, this, [this] {
    if (const TQMBibleModule* b = CurrentBible()) ShowVerse(ProverbOfTheDay(*b, clock_));
  });
  // Selection changes re-enable Copy Selected Text and Search Bible for Selected Text.
  connect(frame_->View(), &THtmlView::selectionChanged, this, &TFrameBibleView::UpdateActions);
  // Paired with the Unsubscribe in the destructor, so notices stop once the pane is gone.
  registry_.Notices.Subscribe(this);
}

TFrameBibleView::~TFrameBibleView() { registry_.Notices.Unsubscribe(this); }

// Redraws only when BibleTextShows says the change touches what the pane shows with the current
// settings.
void TFrameBibleView::ModuleChanged(const TModuleChange& change) {
  if (BibleTextShows(settings_.BibleView, change)) ForcedRedraw();
}

void TFrameBibleView::DisplaySettingsChanged(const TDisplayChange& change) {
  if (change.bible) ForcedRedraw();
}

// The tab index is the position in the registry's Bibles list, since SetUp makes one tab per Bible
// in that order; -1 with no tabs, or any index past the list, gives null.
const TQMBibleModule* TFrameBibleView::CurrentBible() const {
  const int i = tabs_->currentIndex();
  if (i < 0 || i >= static_cast<int>(registry_.Bibles.size())) return nullptr;
  return registry_.Bibles[static_cast<size_t>(i)].get();
}

void TFrameBibleView::SetUp() {
  // filling_ makes OnTabChanged ignore the tab bar's signals while tabs are replaced; FillBooks is
  // then called once directly.
  filling_ = true;
  std::vector<TPaneTab> tabs;
  tabs.reserve(registry_.Bibles.size());
  for (const auto& b : registry_.Bibles) tabs.push_back({AnsiToDisplay(b->GetBibleAbbrev()), AnsiToDisplay(b->GetBibleTitle()), {}});
  tabs_->ReplaceTabs(tabs);
  tabs_->setCurrentIndex(0);
  filling_ = false;
  FillBooks();
  // A fresh history after the module set-up: places of an earlier Bible set are dropped.
  history_.recording = true;
  history_.Clear();
  frame_->GreekLexicon = registry_.GreekLexicon;
  frame_->HebrewLexicon = registry_.HebrewLexicon;
  frame_->LookupBook = registry_.PopupBook;
  frame_->OnVerseRightClick = [this](const TVerseRightClick& c) { ShowContextMenu(c); };
  // Seeded from the record so that turning paragraph mode off before ever turning it on restores
  // the flags as they are now, not all false.
  saved_link_commentaries_ = settings_.BibleView.LinkCommentaries;
  saved_link_dictionaries_ = settings_.BibleView.LinkDictionaries;
  saved_show_footnotes_ = settings_.BibleView.ShowFootnotes;
  saved_show_edit_links_ = settings_.BibleView.ShowEditLinks;
  UpdateActions();
}

// Book item k-1 holds book k, so the combo index is the book number minus 1, which ShowVerse and
// OnBookChanged rely on.
void TFrameBibleView::FillBooks() {
  const TQMBibleModule* b = CurrentBible();
  filling_ = true;
  // The old position is kept across a Bible change when the new Bible has that many books;
  // otherwise the combo stays where the refill left it.
  const int keep = book_combo_->currentIndex();
  book_combo_->clear();
  if (b != nullptr) {
    for (int k = 1; k <= b->BookCount(); ++k) book_combo_->addItem(AnsiToDisplay(b->GetShortBookTitle(k)));
  }
  if (keep >= 0 && keep < book_combo_->count()) book_combo_->setCurrentIndex(keep);
  filling_ = false;
}

// Chapter item c-1 holds chapter c; ShowVerse and OnChapterChanged compute indexes this way.
void TFrameBibleView::FillChapters(int book) {
  const TQMBibleModule* b = CurrentBible();
  filling_ = true;
  chapter_combo_->clear();
  if (b != nullptr) {
    const int n = b->GetChapterCount(book);
    for (int c = 1; c <= n; ++c) chapter_combo_->addItem(QString::number(c));
  }
  filling_ = false;
}

// Prefers the verse at the top of the frame, the place the reader scrolled to; when the frame
// reports none (0 or below) it falls back to the current verse.
int TFrameBibleView::TopVerse() const {
  const int top = frame_->TopVisibleVerse();
  return top > 0 ? top : current_verse_;
}

std::string TFrameBibleView::Reference(int verse, bool long_title) const {
  const TQMBibleModule* b = CurrentBible();
  if (b == nullptr) return {};
  return VerseCaption(*b, verse, long_title);
}

void TFrameBibleView::ShowVerse(int v) {
  const TQMBibleModule* bible = CurrentBible();
  // A missing Bible or an index below 1 or past the Bible's verse count is ignored before anything
  // changes.
  if (bible == nullptr || v < 1 || v > bible->VerseCount()) return;
  host_.ShowPane(TPane::kBible);
  const int top = TopVerse();
  // The top verse is passed as the place left only when a verse was already shown and the frame
  // has a top; otherwise nullopt.
  history_.RecordMove(current_verse_ > 0 && top > 0 ? std::optional<uint16_t>(top) : std::nullopt);
  int old_book = 0, old_chapter = 0, old_verse = 0;
  // The old reference stays 0,0,0 when nothing is shown or after ForcedRedraw or OnTabChanged
  // reset current_verse_, so the chapter test below fails and the chapter is rendered anew.
  if (current_verse_ > 0) bible->GetVerseRef(current_verse_, old_book, old_chapter, old_verse);
  int book = 0, chapter = 0, verse = 0;
  bible->GetVerseRef(v, book, chapter, verse);
  // Setting the combos under filling_ keeps OnBookChanged and OnChapterChanged from calling
  // ShowVerse again; FillChapters refills the chapter list for the new book.
  if (book != old_book) {
    filling_ = true;
    book_combo_->setCurrentIndex(book - 1);
    filling_ = false;
    FillChapters(book);
  }
  // Checked even within the same book, and after a refill, which leaves the combo on its first
  // item.
  if (chapter_combo_->currentIndex() != chapter - 1) {
    filling_ = true;
    chapter_combo_->setCurrentIndex(chapter - 1);
    filling_ = false;
  }
  // Set before rendering so TopVerse and the next call see the new place.
  current_verse_ = v;
  // Same book and chapter: the text is already there, so only scroll. Example: from 3:5 to 3:16 of
  // one book scrolls; to 4:1 rebuilds the chapter.
  if (book == old_book && chapter == old_chapter) {
    frame_->ScrollToVerseAnchor(v);
  } else {
    chapter_verses_.clear();
    const int first = bible->GetVerseIndex(book, chapter, 1);
    // The loop takes every index from first to last and stays empty when first is not positive or
    // last is below first; the list drives Next and Previous Chapter and Copy All Verses.
    const int last = bible->GetVerseIndex(book, chapter, 255);
    for (int i = first; i <= last && i > 0; ++i) chapter_verses_.push_back(static_cast<uint16_t>(i));
    TRenderRequest request = PaneRenderRequest(registry_, settings_.BibleView, ShownVersions());
    request.Verses = chapter_verses_;
    request.ShowNextChapterLink = true;
    // Verse 1 shows from the top of the chapter, so 0 is passed; any other verse is passed and
    // scrolled to.
    frame_->Render(std::move(request), verse != 1 ? v : 0);
    if (verse != 1) frame_->ScrollToVerseAnchor(v);
  }
  // The quick-jump text names the book with the reference Bible's long title but takes chapter and
  // verse from the current Bible; snprintf cuts it to fit the buffer.
  if (const TQMBibleModule* ref = registry_.ReferenceBible) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s %d:%d", ref->GetLongBookTitle(book).c_str(), chapter, verse);
    host_.SetQuickJumpText(buf);
  }
  UpdateActions();
  // A redraw shows the same verse again: only a move is news to the others.
  if (v != announced_verse_) {
    announced_verse_ = v;
    registry_.Notices.AnnounceCurrentVerseChanged(v);
  }
}

// Resetting current_verse_ to -1 makes ShowVerse treat the chapter as new, so it renders again
// with the settings as they are now instead of only scrolling; because -1 is not above 0, nullopt
// goes to the history. A redraw of the same verse announces nothing.
void TFrameBibleView::ForcedRedraw() {
  const int top = TopVerse();
  current_verse_ = -1;
  ShowVerse(top);
}

// Ignored while SetUp replaces the tabs; otherwise the books are refilled for the new Bible.
void TFrameBibleView::OnTabChanged(int) {
  if (filling_) return;
  FillBooks();
  // Only when a verse was shown: setting current_verse_ to 0 re-renders the same top verse in the
  // new Bible and gives the history nullopt.
  if (current_verse_ != 0) {
    const int top = TopVerse();
    current_verse_ = 0;
    ShowVerse(top);
  }
  UpdateActions();
}

// A tab change runs OnTabChanged through currentChanged; an unknown Bible or the one already
// selected changes nothing.
void TFrameBibleView::SelectBible(const TQMBibleModule* bible) {
  for (size_t i = 0; i < registry_.Bibles.size(); ++i) {
    if (registry_.Bibles[i].get() == bible) {
      if (tabs_->currentIndex() != static_cast<int>(i)) tabs_->setCurrentIndex(static_cast<int>(i));
      return;
    }
  }
}

const TQMBibleModule* TFrameBibleView::CompareBible() const {
  const std::vector<const TQMBibleModule*> versions = CompareVersions();
  return versions.empty() ? nullptr : versions.front();
}

// Maps the abbreviations remembered for the current Bible to loaded Bibles in their saved order,
// matched with AnsiSameText. Abbreviations with no loaded Bible, the current Bible itself and
// repeats are dropped. Example: saved A, B, a with B not loaded gives only the Bible A.
std::vector<const TQMBibleModule*> TFrameBibleView::CompareVersions() const {
  std::vector<const TQMBibleModule*> versions;
  const TQMBibleModule* current = CurrentBible();
  if (current == nullptr) return versions;
  for (const std::string& abbrev : ParallelVersionsFor(settings_, current->GetBibleAbbrev())) {
    for (const auto& b : registry_.Bibles) {
      // The loop stops at the first loaded Bible whose abbreviation matches, so a repeat adds
      // nothing.
      if (b.get() == current || !AnsiSameText(b->GetBibleAbbrev(), abbrev)) continue;
      if (std::find(versions.begin(), versions.end(), b.get()) == versions.end()) versions.push_back(b.get());
      break;
    }
  }
  return versions;
}

// The current Bible comes first; in paragraph mode it is shown alone whatever versions are
// remembered.
std::vector<const TQMBibleModule*> TFrameBibleView::ShownVersions() const {
  std::vector<const TQMBibleModule*> shown;
  const TQMBibleModule* current = CurrentBible();
  if (current == nullptr) return shown;
  shown.push_back(current);
  if (settings_.BibleView.ParaMode) return shown;
  for (const TQMBibleModule* b : CompareVersions()) shown.push_back(b);
  return shown;
}

// Only the abbreviations are stored, per current Bible; nulls and the current Bible are left out
// here, repeats on reading by CompareVersions.
void TFrameBibleView::SetCompareVersions(const std::vector<const TQMBibleModule*>& versions) {
  const TQMBibleModule* current = CurrentBible();
  if (current == nullptr) return;
  std::vector<std::string> abbrevs;
  for (const TQMBibleModule* b : versions) {
    if (b != nullptr && b != current) abbrevs.push_back(b->GetBibleAbbrev());
  }
  // An unchanged list returns early, so no redraw and no settings write.
  if (abbrevs == ParallelVersionsFor(settings_, current->GetBibleAbbrev())) return;
  SetParallelVersionsFor(settings_, current->GetBibleAbbrev(), abbrevs);
  ForcedRedraw();
  UpdateActions();
}

// A toggle over the compared list. Example: compared B, choosing C gives B, C; choosing B gives
// none. The current Bible is never in the list, so it is added and then dropped by
// SetCompareVersions, which changes nothing.
void TFrameBibleView::SetCompareVersion(int position) {
  std::vector<const TQMBibleModule*> versions = CompareVersions();
  if (position < 0 || position >= static_cast<int>(registry_.Bibles.size())) {
    versions.clear();
  } else {
    const TQMBibleModule* chosen = registry_.Bibles[static_cast<size_t>(position)].get();
    const auto it = std::find(versions.begin(), versions.end(), chosen);
    if (it != versions.end()) versions.erase(it);
    else versions.push_back(chosen);
  }
  SetCompareVersions(versions);
}

// Built anew each time it is filled; the items capture positions in Bibles, which
// SetCompareVersion range-checks when triggered.
void TFrameBibleView::FillCompareMenu(QMenu* menu) {
  menu->clear();
  const TQMBibleModule* current = CurrentBible();
  const bool enabled = registry_.Bibles.size() >= 2 && !settings_.BibleView.ParaMode && current != nullptr;
  menu->setEnabled(enabled);
  if (!enabled) return;
  const std::vector<const TQMBibleModule*> shown = CompareVersions();
  QAction* none = menu->addAction(QStringLiteral("None"));
  connect(none, &QAction::triggered, this, [this] { SetCompareVersion(-1); });
  for (size_t i = 0; i < registry_.Bibles.size(); ++i) {
    const TQMBibleModule* b = registry_.Bibles[i].get();
    QAction* a = menu->addAction(AnsiToDisplay(b->GetBibleAbbrev() + "\t" + b->GetBibleTitle()));
    a->setCheckable(true);
    // The current Bible shows checked but disabled, since it is always shown.
    a->setChecked(b == current || std::find(shown.begin(), shown.end(), b) != shown.end());
    a->setEnabled(b != current);
    const int pos = static_cast<int>(i);
    connect(a, &QAction::triggered, this, [this, pos] { SetCompareVersion(pos); });
  }
  menu->addSeparator();
  QAction* order = menu->addAction(QStringLiteral("Order Versions..."));
  connect(order, &QAction::triggered, this, &TFrameBibleView::ChooseCompareVersions);
}

// Without a current Bible only the verse is filled and bible_abbrev stays as it was.
void TFrameBibleView::AddBookmarkPlace(TBookmarkPlaces* places) const {
  places->bible_verse = current_verse_;
  if (const TQMBibleModule* bible = CurrentBible()) places->bible_abbrev = bible->GetBibleAbbrev();
}

// Dialog indexes refer to others, every Bible but the current one, in registry order.
void TFrameBibleView::ChooseCompareVersions() {
  const TQMBibleModule* current = CurrentBible();
  if (current == nullptr) return;
  std::vector<const TQMBibleModule*> others;
  QStringList captions;
  for (const auto& b : registry_.Bibles) {
    if (b.get() == current) continue;
    others.push_back(b.get());
    captions << AnsiToDisplay(b->GetBibleAbbrev() + " - " + b->GetBibleTitle());
  }
  std::vector<int> chosen;
  // Compared versions are never the current Bible, so each is found in others and its index is
  // valid.
  for (const TQMBibleModule* b : CompareVersions()) {
    chosen.push_back(static_cast<int>(std::find(others.begin(), others.end(), b) - others.begin()));
  }
  TOrderedCheckList dialog(QStringLiteral("Compare Versions"),
                           AnsiToDisplay("Versions shown beside " + current->GetBibleAbbrev() +
                                         ", left to right (check to show, drag or move to order):"),
                           captions, chosen, this);
  if (dialog.exec() != QDialog::Accepted) return;
  std::vector<const TQMBibleModule*> versions;
  // The dialog's order becomes the left-to-right order of the compared versions.
  for (int k : dialog.Chosen()) versions.push_back(others[static_cast<size_t>(k)]);
  SetCompareVersions(versions);
}

// Books are numbered from 1, so index + 1; the jump goes to chapter 1, verse 1.
void TFrameBibleView::OnBookChanged(int index) {
  if (filling_ || index < 0) return;
  if (const TQMBibleModule* b = CurrentBible()) ShowVerse(b->GetVerseIndex(index + 1, 1, 1));
}

// Uses the book combo's position and chapter index + 1, verse 1.
void TFrameBibleView::OnChapterChanged(int index) {
  if (filling_ || index < 0) return;
  if (const TQMBibleModule* b = CurrentBible()) {
    ShowVerse(b->GetVerseIndex(book_combo_->currentIndex() + 1, index + 1, 1));
  }
}

// Goes to the verse after the last one shown, the first of the next chapter; past the Bible's last
// verse it wraps to verse 1.
void TFrameBibleView::NextChapter() {
  const TQMBibleModule* b = CurrentBible();
  if (b == nullptr || chapter_verses_.empty()) return;
  if (chapter_verses_.back() >= b->VerseCount()) ShowVerse(1);
  else ShowVerse(chapter_verses_.back() + 1);
}

// Goes to the verse before the first one shown; ShowVerse renders that chapter and scrolls to it.
// Before verse 1 it wraps to the Bible's last verse.
void TFrameBibleView::PrevChapter() {
  const TQMBibleModule* b = CurrentBible();
  if (b == nullptr || chapter_verses_.empty()) return;
  if (chapter_verses_.front() <= 1) ShowVerse(b->VerseCount());
  else ShowVerse(chapter_verses_.front() - 1);
}

// The double modulo keeps the result in 0..n-1 for negative steps: with n = 10, index 0 and step
// -1 give ((-1 % 10) + 10) % 10 = 9.
void TFrameBibleView::NextBook(int step) {
  const int n = book_combo_->count();
  if (n == 0) return;
  const int next = ((book_combo_->currentIndex() + step) % n + n) % n;
  // filling_ is false here, so the index change runs OnBookChanged, which goes to chapter 1, verse
  // 1 of that book.
  book_combo_->setCurrentIndex(next);  // acts as a book change
}

// Steps from the top visible verse, not the current one, and stops at the Bible's last verse.
void TFrameBibleView::NextVerse() {
  const TQMBibleModule* b = CurrentBible();
  if (b == nullptr) return;
  const int top = TopVerse();
  if (top >= 1 && top < b->VerseCount()) ShowVerse(top + 1);
}

// Stays within the chapter: at verse 1 nothing happens.
void TFrameBibleView::PrevVerse() {
  const TQMBibleModule* b = CurrentBible();
  if (b == nullptr) return;
  const int top = TopVerse();
  int book = 0, chapter = 0, verse = 0;
  b->GetVerseRef(top, book, chapter, verse);
  if (verse > 1) ShowVerse(top - 1);
}

// k is checked against the list size before the history is touched; out-of-range positions from a
// stale menu do nothing.
void TFrameBibleView::GoBack(int k) {
  if (k < 0 || static_cast<size_t>(k) >= history_.back().size()) return;
  // The top verse goes in as the place left, so the opposite list can return to it.
  const int target = history_.GoBack(static_cast<size_t>(k), static_cast<uint16_t>(TopVerse()));
  // Recording is off during the jump so ShowVerse does not record the place again; the shift above
  // already did.
  history_.recording = false;
  ShowVerse(target);
  history_.recording = true;
  UpdateActions();
}

void TFrameBibleView::GoForward(int k) {
  if (k < 0 || static_cast<size_t>(k) >= history_.forward().size()) return;
  const int target = history_.GoForward(static_cast<size_t>(k), static_cast<uint16_t>(TopVerse()));
  history_.recording = false;
  ShowVerse(target);
  history_.recording = true;
  UpdateActions();
}

// Item i calls GoBack(i) or GoForward(i), so its position in the list is the k of the move. Titles
// come from the current Bible's numbering.
void TFrameBibleView::FillHistoryMenu(QMenu* menu, bool back) {
  menu->clear();
  const TQMBibleModule* b = CurrentBible();
  if (b == nullptr) return;
  const auto& list = back ? history_.back() : history_.forward();
  for (size_t i = 0; i < list.size(); ++i) {
    int book = 0, chapter = 0, verse = 0;
    b->GetVerseRef(list[i], book, chapter, verse);
    char buf[120];
    // A chapter start shows as book and chapter alone, any other verse with chapter:verse.
    if (verse == 1) std::snprintf(buf, sizeof buf, "%s %d", b->GetShortBookTitle(book).c_str(), chapter);
    else std::snprintf(buf, sizeof buf, "%s %d:%d", b->GetShortBookTitle(book).c_str(), chapter, verse);
    QAction* a = menu->addAction(AnsiToDisplay(buf));
    const int k = static_cast<int>(i);
    connect(a, &QAction::triggered, this, [this, k, back] { back ? GoBack(k) : GoForward(k); });
  }
}

// Flips one flag of the shared record through the member pointer.
void TFrameBibleView::ToggleSetting(bool TPropertiesBibleView::*field) {
  settings_.BibleView.*field = !(settings_.BibleView.*field);
  // Any toggle leaves paragraph mode directly, without restoring the saved flags.
  settings_.BibleView.ParaMode = false;
  ForcedRedraw();
  UpdateActions();
}

// Entering saves the four flags and clears them; leaving restores them. Example: footnotes on and
// links off, then paragraph mode shows all off, then leaving turns footnotes back on.
void TFrameBibleView::ToggleParaMode() {
  TPropertiesBibleView& v = settings_.BibleView;
  if (!v.ParaMode) {
    saved_link_commentaries_ = v.LinkCommentaries;
    saved_link_dictionaries_ = v.LinkDictionaries;
    saved_show_footnotes_ = v.ShowFootnotes;
    saved_show_edit_links_ = v.ShowEditLinks;
    v.LinkCommentaries = v.LinkDictionaries = v.ShowFootnotes = v.ShowEditLinks = false;
    v.ParaMode = true;
  } else {
    v.LinkCommentaries = saved_link_commentaries_;
    v.LinkDictionaries = saved_link_dictionaries_;
    v.ShowFootnotes = saved_show_footnotes_;
    v.ShowEditLinks = saved_show_edit_links_;
    v.ParaMode = false;
  }
  ForcedRedraw();
  UpdateActions();
}

// Reads the settings record and the registry, so every change to either needs another call; menus
// call it before opening.
void TFrameBibleView::UpdateActions() {
  const TPropertiesBibleView& v = settings_.BibleView;
  const TQMBibleModule* b = CurrentBible();
  bool footnotes = false;
  // Footnotes can be toggled when any shown version has footnotes.
  for (const TQMBibleModule* shown : ShownVersions()) footnotes = footnotes || shown->HasFootnotes();
  ActionBack->setEnabled(!history_.back().empty());
  ActionForward->setEnabled(!history_.forward().empty());
  ActionToggleFootnotes->setEnabled(footnotes || (b != nullptr && b->HasFootnotes()));
  ActionToggleCommentaryLinks->setEnabled(!registry_.Commentaries.empty());
  ActionToggleDictionaryLinks->setEnabled(!registry_.Books.empty());
  ActionToggleEditLinks->setEnabled(!registry_.EditableCommentaries.empty());
  ActionToggleFootnotes->setChecked(v.ShowFootnotes);
  ActionToggleCommentaryLinks->setChecked(v.LinkCommentaries);
  ActionToggleDictionaryLinks->setChecked(v.LinkDictionaries);
  ActionToggleEditLinks->setChecked(v.ShowEditLinks);
  ActionToggleParaMode->setChecked(v.ParaMode);
  // Copy Selected Text and Search Bible for Selected Text depend only on the frame's selection.
  const bool selected = frame_->View()->HasSelection();
  ActionCopySelection->setEnabled(selected);
  ActionSearchSelected->setEnabled(selected);
  ActionCopyAllVerses->setEnabled(!chapter_verses_.empty());
  ActionMax->setEnabled(host_.CanMaximizePane(TPane::kBible));
}

void TFrameBibleView::CopySelection() { frame_->View()->CopySelection(); }

// Copies the whole shown chapter, first to last verse, in every shown version, with footnotes as
// the record says.
void TFrameBibleView::CopyAllVerses() {
  const TQMBibleModule* b = CurrentBible();
  if (b == nullptr || chapter_verses_.empty()) return;
  host_.CopyText(ChapterCopyText(chapter_verses_.front(), chapter_verses_.back(), ShownVersions(), settings_,
                                 registry_.StrongsData.get(), settings_.BibleView.ShowFootnotes));
}

void TFrameBibleView::SearchSelected() {
  host_.SearchBibleFor(SearchTextFromSelection(frame_->View()->SelectedText()), nullptr);
}

// Refreshes the actions first, since the menu shares them with the tool bar.
QMenu* TFrameBibleView::BuildContextMenu(const TVerseRightClick& click) {
  UpdateActions();
  const TQMBibleModule* bible = CurrentBible();
  // Only one context menu exists at a time: a pointer returned by an earlier call is deleted here.
  delete context_menu_;
  context_menu_ = new QMenu(this);
  // Without a Bible the menu is returned empty.
  if (bible == nullptr) return context_menu_;
  TVerseMenuParts parts;
  parts.bible = bible;
  parts.click = click;
  parts.registry = &registry_;
  parts.settings = &settings_;
  parts.host = &host_;
  parts.copy_selection = ActionCopySelection;
  parts.search_selected = ActionSearchSelected;
  parts.copy_all = {ActionCopyAllVerses};
  parts.from_through = true;
  parts.copy_versions = ShownVersions();
  parts.fill_compare = [this](QMenu* menu) { FillCompareMenu(menu); };
  parts.toggles = {ActionToggleFootnotes, ActionToggleCommentaryLinks, ActionToggleDictionaryLinks,
                   ActionToggleEditLinks};
  parts.after_toggles = {ActionToggleParaMode};
  parts.navigation = {ActionNextChapter, ActionPrevChapter, ActionNextBook,
                      ActionPrevBook,    ActionNextVerse,   ActionPrevVerse};
  BuildVerseContextMenu(context_menu_, parts);
  return context_menu_;
}

// The menu is parented to the pane and lives until the next right click builds another.
void TFrameBibleView::ShowContextMenu(const TVerseRightClick& click) {
  BuildContextMenu(click)->popup(click.global_pos);
}

}  // namespace qm::gui
