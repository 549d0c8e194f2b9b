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

// The defaults the colour boxes offer as "Default".
constexpr TColor kDefaultFootnotes = 0x00800080;
constexpr TColor kDefaultBookRefLink = 0x00008080;
constexpr TColor kDefaultCommentLink = 0x00808000;
constexpr TColor kDefaultStrongsLink = 0x00008000;
constexpr TColor kDefaultKeyHighlight = 0x000000FF;
constexpr TColor kDefaultResourceLink = 0x00FF0000;

constexpr int kLineRole = Qt::UserRole;

const char kLinksExplanation[] =
    "Here you select which books take part in the \"Show Book Reference Links\" option and which "
    "commentaries take part in the \"Show Commentary Links\" option of the Verse List and Bible View "
    "displays.";
const char kLinksCheckmarks[] =
    "Resources with checkmarks beside them will be included. Unchecked resources will be excluded from "
    "linking. You will still be able to access excluded resources using the various menus and tabs in the "
    "program.";

TColorBox* NewColorBox(QWidget* parent, TColor default_color) {
  auto* box = new TColorBox(parent);
  box->SetDefaultColor(default_color);
  return box;
}

// Stores value into field when they differ; true when it did.
template <typename T>
bool Store(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

// One group of the fonts page: label and control pairs in two columns, the
// "Set All" button at the end.
class GroupGrid {
 public:
  explicit GroupGrid(QGroupBox* box) : grid_(new QGridLayout(box)), box_(box) {}
  void Add(const char* label, QWidget* control) {
    auto* l = new QLabel(QString::fromLatin1(label), box_);
    l->setBuddy(control);
    const int row = count_ % kRows;
    const int column = 2 * (count_ / kRows);
    grid_->addWidget(l, row, column);
    grid_->addWidget(control, row, column + 1);
    ++count_;
  }
  void AddButton(QPushButton* button) {
    grid_->addWidget(button, kRows, 0, 1, 4, Qt::AlignRight);
  }

 private:
  static constexpr int kRows = 5;
  QGridLayout* grid_;
  QGroupBox* box_;
  int count_ = 0;
};

}  // namespace

TDlgPrefs::TDlgPrefs(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Quillmere Preferences"));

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
    Apply();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] {
    if (const char* topic = HelpTopic()) ShowHelpTopic(this, topic);
  });
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { UpdateHelpButton(); });
  UpdateHelpButton();
}

QWidget* TDlgPrefs::BuildFontsPage() {
  auto* page = new QWidget(this);

  auto* vl = new QGroupBox(QStringLiteral(" Verse List "), page);
  FontVerseList = new TFontNameBox(vl);
  SizeVerseList = new TFontSizeBox(vl);
  ColorVLText = NewColorBox(vl, kColorWindowText);
  ColorVLBackground = NewColorBox(vl, kColorWindow);
  ColorVLCommentLink = NewColorBox(vl, kDefaultCommentLink);
  ColorVLBook = NewColorBox(vl, kDefaultBookRefLink);
  ColorVLFootnotes = NewColorBox(vl, kDefaultFootnotes);
  ColorVLStrongs = NewColorBox(vl, kDefaultStrongsLink);
  ColorVLKey = NewColorBox(vl, kDefaultKeyHighlight);
  BtnVLSetAll = new QPushButton(QStringLiteral("Set All"), vl);
  GroupGrid vl_grid(vl);
  vl_grid.Add("Font:", FontVerseList);
  vl_grid.Add("Size:", SizeVerseList);
  vl_grid.Add("Color:", ColorVLText);
  vl_grid.Add("Background:", ColorVLBackground);
  vl_grid.Add("Key Highlight:", ColorVLKey);
  vl_grid.Add("Cmt. Link:", ColorVLCommentLink);
  vl_grid.Add("Book Ref. Link:", ColorVLBook);
  vl_grid.Add("Footnotes:", ColorVLFootnotes);
  vl_grid.Add("Strong's Link:", ColorVLStrongs);
  vl_grid.AddButton(BtnVLSetAll);

  auto* bible = new QGroupBox(QStringLiteral(" Bible "), page);
  FontBible = new TFontNameBox(bible);
  SizeBible = new TFontSizeBox(bible);
  ColorBibleText = NewColorBox(bible, kColorWindowText);
  ColorBibleBackground = NewColorBox(bible, kColorWindow);
  ColorBibleCommentLink = NewColorBox(bible, kDefaultCommentLink);
  ColorBibleBook = NewColorBox(bible, kDefaultBookRefLink);
  ColorBibleFootnotes = NewColorBox(bible, kDefaultFootnotes);
  ColorBibleStrongs = NewColorBox(bible, kDefaultStrongsLink);
  BtnBibleSetAll = new QPushButton(QStringLiteral("Set All"), bible);
  GroupGrid bible_grid(bible);
  bible_grid.Add("Font:", FontBible);
  bible_grid.Add("Size:", SizeBible);
  bible_grid.Add("Color:", ColorBibleText);
  bible_grid.Add("Background:", ColorBibleBackground);
  bible_grid.Add("Cmt. Link:", ColorBibleCommentLink);
  bible_grid.Add("Book Ref. Link:", ColorBibleBook);
  bible_grid.Add("Footnotes:", ColorBibleFootnotes);
  bible_grid.Add("Strong's Link:", ColorBibleStrongs);
  bible_grid.AddButton(BtnBibleSetAll);

  auto* comment = new QGroupBox(QStringLiteral(" Commentary "), page);
  FontComment = new TFontNameBox(comment);
  SizeComment = new TFontSizeBox(comment);
  ColorCommentText = NewColorBox(comment, kColorWindowText);
  ColorCommentBackground = NewColorBox(comment, kColorWindow);
  ColorCommentLink = NewColorBox(comment, kDefaultResourceLink);
  BtnCommentSetAll = new QPushButton(QStringLiteral("Set All"), comment);
  GroupGrid comment_grid(comment);
  comment_grid.Add("Font:", FontComment);
  comment_grid.Add("Size:", SizeComment);
  comment_grid.Add("Color:", ColorCommentText);
  comment_grid.Add("Background:", ColorCommentBackground);
  comment_grid.Add("Links:", ColorCommentLink);
  comment_grid.AddButton(BtnCommentSetAll);

  auto* book = new QGroupBox(QStringLiteral(" Book "), page);
  FontBook = new TFontNameBox(book);
  SizeBook = new TFontSizeBox(book);
  ColorBookText = NewColorBox(book, kColorWindowText);
  ColorBookBackground = NewColorBox(book, kColorWindow);
  ColorBookLink = NewColorBox(book, kDefaultResourceLink);
  BtnBookSetAll = new QPushButton(QStringLiteral("Set All"), book);
  GroupGrid book_grid(book);
  book_grid.Add("Font:", FontBook);
  book_grid.Add("Size:", SizeBook);
  book_grid.Add("Color:", ColorBookText);
  book_grid.Add("Background:", ColorBookBackground);
  book_grid.Add("Links:", ColorBookLink);
  book_grid.AddButton(BtnBookSetAll);

  auto* layout = new QGridLayout(page);
  layout->addWidget(vl, 0, 0);
  layout->addWidget(bible, 0, 1);
  layout->addWidget(comment, 1, 1);
  layout->addWidget(book, 1, 0);

  connect(BtnVLSetAll, &QPushButton::clicked, this, &TDlgPrefs::SetAllFromVerseList);
  connect(BtnBibleSetAll, &QPushButton::clicked, this, &TDlgPrefs::SetAllFromBible);
  connect(BtnCommentSetAll, &QPushButton::clicked, this, &TDlgPrefs::SetAllFromComment);
  connect(BtnBookSetAll, &QPushButton::clicked, this, &TDlgPrefs::SetAllFromBook);
  return page;
}

QWidget* TDlgPrefs::BuildSearchPage() {
  auto* page = new QWidget(this);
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
  connect(ButtonLinksAll, &QPushButton::clicked, this, [this] { CheckAllLinks(true); });
  connect(ButtonLinksNone, &QPushButton::clicked, this, [this] { CheckAllLinks(false); });
  return page;
}

const char* TDlgPrefs::HelpTopic() const {
  const QWidget* page = PageControl->currentWidget();
  const char* topic = page == TabSheetFonts    ? "Zuvirudo170"
                      : page == TabSheetSearch ? "Zuvirudo180"
                      : page == TabSheetLinks  ? "Zuvirudo200"
                                               : "Zuvirudo190";
  // A topic the program has no page for gets no Help button.
  return FindHelpTopic(topic) != nullptr ? topic : nullptr;
}

void TDlgPrefs::UpdateHelpButton() { HelpBtn->setVisible(HelpTopic() != nullptr); }

bool TDlgPrefs::Execute(TSettings& settings, TModuleRegistry& registry) {
  Load(settings, registry);
  return exec() == QDialog::Accepted;
}

void TDlgPrefs::Load(TSettings& settings, TModuleRegistry& registry) {
  settings_ = &settings;
  registry_ = &registry;

  const TPropertiesBibleView& vl = settings.VerseListView;
  FontVerseList->SetFontName(vl.MainFont);
  SizeVerseList->SetFontSize(vl.MainSize);
  ColorVLText->SetColor(vl.TextColor);
  ColorVLBackground->SetColor(vl.BackgroundColor);
  ColorVLCommentLink->SetColor(vl.CommentLinkColor);
  ColorVLBook->SetColor(vl.DictLinkColor);
  ColorVLFootnotes->SetColor(vl.FootnotesColor);
  ColorVLStrongs->SetColor(vl.StrongsLinkColor);
  ColorVLKey->SetColor(settings.KeyHiLightColor);

  const TPropertiesBibleView& bible = settings.BibleView;
  FontBible->SetFontName(bible.MainFont);
  SizeBible->SetFontSize(bible.MainSize);
  ColorBibleText->SetColor(bible.TextColor);
  ColorBibleBackground->SetColor(bible.BackgroundColor);
  ColorBibleCommentLink->SetColor(bible.CommentLinkColor);
  ColorBibleBook->SetColor(bible.DictLinkColor);
  ColorBibleFootnotes->SetColor(bible.FootnotesColor);
  ColorBibleStrongs->SetColor(bible.StrongsLinkColor);

  const TPropertiesResourceView& comment = settings.CommentView;
  FontComment->SetFontName(comment.MainFont);
  SizeComment->SetFontSize(comment.MainSize);
  ColorCommentText->SetColor(comment.TextColor);
  ColorCommentBackground->SetColor(comment.BackgroundColor);
  ColorCommentLink->SetColor(comment.LinkColor);

  const TPropertiesResourceView& book = settings.DictView;
  FontBook->SetFontName(book.MainFont);
  SizeBook->SetFontSize(book.MainSize);
  ColorBookText->SetColor(book.TextColor);
  ColorBookBackground->SetColor(book.BackgroundColor);
  ColorBookLink->SetColor(book.LinkColor);

  BSrgSearchBible->SetItemIndex(settings.SearchBibleDefault);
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
  for (const auto& b : registry.Books) lines.push_back({b->GetTitle(), {b.get(), nullptr}, b->ShowLinks()});
  for (const auto& c : registry.Commentaries) {
    lines.push_back({c->GetTitle(), {nullptr, c.get()}, c->ShowLinks()});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return AnsiCompareText(a.title, b.title) < 0; });
  CheckListBoxLinks->clear();
  link_lines_.clear();
  for (const Line& line : lines) {
    auto* item = new QListWidgetItem(AnsiToDisplay(line.title), CheckListBoxLinks);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(line.checked ? Qt::Checked : Qt::Unchecked);
    item->setData(kLineRole, static_cast<int>(link_lines_.size()));
    link_lines_.push_back(line.module);
  }
  TabSheetLinks->setEnabled(!lines.empty());
}

const TDlgPrefs::TLinkLine& TDlgPrefs::LinkModule(int row) const {
  return link_lines_[static_cast<size_t>(CheckListBoxLinks->item(row)->data(kLineRole).toInt())];
}

TPrefsRedraw TDlgPrefs::Apply() {
  TSettings& s = *settings_;
  TPrefsRedraw redraw;

  // Verse list; the key highlight is shown by the verse list.
  TPropertiesBibleView& vl = s.VerseListView;
  redraw.verse_list |= Store(vl.MainFont, FontVerseList->FontName());
  redraw.verse_list |= Store(vl.MainSize, static_cast<int32_t>(SizeVerseList->FontSize()));
  redraw.verse_list |= Store(vl.TextColor, ColorVLText->Color());
  redraw.verse_list |= Store(vl.BackgroundColor, ColorVLBackground->Color());
  redraw.verse_list |= Store(vl.CommentLinkColor, ColorVLCommentLink->Color());
  redraw.verse_list |= Store(vl.DictLinkColor, ColorVLBook->Color());
  redraw.verse_list |= Store(vl.FootnotesColor, ColorVLFootnotes->Color());
  redraw.verse_list |= Store(vl.StrongsLinkColor, ColorVLStrongs->Color());
  redraw.verse_list |= Store(s.KeyHiLightColor, ColorVLKey->Color());

  TPropertiesBibleView& bible = s.BibleView;
  redraw.bible |= Store(bible.MainFont, FontBible->FontName());
  redraw.bible |= Store(bible.MainSize, static_cast<int32_t>(SizeBible->FontSize()));
  redraw.bible |= Store(bible.TextColor, ColorBibleText->Color());
  redraw.bible |= Store(bible.BackgroundColor, ColorBibleBackground->Color());
  redraw.bible |= Store(bible.CommentLinkColor, ColorBibleCommentLink->Color());
  redraw.bible |= Store(bible.DictLinkColor, ColorBibleBook->Color());
  redraw.bible |= Store(bible.FootnotesColor, ColorBibleFootnotes->Color());
  redraw.bible |= Store(bible.StrongsLinkColor, ColorBibleStrongs->Color());

  TPropertiesResourceView& book = s.DictView;
  redraw.book |= Store(book.MainFont, FontBook->FontName());
  redraw.book |= Store(book.MainSize, static_cast<int32_t>(SizeBook->FontSize()));
  redraw.book |= Store(book.TextColor, ColorBookText->Color());
  redraw.book |= Store(book.BackgroundColor, ColorBookBackground->Color());
  redraw.book |= Store(book.LinkColor, ColorBookLink->Color());

  TPropertiesResourceView& comment = s.CommentView;
  redraw.commentary |= Store(comment.MainFont, FontComment->FontName());
  redraw.commentary |= Store(comment.MainSize, static_cast<int32_t>(SizeComment->FontSize()));
  redraw.commentary |= Store(comment.TextColor, ColorCommentText->Color());
  redraw.commentary |= Store(comment.BackgroundColor, ColorCommentBackground->Color());
  redraw.commentary |= Store(comment.LinkColor, ColorCommentLink->Color());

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

  if (RGStartup->ItemIndex() >= 0) s.StartupVerse = RGStartup->ItemIndex();

  // Panes without a module are not redrawn.
  redraw.book = redraw.book && !registry_->Books.empty();
  redraw.commentary = redraw.commentary && !registry_->Commentaries.empty();
  if (redraw.Any() && redraw_) redraw_(redraw);
  return redraw;
}

void TDlgPrefs::SetAllFromVerseList() {
  const std::string font = FontVerseList->FontName();
  const int size = SizeVerseList->FontSize();
  const TColor background = ColorVLBackground->Color();
  const TColor text = ColorVLText->Color();
  for (TFontNameBox* box : {FontBible, FontComment, FontBook}) box->SetFontName(font);
  for (TFontSizeBox* box : {SizeBible, SizeComment, SizeBook}) box->SetFontSize(size);
  for (TColorBox* box : {ColorBibleBackground, ColorCommentBackground, ColorBookBackground}) box->SetColor(background);
  for (TColorBox* box : {ColorBibleText, ColorCommentText, ColorBookText}) box->SetColor(text);
  ColorBibleFootnotes->SetColor(ColorVLFootnotes->Color());
  ColorBibleBook->SetColor(ColorVLBook->Color());
  ColorBibleCommentLink->SetColor(ColorVLCommentLink->Color());
  ColorBibleStrongs->SetColor(ColorVLStrongs->Color());
}

void TDlgPrefs::SetAllFromBible() {
  const std::string font = FontBible->FontName();
  const int size = SizeBible->FontSize();
  const TColor background = ColorBibleBackground->Color();
  const TColor text = ColorBibleText->Color();
  for (TFontNameBox* box : {FontVerseList, FontComment, FontBook}) box->SetFontName(font);
  for (TFontSizeBox* box : {SizeVerseList, SizeComment, SizeBook}) box->SetFontSize(size);
  for (TColorBox* box : {ColorVLBackground, ColorCommentBackground, ColorBookBackground}) box->SetColor(background);
  for (TColorBox* box : {ColorVLText, ColorCommentText, ColorBookText}) box->SetColor(text);
  ColorVLFootnotes->SetColor(ColorBibleFootnotes->Color());
  ColorVLBook->SetColor(ColorBibleBook->Color());
  ColorVLCommentLink->SetColor(ColorBibleCommentLink->Color());
  ColorVLStrongs->SetColor(ColorBibleStrongs->Color());
}

void TDlgPrefs::SetAllFromComment() {
  const std::string font = FontComment->FontName();
  const int size = SizeComment->FontSize();
  const TColor background = ColorCommentBackground->Color();
  const TColor text = ColorCommentText->Color();
  for (TFontNameBox* box : {FontVerseList, FontBible, FontBook}) box->SetFontName(font);
  for (TFontSizeBox* box : {SizeVerseList, SizeBible, SizeBook}) box->SetFontSize(size);
  for (TColorBox* box : {ColorVLBackground, ColorBibleBackground, ColorBookBackground}) box->SetColor(background);
  for (TColorBox* box : {ColorVLText, ColorBibleText, ColorBookText}) box->SetColor(text);
  ColorBookLink->SetColor(ColorCommentLink->Color());
}

void TDlgPrefs::SetAllFromBook() {
  const std::string font = FontBook->FontName();
  const int size = SizeBook->FontSize();
  const TColor background = ColorBookBackground->Color();
  const TColor text = ColorBookText->Color();
  for (TFontNameBox* box : {FontVerseList, FontBible, FontComment}) box->SetFontName(font);
  for (TFontSizeBox* box : {SizeVerseList, SizeBible, SizeComment}) box->SetFontSize(size);
  for (TColorBox* box : {ColorVLBackground, ColorBibleBackground, ColorCommentBackground}) box->SetColor(background);
  for (TColorBox* box : {ColorVLText, ColorBibleText, ColorCommentText}) box->SetColor(text);
  ColorCommentLink->SetColor(ColorBookLink->Color());
}

TPreferencesCommand::TPreferencesCommand(TSettings& settings, TModuleRegistry& registry, QWidget* window,
                                         TDlgPrefs::TRedrawHandler redraw)
    : QObject(window), settings_(settings), registry_(registry), dialog_(new TDlgPrefs(window)) {
  dialog_->SetRedrawHandler(std::move(redraw));
  ActionPrefs = new QAction(QStringLiteral("Preferences..."), this);
  ActionPrefs->setObjectName(QStringLiteral("ActionPrefs"));
  ActionPrefs->setToolTip(QStringLiteral("Configure Quillmere preferences"));
  ActionPrefs->setStatusTip(ActionPrefs->toolTip());
  connect(ActionPrefs, &QAction::triggered, this, [this] { Execute(); });
}

bool TPreferencesCommand::Execute() { return dialog_->Execute(settings_, registry_); }

void TDlgPrefs::CheckAllLinks(bool checked) {
  for (int row = 0; row < CheckListBoxLinks->count(); ++row) {
    CheckListBoxLinks->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

}  // namespace qm::gui
