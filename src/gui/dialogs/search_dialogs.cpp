/*
 * Provides the Bible search dialog and its helpers: a book, chapter and verse range picker, a
 * dialog wrapping it, a word list picker and a throttled, cancellable progress window.
 * TSearchBibleDlg gathers the search text, Bible, mode, options and a verse range held as two
 * verse indices. It opens TSetSearchRangeDlg and TDlgWordList as sub-dialogs and copies their
 * results back only on OK. PrepareShow must run before each showing: it reloads the key history,
 * picks the Bible and clamps the range. TFrameSelectVerseRange keeps first_ and last_ as verse
 * indices of its Bible, and it uses filling_ to ignore combo changes made by its own code.
 */
#include "gui/dialogs/search_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "core/refs/verse_sets.h"
#include "core/search/bible_search_command.h"
#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "gui/html/html_text.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

// ---- TFrameSelectVerseRange

TFrameSelectVerseRange::TFrameSelectVerseRange(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  // Pointers to the member pointers let one loop create all six combos. The first three make up
  // the first-verse row and the last three the last-verse row.
  QComboBox** boxes[6] = {&ComboBoxFirstBook, &ComboBoxFirstChapter, &ComboBoxFirstVerse,
                          &ComboBoxLastBook,  &ComboBoxLastChapter,  &ComboBoxLastVerse};
  for (int i = 0; i < 6; ++i) {
    *boxes[i] = new QComboBox(this);
    (*boxes[i])->setMaxVisibleItems(12);
  }
  const char* labels[2] = {"First Verse:", "Last Verse:"};
  // In each row, book goes in column 1, chapter in column 2, a ":" label in column 3 and verse in
  // column 4. boxes[row * 3] is that row's book box.
  for (int row = 0; row < 2; ++row) {
    grid->addWidget(new QLabel(QString::fromLatin1(labels[row]), this), row, 0);
    grid->addWidget(*boxes[row * 3], row, 1);
    grid->addWidget(*boxes[row * 3 + 1], row, 2);
    grid->addWidget(new QLabel(QStringLiteral(":"), this), row, 3);
    grid->addWidget(*boxes[row * 3 + 2], row, 4);
  }
  for (int i = 0; i < 6; ++i) {
    QComboBox* box = *boxes[i];
    // activated is emitted only for choices the user makes, and each combo passes itself so
    // UserChanged can tell which of the six changed.
    connect(box, &QComboBox::activated, this, [this, box] { UserChanged(box); });
  }
}

void TFrameSelectVerseRange::SetRange(const TQMBibleModule* bible, int first, int last) {
  bible_ = bible;
  // filling_ is raised while the book lists are rebuilt, so no change made here is taken for a
  // user choice.
  filling_ = true;
  for (QComboBox* b : {ComboBoxFirstBook, ComboBoxLastBook}) {
    b->clear();
    if (bible_ != nullptr) {
      // Book numbers start at 1 and combo indexes at 0, so item k-1 is book k. Show and
      // UserChanged rely on this offset.
      for (int k = 1; k <= bible_->BookCount(); ++k) b->addItem(AnsiToDisplay(bible_->GetShortBookTitle(k)));
    }
  }
  filling_ = false;
  // The stored range is taken as given here. Order is enforced only by SetFirst and SetLast.
  first_ = first;
  last_ = last;
  Show(first, ComboBoxFirstBook, ComboBoxFirstChapter, ComboBoxFirstVerse);
  Show(last, ComboBoxLastBook, ComboBoxLastChapter, ComboBoxLastVerse);
}

void TFrameSelectVerseRange::Show(int verse, QComboBox* book_box, QComboBox* chapter_box, QComboBox* verse_box) {
  if (bible_ == nullptr) return;
  int book = 0, chapter = 0, v = 0;
  // Turns the verse index into 1-based book, chapter and verse, and each combo is then set to that
  // number minus one.
  bible_->GetVerseRef(verse, book, chapter, v);
  filling_ = true;
  book_box->setCurrentIndex(book - 1);
  const int chapters = bible_->GetChapterCount(book);
  // The chapter items are just the numbers 1 to n, so a list of the right length already holds the
  // right items and is kept. It is rebuilt only when the count changes. The verse list below
  // follows the same rule.
  if (chapter_box->count() != chapters) {
    chapter_box->clear();
    for (int c = 1; c <= chapters; ++c) chapter_box->addItem(QString::number(c));
  }
  chapter_box->setCurrentIndex(chapter - 1);
  const int verses = bible_->GetVerseCount(book, chapter);
  if (verse_box->count() != verses) {
    verse_box->clear();
    for (int n = 1; n <= verses; ++n) verse_box->addItem(QString::number(n));
  }
  verse_box->setCurrentIndex(v - 1);
  filling_ = false;
}

void TFrameSelectVerseRange::SetFirst(int verse) {
  if (bible_ == nullptr) return;
  first_ = verse;
  Show(verse, ComboBoxFirstBook, ComboBoxFirstChapter, ComboBoxFirstVerse);
  // If the new first verse lies after the last, the last moves to the first verse's chapter with
  // verse 255. For example, with the last verse in chapter 3 and a new first verse in chapter 5,
  // the last becomes that index in chapter 5.
  if (last_ < first_) {
    int book = 0, chapter = 0, v = 0;
    bible_->GetVerseRef(verse, book, chapter, v);
    // SetLast checks the order again, but last_ is no longer below first_ here, so the two calls
    // do not bounce back and forth.
    SetLast(bible_->GetVerseIndex(book, chapter, 255));
  }
}

void TFrameSelectVerseRange::SetLast(int verse) {
  if (bible_ == nullptr) return;
  last_ = verse;
  Show(verse, ComboBoxLastBook, ComboBoxLastChapter, ComboBoxLastVerse);
  // The mirror case: a last verse before the first pulls the first back to verse 1 of the last
  // verse's chapter.
  if (last_ < first_) {
    int book = 0, chapter = 0, v = 0;
    bible_->GetVerseRef(verse, book, chapter, v);
    SetFirst(bible_->GetVerseIndex(book, chapter, 1));
  }
}

void TFrameSelectVerseRange::UserChanged(QComboBox* sender) {
  if (filling_ || bible_ == nullptr) return;
  // The sender's row decides which pair of book and chapter boxes supplies the numbers, and the +1
  // turns combo indexes back into 1-based numbers.
  const bool first = sender == ComboBoxFirstBook || sender == ComboBoxFirstChapter || sender == ComboBoxFirstVerse;
  QComboBox* book_box = first ? ComboBoxFirstBook : ComboBoxLastBook;
  QComboBox* chapter_box = first ? ComboBoxFirstChapter : ComboBoxLastChapter;
  const int book = book_box->currentIndex() + 1;
  const int chapter = chapter_box->currentIndex() + 1;
  if (sender == ComboBoxFirstBook) {
    // A new first book selects that whole book, from 1:1 to chapter and verse 255, so changing the
    // first book also moves the last verse.
    SetFirst(bible_->GetVerseIndex(book, 1, 1));
    SetLast(bible_->GetVerseIndex(book, 255, 255));
  } else if (sender == ComboBoxFirstChapter) {
    // A chapter choice starts the first verse at verse 1 of that chapter. The last-chapter case
    // below instead runs to verse 255.
    SetFirst(bible_->GetVerseIndex(book, chapter, 1));
  } else if (sender == ComboBoxFirstVerse) {
    SetFirst(bible_->GetVerseIndex(book, chapter, sender->currentIndex() + 1));
  } else if (sender == ComboBoxLastBook) {
    SetLast(bible_->GetVerseIndex(book, 255, 255));
  } else if (sender == ComboBoxLastChapter) {
    SetLast(bible_->GetVerseIndex(book, chapter, 255));
  } else {
    SetLast(bible_->GetVerseIndex(book, chapter, sender->currentIndex() + 1));
  }
}

// ---- TSetSearchRangeDlg

TSetSearchRangeDlg::TSetSearchRangeDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Set Custom Search Range"));
  // The frame's contents are set by whoever opens the dialog, through FrameSV->SetRange, before
  // exec.
  FrameSV = new TFrameSelectVerseRange(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FrameSV);
  layout->addWidget(buttons);
}

// ---- TDlgWordList

TDlgWordList::TDlgWordList(QWidget* parent) : QDialog(parent) {
  list_ = new QListWidget(this);
  list_->setUniformItemSizes(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Moving off every row (row -1) empties the choice, so OK with nothing selected returns an
    // empty word.
    chosen_ = row >= 0 ? DisplayToAnsi(list_->item(row)->text()) : std::string();
  });
  // A double-click picks the word and closes with OK in one step.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    chosen_ = DisplayToAnsi(item->text());
    accept();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Select a word to add to your search list."), this));
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);
  resize(280, 420);
}

void TDlgWordList::SetBible(const TQMBibleModule& bible) {
  // Rebuilding is skipped while the abbreviation equals the one last loaded. The list is filled
  // from the Bible's word collection in its own order.
  if (bible.GetBibleAbbrev() == abbrev_) return;
  abbrev_ = bible.GetBibleAbbrev();
  setWindowTitle(AnsiToDisplay(abbrev_ + " Word List"));
  list_->clear();
  QStringList words;
  words.reserve(static_cast<qsizetype>(bible.Words().size()));
  for (std::string_view w : bible.Words()) words.append(AnsiToDisplay(w));
  list_->addItems(words);
}

void TDlgWordList::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Each showing starts with no selection and no chosen word, so a word from an earlier showing is
  // never returned again.
  chosen_.clear();
  list_->setCurrentRow(-1);
  list_->setFocus();
}

// ---- TSearchBibleDlg

TSearchBibleDlg::TSearchBibleDlg(TSettings& settings, const TModuleRegistry& registry, QWidget* parent)
    : QDialog(parent), settings_(settings), registry_(registry) {
  setWindowTitle(QStringLiteral("Search Bible Text"));
  ComboBoxSearchKeys = new QComboBox(this);
  ComboBoxSearchKeys->setEditable(true);
  ComboBoxSearchKeys->setInsertPolicy(QComboBox::NoInsert);
  // What the user typed is what is searched: the history is offered in the
  // drop-down list only. (A completer would append the rest of a longer
  // history entry to the typed text, and with it the combo box matches
  // history entries ignoring case.)
  ComboBoxSearchKeys->setCompleter(nullptr);
  // The text itself is never saved to the history here. PrepareShow refills the drop-down from
  // settings_.SearchKeyHistory before each showing.
  ComboBoxSearchKeys->setMaxVisibleItems(20);
  ComboBoxSearchKeys->setMinimumWidth(380);
  ComboBoxVersion = new QComboBox(this);
  ComboBoxVersion->setMaxVisibleItems(20);

  auto* type_box = new QGroupBox(QStringLiteral(" Find verses with: "), this);
  auto* type_grid = new QGridLayout(type_box);
  mode_group_ = new QButtonGroup(this);
  const char* modes[4] = {"All of the words", "Any of the words", "Only one of the words", "The exact phrase"};
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(QString::fromLatin1(modes[i]), type_box);
    // Button ids 0 to 3 follow the order of modes, and those ids are what SearchMode returns. i %
    // 2 and i / 2 lay the four buttons out two per column.
    mode_group_->addButton(r, i);
    type_grid->addWidget(r, i % 2, i / 2);
  }
  // Starts on "All of the words", so a mode is always checked from construction on.
  mode_group_->button(0)->setChecked(true);
  CheckBoxCaseSensitive = new QCheckBox(QStringLiteral("Case Sensitive (slower)"), this);
  CheckBoxExcludeFootnotes = new QCheckBox(QStringLiteral("Exclude Footnotes (slower)"), this);

  auto* range_box = new QGroupBox(QStringLiteral(" Search Range: "), this);
  auto* range_layout = new QVBoxLayout(range_box);
  LabelRange = new QLabel(range_box);
  LabelRange->setTextFormat(Qt::PlainText);
  range_layout->addWidget(LabelRange);
  auto* range_buttons = new QHBoxLayout;
  auto* ot = new QPushButton(QStringLiteral("&O. T."), range_box);
  auto* nt = new QPushButton(QStringLiteral("&N. T."), range_box);
  auto* all = new QPushButton(QStringLiteral("&All"), range_box);
  auto* custom = new QPushButton(QStringLiteral("&Custom..."), range_box);
  book_button_ = new QPushButton(QStringLiteral("&Book..."), range_box);
  for (QPushButton* b : {ot, nt, all, custom, book_button_}) {
    // These buttons never become the default, so Enter in the search field still triggers OK
    // rather than a range button.
    b->setAutoDefault(false);
    range_buttons->addWidget(b);
  }
  range_layout->addLayout(range_buttons);
  auto* word_list = new QPushButton(QStringLiteral("Word &List..."), this);
  word_list->setAutoDefault(false);
  PopupMenuBook = new QMenu(this);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The Help button opens its topic directly, without the visibility check the preferences dialog
  // uses.
  connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kBibleSearchHelpTopic); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel(QStringLiteral("Search for text:  (separate words with spaces, do not include punctuation)"), this));
  layout->addWidget(ComboBoxSearchKeys);
  layout->addWidget(new QLabel(QStringLiteral("Search in Bible:"), this));
  layout->addWidget(ComboBoxVersion);
  layout->addWidget(type_box);
  auto* checks = new QHBoxLayout;
  checks->addWidget(CheckBoxCaseSensitive);
  checks->addWidget(CheckBoxExcludeFootnotes);
  checks->addStretch(1);
  checks->addWidget(word_list);
  layout->addLayout(checks);
  layout->addWidget(range_box);
  layout->addWidget(buttons);

  WordListDialog = new TDlgWordList(this);
  // Both sub-dialogs are made once, parented to this dialog, and reused at every opening.
  RangeDialog = new TSetSearchRangeDlg(this);

  connect(ot, &QPushButton::clicked, this, &TSearchBibleDlg::OldTestament);
  connect(nt, &QPushButton::clicked, this, &TSearchBibleDlg::NewTestament);
  connect(all, &QPushButton::clicked, this, &TSearchBibleDlg::AllBooks);
  connect(custom, &QPushButton::clicked, this, &TSearchBibleDlg::CustomRange);
  connect(word_list, &QPushButton::clicked, this, &TSearchBibleDlg::WordList);
  connect(book_button_, &QPushButton::clicked, this, [this] {
    // The menu is rebuilt at each click, so it lists the books of the Bible selected at that
    // moment.
    FillBookMenu();
    PopupMenuBook->popup(book_button_->mapToGlobal(QPoint(3, 3)));
  });
  // Changing the version updates the footnotes check box and the range label. PrepareShow blocks
  // this signal while it refills the list.
  connect(ComboBoxVersion, &QComboBox::currentIndexChanged, this, &TSearchBibleDlg::BibleChanged);
}

const TQMBibleModule* TSearchBibleDlg::SelectedBible() const {
  const int i = ComboBoxVersion->currentIndex();
  // An index outside the registry's Bibles, including -1 for an empty list, falls back to the
  // reference Bible, which may itself be null.
  if (i < 0 || i >= static_cast<int>(registry_.Bibles.size())) return registry_.ReferenceBible;
  return registry_.Bibles[static_cast<size_t>(i)].get();
}

void TSearchBibleDlg::PrepareShow() {
  // The typed text is saved first and put back after clear, so reloading the history does not lose
  // what the user typed.
  const QString text = ComboBoxSearchKeys->currentText();
  ComboBoxSearchKeys->clear();
  for (const std::string& h : settings_.SearchKeyHistory) ComboBoxSearchKeys->addItem(AnsiToDisplay(h));
  ComboBoxSearchKeys->setEditText(text);

  // Order of choice: a PresetBible set by the caller wins. Otherwise SearchBibleDefault 0 keeps
  // the combo's current Bible if the list still matches the registry, and 1 asks BiblePaneBible if
  // one is set. Anything left over takes the reference Bible.
  const TQMBibleModule* chosen = PresetBible;
  if (chosen == nullptr) {
    if (settings_.SearchBibleDefault == 0) {
      if (ComboBoxVersion->count() == static_cast<int>(registry_.Bibles.size()) &&
          ComboBoxVersion->currentIndex() >= 0) {
        chosen = SelectedBible();
      }
    } else if (settings_.SearchBibleDefault == 1 && BiblePaneBible) {
      chosen = BiblePaneBible();
    }
    if (chosen == nullptr) chosen = registry_.ReferenceBible;
  }
  {
    // The blocker stops currentIndexChanged from firing for each added item. BibleChanged runs
    // once, after the range has been checked.
    const QSignalBlocker block(ComboBoxVersion);
    ComboBoxVersion->clear();
    int select = 0;
    for (size_t i = 0; i < registry_.Bibles.size(); ++i) {
      const TQMBibleModule* b = registry_.Bibles[i].get();
      ComboBoxVersion->addItem(AnsiToDisplay(b->GetBibleAbbrev() + " (" + b->GetBibleTitle() + ")"));
      // If the chosen Bible is not in the list, select stays 0 and the first version is shown.
      if (b == chosen) select = static_cast<int>(i);
    }
    ComboBoxVersion->setCurrentIndex(select);
  }
  // PresetBible applies to one showing only.
  PresetBible = nullptr;

  const int count = registry_.ReferenceBible ? registry_.ReferenceBible->VerseCount() : kVerseCountStandard;
  // The range is clamped to the reference Bible's verse count. A first verse outside 1 to count
  // resets to 1, then a last verse before the first or past the count resets to the count. For
  // example, stored 0 and 10 become 1 and 10.
  if (range_first_ < 1 || range_first_ > count) range_first_ = 1;
  if (range_last_ < range_first_ || range_last_ > count) range_last_ = count;
  BibleChanged();
  ComboBoxSearchKeys->setFocus();
  ComboBoxSearchKeys->lineEdit()->selectAll();
}

void TSearchBibleDlg::BibleChanged() {
  const TQMBibleModule* b = SelectedBible();
  // The footnote option is enabled only for a Bible with footnotes.
  CheckBoxExcludeFootnotes->setEnabled(b != nullptr && b->HasFootnotes());
  UpdateRangeLabel();
}

void TSearchBibleDlg::SetSearchText(const std::string& text) { ComboBoxSearchKeys->setEditText(AnsiToDisplay(text)); }

std::string TSearchBibleDlg::SearchText() const { return DisplayToAnsi(ComboBoxSearchKeys->currentText()); }

// checkedId is -1 when no button is checked, and that case reads as mode 0.
int TSearchBibleDlg::SearchMode() const { return std::max(mode_group_->checkedId(), 0); }

void TSearchBibleDlg::SetSearchMode(int mode) {
  // A mode with no matching button is ignored and the current choice stays.
  if (QAbstractButton* b = mode_group_->button(mode)) b->setChecked(true);
}

bool TSearchBibleDlg::CaseSensitive() const { return CheckBoxCaseSensitive->isChecked(); }

bool TSearchBibleDlg::ExcludeFootnotes() const {
  // A check left on from a Bible with footnotes does not count while the current Bible has none.
  return CheckBoxExcludeFootnotes->isEnabled() && CheckBoxExcludeFootnotes->isChecked();
}

void TSearchBibleDlg::SetRange(int first, int last) {
  range_first_ = first;
  range_last_ = last;
  UpdateRangeLabel();
}

std::string TSearchBibleDlg::RangeText() const {
  const TQMBibleModule* b = SelectedBible();
  // No Bible gives an empty label.
  if (b == nullptr) return {};
  int b1 = 0, c1 = 0, v1 = 0, b2 = 0, c2 = 0, v2 = 0;
  b->GetVerseRef(range_first_, b1, c1, v1);
  b->GetVerseRef(range_last_, b2, c2, v2);
  char buf[200];
  // Both ends are named with the selected Bible's short titles, as in "Book 1:1 - Book 3:16".
  // snprintf cuts the text at 199 characters.
  std::snprintf(buf, sizeof buf, "%s %d:%d - %s %d:%d", b->GetShortBookTitle(b1).c_str(), c1, v1,
                b->GetShortBookTitle(b2).c_str(), c2, v2);
  return buf;
}

void TSearchBibleDlg::UpdateRangeLabel() { LabelRange->setText(AnsiToDisplay(RangeText())); }

static int ReferenceVerseCount(const TModuleRegistry& registry) {
  // Without a reference Bible, the standard verse count is used, so the range buttons still work.
  return registry.ReferenceBible ? registry.ReferenceBible->VerseCount() : kVerseCountStandard;
}

void TSearchBibleDlg::OldTestament() { SetRange(1, kLastOldTestamentVerse); }

void TSearchBibleDlg::NewTestament() { SetRange(kFirstNewTestamentVerse, ReferenceVerseCount(registry_)); }

void TSearchBibleDlg::AllBooks() { SetRange(1, ReferenceVerseCount(registry_)); }

void TSearchBibleDlg::ChooseBook(int book) {
  const TQMBibleModule* b = SelectedBible();
  if (b == nullptr) return;
  // Verse 1:1 to chapter and verse 255 of the selected Bible gives the whole book, the same bounds
  // the range frame uses.
  SetRange(b->GetVerseIndex(book, 1, 1), b->GetVerseIndex(book, 255, 255));
}

void TSearchBibleDlg::FillBookMenu() {
  PopupMenuBook->clear();
  // clear removes only actions, and the submenus from the last fill remain children of the menu,
  // so they are deleted here to keep them from piling up.
  qDeleteAll(PopupMenuBook->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
  const TQMBibleModule* b = SelectedBible();
  if (b == nullptr) return;
  // Two submenus instead of one column of every book the height of the
  // screen.
  QMenu* old_testament = PopupMenuBook->addMenu(QStringLiteral("&Old Testament"));
  QMenu* new_testament = PopupMenuBook->addMenu(QStringLiteral("&New Testament"));
  for (int k = 1; k <= b->BookCount(); ++k) {
    QString caption = AnsiToDisplay(b->GetShortBookTitle(k));
    // Doubling '&' shows it literally instead of making the next letter a shortcut.
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));  // no accelerators
    // A book goes to the New Testament submenu when its first verse index lies past the last Old
    // Testament verse.
    QMenu* menu = b->GetVerseIndex(k, 1, 1) > kLastOldTestamentVerse ? new_testament : old_testament;
    QAction* a = menu->addAction(caption);
    connect(a, &QAction::triggered, this, [this, k] { ChooseBook(k); });
  }
  // A Bible with no New Testament books gets no empty submenu.
  if (new_testament->isEmpty()) new_testament->menuAction()->setVisible(false);
}

void TSearchBibleDlg::CustomRange() {
  // The frame works in the reference Bible's verse indices and starts from the current range.
  RangeDialog->FrameSV->SetRange(registry_.ReferenceBible, range_first_, range_last_);
  if (RangeDialog->exec() == QDialog::Accepted) {
    // The range is replaced only on OK. Cancel keeps the previous range.
    SetRange(RangeDialog->FrameSV->FirstVerse(), RangeDialog->FrameSV->LastVerse());
  }
}

void TSearchBibleDlg::AppendWord(const std::string& word) {
  if (word.empty()) return;
  std::string text = SearchText();
  // A space is added only when needed. "love" plus "grace" gives "love grace", and "love " plus
  // "grace" gives the same.
  if (!text.empty() && text.back() != ' ') text += ' ';
  text += word;
  SetSearchText(text);
}

void TSearchBibleDlg::WordList() {
  const TQMBibleModule* b = SelectedBible();
  if (b == nullptr) return;
  WordListDialog->SetBible(*b);
  // An empty choice (OK with nothing selected) is dropped by AppendWord.
  if (WordListDialog->exec() == QDialog::Accepted) AppendWord(WordListDialog->ChosenWord());
}

// ---- TSearchProgressWindow

namespace {
// The bar's scale: progress is mapped onto 0 to 1000 whatever the size of the search.
constexpr int kProgressSteps = 1000;
constexpr int kProgressShowAfterMs = 400;  // quick searches show no window
constexpr int kProgressUpdateMs = 50;      // between window updates
}  // namespace

TSearchProgressWindow::TSearchProgressWindow(QWidget* parent)
    : dialog_(new QProgressDialog(QStringLiteral("Searching..."), QStringLiteral("Cancel"), 0, kProgressSteps,
                                  parent)) {
  dialog_->setWindowTitle(QStringLiteral("Search Bible Text"));
  // Application-modal, so nothing else can be clicked during a search except the dialog's Cancel.
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setMinimumDuration(kProgressShowAfterMs);
  // Neither auto close nor auto reset is on, so the window stays open and keeps its value until
  // this object deletes it.
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setValue(0);
  since_update_.start();
}

TSearchProgressWindow::~TSearchProgressWindow() { delete dialog_; }

bool TSearchProgressWindow::Continue(int64_t done, int64_t total) {
  // A cancel is reported even inside the throttle interval.
  if (dialog_->wasCanceled()) return false;
  // Calls that arrive within 50 ms of the last update return at once without touching the window.
  if (since_update_.elapsed() < kProgressUpdateMs) return true;
  since_update_.restart();
  // setValue shows the window once the search has run long enough and, the
  // window being modal, lets pending messages (the Cancel click) run.
  const int64_t value = total > 0 ? done * kProgressSteps / total : 0;
  dialog_->setValue(static_cast<int>(std::clamp<int64_t>(value, 1, kProgressSteps - 1)));
  // The cancel is checked again, because setValue may have processed a Cancel click.
  return !dialog_->wasCanceled();
}

}  // namespace qm::gui
