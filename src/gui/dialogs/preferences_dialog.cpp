/*
 * Builds and runs the preferences dialog, whose four pages edit pane fonts and colours, the search
 * Bible default, verse linking and start-up verse, and which books and commentaries are linked.
 * The fonts page comes from one static table, FontGroups, whose member pointers tie each pane's
 * settings to the dialog's boxes and to its TPrefsRedraw flag. Load copies settings and modules
 * into the controls, and the controls stay the working copy until Apply. Apply writes back only
 * what differs, through Store, and collects the panes to redraw. Load must run before Apply,
 * because Apply dereferences the settings and registry pointers that Load saves.
 */
#include "gui/dialogs/preferences_dialog.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/shell/help_topics.h"
#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "core/util/ansi.h"
#include "gui/html/html_text.h"
#include "gui/widgets/color_box.h"
#include "gui/widgets/font_box.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/radio_group.h"

namespace qm::gui {

namespace {

// Item data role on each check-list line that holds the line's index into link_lines_.
constexpr int kLineRole = Qt::UserRole;

const char kLinksExplanation[] =
    "Here you select which books take part in the \"Show Book Reference Links\" option and which "
    "commentaries take part in the \"Show Commentary Links\" option of the Verse List and Bible View "
    "displays.";
const char kLinksCheckmarks[] =
    "Resources with checkmarks beside them will be included. Unchecked resources will be excluded from "
    "linking. You will still be able to access excluded resources using the various menus and tabs in the "
    "program.";

// Stores value into field when they differ; true when it did.
template <typename T>
bool Store(T& field, const T& value) {
  // Comparing first lets Apply tell a real change from rewriting an equal value, so unchanged
  // panes are not redrawn.
  if (field == value) return false;
  field = value;
  return true;
}

// One group of the fonts page: label and control pairs in two columns, the
// "Set All" button at the end.
class GroupGrid {
 public:
  // The layout is installed on the group box, and labels are parented to it, so the box owns
  // everything placed here.
  explicit GroupGrid(QGroupBox* box) : grid_(new QGridLayout(box)), box_(box) {}
  void Add(const char* label, QWidget* control) {
    auto* l = new QLabel(QString::fromLatin1(label), box_);
    l->setBuddy(control);
    // Controls fill a column pair top to bottom, kRows deep, before starting the next pair. The
    // Verse List group has 9 controls (font, size, seven colours): counts 0 to 4 go to rows 0 to 4
    // in columns 0 and 1, and counts 5 to 8 go to rows 0 to 3 in columns 2 and 3.
    const int row = count_ % kRows;
    const int column = 2 * (count_ / kRows);
    grid_->addWidget(l, row, column);
    grid_->addWidget(control, row, column + 1);
    ++count_;
  }
  void AddButton(QPushButton* button) {
    // Row kRows is always below the deepest column, and the four-column span puts the button at
    // the group's right edge whether one or two column pairs are in use.
    grid_->addWidget(button, kRows, 0, 1, 4, Qt::AlignRight);
  }

 private:
  static constexpr int kRows = 5;
  QGridLayout* grid_;
  QGroupBox* box_;
  int count_ = 0;
};

}  // namespace

// What a colour row is; "Set All" copies a row to the rows of the same role
// in the other groups (text and background everywhere, the Verse List and
// Bible link colours between those two, the Book and Commentary link colour
// between those two). The key highlight stays where it is.
enum class TColorRole { kText, kBackground, kKey, kCommentLink, kDictLink, kFootnotes, kStrongs, kResourceLink };

// One colour row of a group: its caption, its setting and its box.
struct TColorRow {
  const char* caption;
  TColor& (*field)(TSettings&);
  TColorBox* TDlgPrefs::*box;
  TColorRole role;
};

// One group of the fonts page: the pane's font, size and colour settings,
// the boxes that edit them, and the pane an Apply redraws when they change.
struct TFontGroup {
  const char* title;
  std::string& (*font)(TSettings&);
  int32_t& (*size)(TSettings&);
  TFontNameBox* TDlgPrefs::*font_box;
  TFontSizeBox* TDlgPrefs::*size_box;
  QPushButton* TDlgPrefs::*set_all;
  bool TPrefsRedraw::*redraw;
  std::vector<TColorRow> colors;
  int row, column;  // place on the page
};

// A captureless lambda converts to the plain function pointers that TColorRow and TFontGroup hold,
// so each table entry can return a reference to one TSettings member without a hand-written
// accessor.
#define QM_FIELD(expr) [](TSettings& s) -> auto& { return s.expr; }

// Built once, on first call. The order of the entries is the order in which every loop below
// visits the groups, and row and column place them in a two-by-two grid: Verse List top left,
// Bible top right, Book bottom left, Commentary bottom right.
static const std::vector<TFontGroup>& FontGroups() {
  using D = TDlgPrefs;
  using R = TColorRole;
  static const std::vector<TFontGroup> groups = {
      {" Verse List ", QM_FIELD(VerseListView.MainFont), QM_FIELD(VerseListView.MainSize), &D::FontVerseList,
       &D::SizeVerseList, &D::BtnVLSetAll, &TPrefsRedraw::verse_list,
       {{"Color:", QM_FIELD(VerseListView.TextColor), &D::ColorVLText, R::kText},
        {"Background:", QM_FIELD(VerseListView.BackgroundColor), &D::ColorVLBackground, R::kBackground},
        {"Key Highlight:", QM_FIELD(KeyHiLightColor), &D::ColorVLKey, R::kKey},
        {"Cmt. Link:", QM_FIELD(VerseListView.CommentLinkColor), &D::ColorVLCommentLink, R::kCommentLink},
        {"Book Ref. Link:", QM_FIELD(VerseListView.DictLinkColor), &D::ColorVLBook, R::kDictLink},
        {"Footnotes:", QM_FIELD(VerseListView.FootnotesColor), &D::ColorVLFootnotes, R::kFootnotes},
        {"Strong's Link:", QM_FIELD(VerseListView.StrongsLinkColor), &D::ColorVLStrongs, R::kStrongs}},
       0, 0},
      {" Bible ", QM_FIELD(BibleView.MainFont), QM_FIELD(BibleView.MainSize), &D::FontBible, &D::SizeBible,
       &D::BtnBibleSetAll, &TPrefsRedraw::bible,
       {{"Color:", QM_FIELD(BibleView.TextColor), &D::ColorBibleText, R::kText},
        {"Background:", QM_FIELD(BibleView.BackgroundColor), &D::ColorBibleBackground, R::kBackground},
        {"Cmt. Link:", QM_FIELD(BibleView.CommentLinkColor), &D::ColorBibleCommentLink, R::kCommentLink},
        {"Book Ref. Link:", QM_FIELD(BibleView.DictLinkColor), &D::ColorBibleBook, R::kDictLink},
        {"Footnotes:", QM_FIELD(BibleView.FootnotesColor), &D::ColorBibleFootnotes, R::kFootnotes},
        {"Strong's Link:", QM_FIELD(BibleView.StrongsLinkColor), &D::ColorBibleStrongs, R::kStrongs}},
       0, 1},
      {" Book ", QM_FIELD(DictView.MainFont), QM_FIELD(DictView.MainSize), &D::FontBook, &D::SizeBook,
       &D::BtnBookSetAll, &TPrefsRedraw::book,
       {{"Color:", QM_FIELD(DictView.TextColor), &D::ColorBookText, R::kText},
        {"Background:", QM_FIELD(DictView.BackgroundColor), &D::ColorBookBackground, R::kBackground},
        {"Links:", QM_FIELD(DictView.LinkColor), &D::ColorBookLink, R::kResourceLink}},
       1, 0},
      {" Commentary ", QM_FIELD(CommentView.MainFont), QM_FIELD(CommentView.MainSize), &D::FontComment,
       &D::SizeComment, &D::BtnCommentSetAll, &TPrefsRedraw::commentary,
       {{"Color:", QM_FIELD(CommentView.TextColor), &D::ColorCommentText, R::kText},
        {"Background:", QM_FIELD(CommentView.BackgroundColor), &D::ColorCommentBackground, R::kBackground},
        {"Links:", QM_FIELD(CommentView.LinkColor), &D::ColorCommentLink, R::kResourceLink}},
       1, 1},
  };
  return groups;
}

#undef QM_FIELD

// Finds a group by comparing its "Set All" member pointer. A pointer found in no entry yields the
// first group, Verse List.
static const TFontGroup& GroupOf(QPushButton* TDlgPrefs::*set_all) {
  for (const TFontGroup& g : FontGroups()) {
    if (g.set_all == set_all) return g;
  }
  return FontGroups().front();
}

static const char kThemeNote[] =
    "A colour left at \"Default\" follows the theme (View > Theme): its swatch shows the colour of the "
    "theme in use. A colour you choose here is used in every theme.";


TDlgPrefs::TDlgPrefs(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Quillmere Preferences"));

  // All four pages are built before any tab is added, because each builder stores its widgets in
  // members that the tabs and Load then use.
  PageControl = new QTabWidget(this);
  TabSheetFonts = BuildFontsPage();
  TabSheetSearch = BuildSearchPage();
  TabSheetMisc = BuildMiscPage();
  TabSheetLinks = BuildLinksPage();
  PageControl->addTab(TabSheetFonts, QStringLiteral("Fonts and Colors"));
  PageControl->setTabToolTip(0, QStringLiteral("Set display fonts"));
  PageControl->addTab(TabSheetSearch, QStringLiteral("Bible Search"));
  PageControl->addTab(TabSheetMisc, QStringLiteral("Misc. Options"));
  PageControl->addTab(TabSheetLinks, QStringLiteral("Commentary/Book Links"));
  // Only the first showing opens on this page. The dialog is kept afterwards, so later showings
  // open on the last page used.
  PageControl->setCurrentWidget(TabSheetMisc);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
  ButtonApply = new QPushButton(QStringLiteral("&Apply"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(ButtonApply);
  buttons->addWidget(HelpBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl);
  layout->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // Apply runs before accept, so OK stores and redraws exactly as "&Apply" does, then closes.
    Apply();
    accept();
  });
  // Cancel undoes nothing: settings stored by an earlier Apply stay stored.
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] {
    // HelpTopic returns null when no help page exists. The button is then hidden, and this check
    // covers the case anyway.
    if (const char* topic = HelpTopic()) ShowHelpTopic(this, topic);
  });
  // The topic depends on the page, so the Help button's visibility is recomputed on each tab
  // change and once at construction.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { UpdateHelpButton(); });
  UpdateHelpButton();
}

QWidget* TDlgPrefs::BuildFontsPage() {
  auto* page = new QWidget(this);
  auto* layout = new QGridLayout(page);
  // The boxes offer the defaults of a settings record as made.
  TSettings defaults;
  for (const TFontGroup& g : FontGroups()) {
    auto* box = new QGroupBox(QString::fromLatin1(g.title), page);
    // The table's member pointers receive the new boxes here. Load, Apply and SetAllFrom reach the
    // boxes through the same pointers, so the table is the only place a box is tied to its
    // setting.
    this->*g.font_box = new TFontNameBox(box);
    this->*g.size_box = new TFontSizeBox(box);
    GroupGrid grid(box);
    grid.Add("Font:", this->*g.font_box);
    grid.Add("Size:", this->*g.size_box);
    for (const TColorRow& row : g.colors) {
      auto* color = new TColorBox(box);
      // The "Default" colour starts as a default-constructed record's value. Load sets it again at
      // every showing.
      color->SetDefaultColor(row.field(defaults));
      this->*row.box = color;
      grid.Add(row.caption, color);
    }
    QPushButton* set_all = new QPushButton(QStringLiteral("Set All"), box);
    this->*g.set_all = set_all;
    grid.AddButton(set_all);
    layout->addWidget(box, g.row, g.column);
    // The click handler captures the group's button member rather than the group and looks the
    // group up again with GroupOf when clicked.
    connect(set_all, &QPushButton::clicked, this, [this, member = g.set_all] { SetAllFrom(GroupOf(member)); });
  }
  auto* note = new QLabel(QString::fromLatin1(kThemeNote), page);
  note->setWordWrap(true);
  // The groups occupy grid rows 0 and 1, so the note goes in row 2, spanning both columns.
  layout->addWidget(note, 2, 0, 1, 2);
  return page;
}

QWidget* TDlgPrefs::BuildSearchPage() {
  auto* page = new QWidget(this);
  // Item indexes 0 and 1 here are the values stored in SearchBibleDefault, which the search dialog
  // reads (0 keeps the last searched version, 1 takes the Bible pane's).
  BSrgSearchBible = new TRadioGroup(
      QStringLiteral(" Search Bible Default "),
      {QStringLiteral("Last Searched Bible Version"), QStringLiteral("Active Bible Version")}, 2, page);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(BSrgSearchBible);
  layout->addStretch(1);
  return page;
}

QWidget* TDlgPrefs::BuildMiscPage() {
  auto* page = new QWidget(this);
  // Item 0 means LinkMultipleVerses is true and item 1 means false. Load and Apply both map it
  // that way.
  RGVerseLinking = new TRadioGroup(
      QStringLiteral(" Verse Hyperlinking Style "),
      {QStringLiteral("Multiple: Link consecutive verses; click loads verses in Verse List."),
       QStringLiteral("Individual: Link verses ranges individually; click sets Bible View to verse.")},
      1, page);
  RGStartup = new TRadioGroup(QStringLiteral(" Startup Verse "),
                              {QStringLiteral("Last viewed passage"), QStringLiteral("Daily Proverb")}, 1, page);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(RGVerseLinking);
  layout->addWidget(RGStartup);
  layout->addStretch(1);
  return page;
}

QWidget* TDlgPrefs::BuildLinksPage() {
  auto* page = new QWidget(this);
  auto* explanation = new QLabel(QString::fromLatin1(kLinksExplanation), page);
  explanation->setWordWrap(true);
  auto* checkmarks = new QLabel(QString::fromLatin1(kLinksCheckmarks), page);
  checkmarks->setWordWrap(true);
  CheckListBoxLinks = new QListWidget(page);
  ButtonLinksAll = new QPushButton(QStringLiteral("Check All"), page);
  ButtonLinksNone = new QPushButton(QStringLiteral("Uncheck All"), page);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ButtonLinksAll);
  buttons->addWidget(ButtonLinksNone);
  buttons->addStretch(1);
  auto* list_row = new QHBoxLayout;
  list_row->addWidget(CheckListBoxLinks, 1);
  list_row->addLayout(buttons);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(explanation);
  layout->addWidget(checkmarks);
  layout->addLayout(list_row, 1);
  // These buttons change only the check marks. Nothing reaches the modules until Apply.
  connect(ButtonLinksAll, &QPushButton::clicked, this, [this] { CheckAllLinks(true); });
  connect(ButtonLinksNone, &QPushButton::clicked, this, [this] { CheckAllLinks(false); });
  return page;
}

const char* TDlgPrefs::HelpTopic() const {
  const QWidget* page = PageControl->currentWidget();
  // The Fonts, Search and Links pages each have their own topic. The Misc page, and any other
  // widget, gets the last one.
  const char* topic = page == TabSheetFonts    ? "Zuvirudo170"
                      : page == TabSheetSearch ? "Zuvirudo180"
                      : page == TabSheetLinks  ? "Zuvirudo200"
                                               : "Zuvirudo190";
  // A topic the program has no page for gets no Help button.
  return FindHelpTopic(topic) != nullptr ? topic : nullptr;
}

void TDlgPrefs::UpdateHelpButton() { HelpBtn->setVisible(HelpTopic() != nullptr); }

bool TDlgPrefs::Execute(TSettings& settings, TModuleRegistry& registry) {
  // The controls are reloaded at every showing, so edits left in them by a cancelled showing are
  // discarded.
  Load(settings, registry);
  return exec() == QDialog::Accepted;
}

void TDlgPrefs::Load(TSettings& settings, TModuleRegistry& registry) {
  settings_ = &settings;
  registry_ = &registry;

  // "Default" is drawn again in the colours of the theme now shown.
  TSettings defaults;
  // Both the default and the current colour are set, so a box whose setting equals the default can
  // show the theme's colour as its swatch.
  for (const TFontGroup& g : FontGroups()) {
    (this->*g.font_box)->SetFontName(g.font(settings));
    (this->*g.size_box)->SetFontSize(g.size(settings));
    for (const TColorRow& row : g.colors) {
      (this->*row.box)->SetDefaultColor(row.field(defaults));
      (this->*row.box)->SetColor(row.field(settings));
    }
  }

  BSrgSearchBible->SetItemIndex(settings.SearchBibleDefault);
  // A true LinkMultipleVerses selects item 0 ("Multiple"), false selects item 1.
  RGVerseLinking->SetItemIndex(settings.LinkMultipleVerses ? 0 : 1);
  RGStartup->SetItemIndex(settings.StartupVerse);

  // The check list: every book, then every commentary, kept in title order
  // (equal titles in that order).
  struct Line {
    std::string title;
    TLinkLine module;
    bool checked;
  };
  std::vector<Line> lines;
  // Each line sets exactly one of the two module pointers: book here, commentary below. Apply
  // relies on this to choose which module's ShowLinks it sets.
  for (const auto& b : registry.Books) lines.push_back({b->GetTitle(), {b.get(), nullptr}, b->ShowLinks()});
  for (const auto& c : registry.Commentaries) {
    lines.push_back({c->GetTitle(), {nullptr, c.get()}, c->ShowLinks()});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return AnsiCompareText(a.title, b.title) < 0; });
  // Both the widget and link_lines_ are cleared so that item data stays a valid index into
  // link_lines_ after a reload.
  CheckListBoxLinks->clear();
  link_lines_.clear();
  for (const Line& line : lines) {
    auto* item = new QListWidgetItem(AnsiToDisplay(line.title), CheckListBoxLinks);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(line.checked ? Qt::Checked : Qt::Unchecked);
    // The stored index is the module's position in link_lines_, pushed in the same step, so item
    // and module always match one for one.
    item->setData(kLineRole, static_cast<int>(link_lines_.size()));
    link_lines_.push_back(line.module);
  }
  // With no books or commentaries loaded, the Links page has no lines and is disabled.
  TabSheetLinks->setEnabled(!lines.empty());
}

const TDlgPrefs::TLinkLine& TDlgPrefs::LinkModule(int row) const {
  // Goes through the item's stored index rather than the row number itself. The row must exist.
  return link_lines_[static_cast<size_t>(CheckListBoxLinks->item(row)->data(kLineRole).toInt())];
}

TPrefsRedraw TDlgPrefs::Apply() {
  TSettings& s = *settings_;
  TPrefsRedraw redraw;

  // Each group's pane is redrawn when one of its settings changed; the key
  // highlight is shown by the verse list.
  for (const TFontGroup& g : FontGroups()) {
    // A reference into the result, so each group's changes accumulate on its own pane flag.
    bool& changed = redraw.*g.redraw;
    // |= rather than || keeps every Store running, so every control is written even after a change
    // has already been found.
    changed |= Store(g.font(s), (this->*g.font_box)->FontName());
    changed |= Store(g.size(s), static_cast<int32_t>((this->*g.size_box)->FontSize()));
    for (const TColorRow& row : g.colors) changed |= Store(row.field(s), (this->*row.box)->Color());
  }

  // A radio group without a choice (a stored value outside its items)
  // leaves its setting alone.
  if (BSrgSearchBible->ItemIndex() >= 0) s.SearchBibleDefault = BSrgSearchBible->ItemIndex();

  // The verse links inside book and commentary entries follow the style.
  if (RGVerseLinking->ItemIndex() >= 0 && Store(s.LinkMultipleVerses, RGVerseLinking->ItemIndex() == 0)) {
    redraw.book = true;
    redraw.commentary = true;
  }

  // Link inclusion changes the links beside the Bible text.
  for (int row = 0; row < CheckListBoxLinks->count(); ++row) {
    const bool checked = CheckListBoxLinks->item(row)->checkState() == Qt::Checked;
    const TLinkLine& line = LinkModule(row);
    const bool shown = line.book != nullptr ? line.book->ShowLinks() : line.commentary->ShowLinks();
    if (checked == shown) continue;
    if (line.book != nullptr) {
      line.book->SetShowLinks(checked);
    } else {
      line.commentary->SetShowLinks(checked);
    }
    redraw.verse_list = true;
    redraw.bible = true;
  }

  // StartupVerse is stored directly. It has no redraw flag, because no pane shows it.
  if (RGStartup->ItemIndex() >= 0) s.StartupVerse = RGStartup->ItemIndex();

  // Panes without a module are not redrawn.
  redraw.book = redraw.book && !registry_->Books.empty();
  redraw.commentary = redraw.commentary && !registry_->Commentaries.empty();
  if (redraw.Any() && redraw_) redraw_(redraw);
  return redraw;
}

void TDlgPrefs::SetAllFrom(const TFontGroup& from) {
  for (const TFontGroup& to : FontGroups()) {
    // Identity of the table entry, not equal contents, decides which group is the source.
    if (&to == &from) continue;
    (this->*to.font_box)->SetFontName((this->*from.font_box)->FontName());
    (this->*to.size_box)->SetFontSize((this->*from.size_box)->FontSize());
    // Colours are matched by role, not by position. From Book (text, background, resource link),
    // the Verse List gets text and background only, because it has no resource-link row, while
    // Commentary gets all three. A key-highlight source row is skipped, so that colour never
    // leaves the Verse List.
    for (const TColorRow& source : from.colors) {
      if (source.role == TColorRole::kKey) continue;
      for (const TColorRow& target : to.colors) {
        if (target.role == source.role) (this->*target.box)->SetColor((this->*source.box)->Color());
      }
    }
  }
}

// Each public entry point picks its group by its button member, through the same lookup the button
// clicks use.
void TDlgPrefs::SetAllFromVerseList() { SetAllFrom(GroupOf(&TDlgPrefs::BtnVLSetAll)); }
void TDlgPrefs::SetAllFromBible() { SetAllFrom(GroupOf(&TDlgPrefs::BtnBibleSetAll)); }
void TDlgPrefs::SetAllFromComment() { SetAllFrom(GroupOf(&TDlgPrefs::BtnCommentSetAll)); }
void TDlgPrefs::SetAllFromBook() { SetAllFrom(GroupOf(&TDlgPrefs::BtnBookSetAll)); }

TPreferencesCommand::TPreferencesCommand(TSettings& settings, TModuleRegistry& registry, QWidget* window,
                                         TDlgPrefs::TRedrawHandler redraw)
    : QObject(window), settings_(settings), registry_(registry), dialog_(new TDlgPrefs(window)) {
  // The handler is moved into the dialog, which calls it from Apply.
  dialog_->SetRedrawHandler(std::move(redraw));
  ActionPrefs = new QAction(QStringLiteral("Preferences..."), this);
  ActionPrefs->setObjectName(QStringLiteral("ActionPrefs"));
  ActionPrefs->setToolTip(QStringLiteral("Configure Quillmere preferences"));
  ActionPrefs->setStatusTip(ActionPrefs->toolTip());
  // Triggering the action runs Execute, and the action's result is discarded.
  connect(ActionPrefs, &QAction::triggered, this, [this] { Execute(); });
}

// Passes the command's settings and registry, which the dialog keeps pointers to until its next
// Load.
bool TPreferencesCommand::Execute() { return dialog_->Execute(settings_, registry_); }

void TDlgPrefs::CheckAllLinks(bool checked) {
  for (int row = 0; row < CheckListBoxLinks->count(); ++row) {
    // Sets every line, including lines already in the requested state. Apply later compares each
    // line against its module.
    CheckListBoxLinks->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

}  // namespace qm::gui
