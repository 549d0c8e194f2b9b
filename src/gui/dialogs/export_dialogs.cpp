/*
 * Builds the dialogs and the printing path that the core's export commands run through. TExportUi
 * implements the host interface that TExportCommands calls back into: it picks verses with
 * TDLGExportVerses (which can open the shared TDLGVerseFormat), picks a book's entry range with
 * TBookRangeDlg, chooses a file, asks for text and prints. Printing takes several calls in order:
 * LoadPrintJob lays the HTML out on the shared printer so the page count is known, ConfirmPrint
 * offers that count, PrintPages lays the text out again for the page the dialog may have changed
 * and paints it with PrintLaidOut, and ClearPrintJob drops the document. The override functions on
 * TExportUi let tests replace the modal save, input and print dialogs.
 */
#include "gui/dialogs/export_dialogs.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageRanges>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/user_prompts.h"

namespace qm::gui {

namespace {

// Help topics opened by the Help buttons of the formatting dialog and of the verse chooser.
constexpr const char kFormatHelpTopic[] = "Zuvirudo230";
constexpr const char kChooserHelpTopic[] = "Zuvirudo240";

// Converts Windows-1252 module text to a QString through AnsiToDisplay.
QString Display(const std::string& text) { return AnsiToDisplay(text); }

// Plain text for a Qt text box: CR LF and lone CR become line feeds.
QString PlainForDisplay(const std::string& text) {
  // For example, "a\r\nb\rc" becomes "a\nb\nc": a CR followed by an LF gives one '\n' and the LF
  // is skipped. A lone LF is copied unchanged.
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      s.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      s.push_back(text[i]);
    }
  }
  return AnsiToDisplay(s);
}

}  // namespace

// ---- TDLGVerseFormat

TDLGVerseFormat::TDLGVerseFormat(const TSettings& settings, const TQMBibleModule* reference,
                                 const TQMStrongsDataModule* strongs, QWidget* parent)
    : QDialog(parent), formatter_(settings, strongs), reference_(reference) {
  setWindowTitle(QStringLiteral("Verse Export Formatting"));
  auto* layout = new QVBoxLayout(this);

  auto* style_box = new QGroupBox(QStringLiteral(" Style "), this);
  auto* grid = new QGridLayout(style_box);
  RGStyle = new QButtonGroup(this);
  static const char* const kStyles[] = {"A", "B", "C", "D", "E", "F"};
  for (int i = 0; i < 6; ++i) {
    auto* radio = new QRadioButton(QString::fromLatin1(kStyles[i]), style_box);
    // The button id is the style number: SetOptions finds a button with button(style), and
    // ControlsChanged reads the style back with checkedId().
    RGStyle->addButton(radio, i);
    grid->addWidget(radio, i % 2, i / 2);  // three columns, filled column by column
  }
  layout->addWidget(style_box);

  CheckBoxBrackets = new QCheckBox(QStringLiteral("Include Brackets for Italic Words (if any)"), this);
  CheckBoxFootnotes = new QCheckBox(QStringLiteral("Include Footnotes (if any)"), this);
  CheckBoxVersionTag = new QCheckBox(QStringLiteral("Include Version Tag"), this);
  layout->addWidget(CheckBoxBrackets);
  layout->addWidget(CheckBoxFootnotes);
  layout->addWidget(CheckBoxVersionTag);

  auto* example_box = new QGroupBox(QStringLiteral(" Example "), this);
  auto* example_layout = new QVBoxLayout(example_box);
  Memo = new QPlainTextEdit(example_box);
  Memo->setReadOnly(true);
  Memo->setMinimumSize(360, 160);
  example_layout->addWidget(Memo);
  // A stretch factor of 1 gives any extra dialog height to the example box.
  layout->addWidget(example_box, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kFormatHelpTopic); });

  // idClicked fires only on user clicks. toggled also fires on the programmatic setChecked calls
  // in SetOptions, which the loading_ flag ignores.
  connect(RGStyle, &QButtonGroup::idClicked, this, [this] { ControlsChanged(); });
  for (QCheckBox* box : {CheckBoxBrackets, CheckBoxFootnotes, CheckBoxVersionTag}) {
    connect(box, &QCheckBox::toggled, this, [this] { ControlsChanged(); });
  }
}

void TDLGVerseFormat::SetOptions(const TVerseFormatOptions& options) {
  // Copying the whole struct first keeps every option the dialog has no control for.
  working_ = options;
  // While loading_ is set, the toggled handlers return at once, so working_ is not rebuilt from
  // half-set controls. The example is refreshed once at the end.
  loading_ = true;
  // A style outside 0..5 falls back to 0 (A), so button(style) always finds one of the six
  // buttons. For example, 7 becomes 0.
  const int style = options.VerseExportStyle >= 0 && options.VerseExportStyle <= 5 ? options.VerseExportStyle : 0;
  RGStyle->button(style)->setChecked(true);
  CheckBoxBrackets->setChecked(options.IncludeBrackets);
  CheckBoxFootnotes->setChecked(options.IncludeFootnotes);
  CheckBoxVersionTag->setChecked(options.IncludeVersionTag);
  loading_ = false;
  RefreshExample();
}

void TDLGVerseFormat::ControlsChanged() {
  if (loading_) return;
  // checkedId() is -1 when no button is checked; that case is stored as style 0.
  working_.VerseExportStyle = RGStyle->checkedId() < 0 ? 0 : RGStyle->checkedId();
  working_.IncludeBrackets = CheckBoxBrackets->isChecked();
  working_.IncludeFootnotes = CheckBoxFootnotes->isChecked();
  working_.IncludeVersionTag = CheckBoxVersionTag->isChecked();
  RefreshExample();
}

std::string TDLGVerseFormat::ExampleText() const {
  // Without a reference Bible the example is empty, so RefreshExample clears the memo.
  return reference_ ? formatter_.FormatExample(*reference_, working_) : std::string();
}

// The example's line breaks are turned into LF for the QPlainTextEdit.
void TDLGVerseFormat::RefreshExample() { Memo->setPlainText(PlainForDisplay(ExampleText())); }

// ---- TDLGExportVerses

TDLGExportVerses::TDLGExportVerses(TSettings& settings, const TModuleRegistry& registry,
                                   TDLGVerseFormat& format_dialog, QWidget* parent)
    : QDialog(parent), settings_(settings), registry_(registry), format_dialog_(format_dialog) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Specify Verse(s):"), this));
  EditVerseList = new QLineEdit(this);
  EditVerseList->setMinimumWidth(320);
  layout->addWidget(EditVerseList);
  for (const char* example : {"1) Joh 3:16", "2) Eph 6:17 Heb 4:12", "3) 2Ti 2:15 3:16-17 Isa 28:9-10"}) {
    layout->addWidget(new QLabel(QString::fromLatin1(example), this));
  }

  auto* version_row = new QHBoxLayout;
  LabelVersion = new QLabel(QStringLiteral("Bible text:"), this);
  ComboBoxVersion = new QComboBox(this);
  // The Bibles are listed in registry order, so combo index i stands for registry_.Bibles[i].
  // Prepare may append one parallel item after them.
  for (const auto& bible : registry_.Bibles) {
    ComboBoxVersion->addItem(Display(bible->GetBibleAbbrev() + " (" + bible->GetBibleTitle() + ")"));
  }
  version_row->addWidget(LabelVersion);
  version_row->addWidget(ComboBoxVersion, 1);
  layout->addLayout(version_row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ButtonOk = buttons->button(QDialogButtonBox::Ok);
  // ActionRole keeps this button from accepting or rejecting the dialog; it only opens the
  // formatting dialog.
  ButtonFormat = buttons->addButton(QStringLiteral("Configure &Formatting..."), QDialogButtonBox::ActionRole);
  ButtonHelp = buttons->addButton(QDialogButtonBox::Help);
  // Enter always confirms the chooser, also after the formatting dialog
  // returned focus to its button.
  ButtonFormat->setAutoDefault(false);
  ButtonHelp->setAutoDefault(false);
  ButtonOk->setDefault(true);
  layout->addWidget(buttons);
  // This connects to the override, so OK parses the verse text before the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &TDLGExportVerses::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ButtonHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kChooserHelpTopic); });
  connect(ButtonFormat, &QPushButton::clicked, this, &TDLGExportVerses::ConfigureFormat);
}

void TDLGExportVerses::Prepare(const std::string& caption, const TQMBibleModule* preselect, bool display_only,
                               const std::vector<const TQMBibleModule*>& parallel) {
  setWindowTitle(Display(caption));
  // Clearing the result first leaves Ranges() empty when the user cancels.
  ranges_.clear();
  const int bibles = static_cast<int>(registry_.Bibles.size());
  while (ComboBoxVersion->count() > bibles) ComboBoxVersion->removeItem(bibles);
  parallel_.clear();
  // A null preselect, or one not in the registry, leaves the current selection as it is.
  for (size_t i = 0; i < registry_.Bibles.size(); ++i) {
    if (registry_.Bibles[i].get() == preselect) ComboBoxVersion->setCurrentIndex(static_cast<int>(i));
  }
  // A single version is not offered as a parallel choice. With two or more, the item added at
  // index `bibles` (e.g. "In parallel: A, B") is selected, replacing the preselect.
  if (parallel.size() >= 2) {
    parallel_ = parallel;
    std::string caption_text = "In parallel:";
    for (size_t i = 0; i < parallel.size(); ++i) caption_text += (i == 0 ? " " : ", ") + parallel[i]->GetBibleAbbrev();
    ComboBoxVersion->addItem(Display(caption_text));
    ComboBoxVersion->setCurrentIndex(bibles);
  }
  // Display hides these controls. ChooseVerses calls Prepare again with display_only false to show
  // them again.
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonHelp, ButtonFormat, ComboBoxVersion, LabelVersion}) {
    w->setVisible(!display_only);
  }
  EditVerseList->setFocus();
  EditVerseList->selectAll();
}

std::vector<const TQMBibleModule*> TDLGExportVerses::SelectedParallel() const {
  // The parallel choice counts only when versions were offered and the current index is exactly
  // the item after the Bibles.
  if (parallel_.empty() || ComboBoxVersion->currentIndex() != static_cast<int>(registry_.Bibles.size())) return {};
  return parallel_;
}

const TQMBibleModule* TDLGExportVerses::SelectedBible() const {
  const int i = ComboBoxVersion->currentIndex();
  // The parallel choice yields its first version as the Bible. An index outside the Bibles, such
  // as -1 in an empty combo, falls back to the reference Bible.
  if (!SelectedParallel().empty()) return parallel_.front();
  if (i < 0 || static_cast<size_t>(i) >= registry_.Bibles.size()) return registry_.ReferenceBible;
  return registry_.Bibles[static_cast<size_t>(i)].get();
}

void TDLGExportVerses::accept() {
  ranges_.clear();
  if (registry_.ReferenceBible != nullptr) {
    // Book names are parsed against the reference Bible, whatever Bible is chosen. Without a
    // reference Bible the dialog still accepts with an empty range list.
    ranges_ = ParseChosenVerses(DisplayToAnsi(EditVerseList->text()), *registry_.ReferenceBible);
  }
  QDialog::accept();
}

void TDLGExportVerses::ConfigureFormat() {
  // The dialog starts from the stored settings and writes back only on OK; Cancel leaves the
  // settings as they were.
  format_dialog_.SetOptions(TVerseFormatOptions::FromSettings(settings_));
  if (format_dialog_.exec() == QDialog::Accepted) format_dialog_.Options().StoreIn(&settings_);
  // Makes OK the default button again and returns focus to the verse text, so that Enter confirms
  // the chooser.
  ButtonOk->setDefault(true);
  EditVerseList->setFocus();
}

// ---- TBookRangeDlg

TBookRangeDlg::TBookRangeDlg(QWidget* parent) : QDialog(parent) {
  auto* grid = new QGridLayout(this);
  LabelFrom = new QLabel(QStringLiteral("Copy From:"), this);
  CBFrom = new QComboBox(this);
  CBThrough = new QComboBox(this);
  for (QComboBox* box : {CBFrom, CBThrough}) {
    box->setMinimumWidth(260);
    box->setMaxVisibleItems(20);
  }
  grid->addWidget(LabelFrom, 0, 0);
  grid->addWidget(CBFrom, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Through:"), this), 1, 0);
  grid->addWidget(CBThrough, 1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 2, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TBookRangeDlg::Fill(const TQMDictionaryModule& book) {
  QStringList titles;
  titles.reserve(static_cast<int>(book.Titles().size()));
  // Titles are added in book order, so a combo index is a position in Titles().
  for (const std::string& t : book.Titles()) titles.push_back(Display(t));
  for (QComboBox* box : {CBFrom, CBThrough}) {
    box->clear();
    box->addItems(titles);
    // With an empty book both combos are set to -1, which From() and Through() then return.
    box->setCurrentIndex(titles.isEmpty() ? -1 : 0);
  }
}

// Returns the raw combo indices; this function does not order them.
int TBookRangeDlg::From() const { return CBFrom->currentIndex(); }
int TBookRangeDlg::Through() const { return CBThrough->currentIndex(); }

// ---- printing

void EnsurePrintMargins(QPrinter& printer) {
  // Each margin is read in millimetres and raised on its own. For example, 10/20/5/15 becomes
  // 15/20/15/15.
  const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
  const QMarginsF want(std::max(m.left(), kMinPrintMarginMm), std::max(m.top(), kMinPrintMarginMm),
                       std::max(m.right(), kMinPrintMarginMm), std::max(m.bottom(), kMinPrintMarginMm));
  // Calls setPageMargins only when a margin changed, so a layout that already meets the minimum is
  // left alone.
  if (want != m) printer.setPageMargins(want, QPageLayout::Millimeter);
}

namespace {

QFont PrintHeaderFont() {
  QFont f = QApplication::font();
  // The header and footer use the application font at 9 points.
  f.setPointSizeF(9);
  return f;
}

// The band of the header (and of the footer): one line of the header font
// and as much space again to the text.
qreal PrintBandHeight(QPrinter& printer) { return QFontMetricsF(PrintHeaderFont(), &printer).height() * 2; }

}  // namespace

std::unique_ptr<QTextDocument> LayOutForPrinter(const std::string& html, QPrinter& printer) {
  EnsurePrintMargins(printer);
  std::unique_ptr<QTextDocument> doc = std::make_unique<TDisplayDocument>();
  // Laid out at the printer's resolution on its printable area less the
  // header and footer bands: the page count is the count that prints.
  doc->documentLayout()->setPaintDevice(&printer);
  doc->setDefaultFont(QApplication::font());
  doc->setHtml(QStringLiteral("<body>") + PrepareHtmlForDisplay(html, InstalledScriptFonts()) +
               QStringLiteral("</body>"));
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  // The height is the page less the header and footer bands, and at least 1. For example, a page
  // 3000 px high with a band of 100 px leaves 2800 px per page of text.
  doc->setPageSize(QSizeF(page.width(), std::max<qreal>(1, page.height() - 2 * PrintBandHeight(printer))));
  return doc;
}

QString PrintFooterText(int page, int pages) { return QStringLiteral("Page %1 of %2").arg(page).arg(pages); }

void PrintLaidOut(QTextDocument& doc, QPrinter& printer, const QString& title, int from, int to) {
  const int pages = doc.pageCount();
  // The range is clamped: a `from` below 1 becomes 1, and a `to` past the end becomes the page
  // count. An empty or out-of-range request paints nothing and never begins the painter.
  from = std::max(from, 1);
  to = std::min(to, pages);
  if (from > to) return;
  QPainter painter;
  // If the painter cannot begin on the printer, nothing is printed and no error is reported.
  if (!painter.begin(&printer)) return;
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const qreal band = PrintBandHeight(printer);
  // Uses the page height that LayOutForPrinter or PrintPages set, so each slice painted here
  // matches the document's own pagination.
  const qreal body_height = doc.pageSize().height();
  const QFont header_font = PrintHeaderFont();
  // A title too wide for the page is cut to one line, ending in an ellipsis.
  const QString header = QFontMetricsF(header_font, &printer).elidedText(title, Qt::ElideRight, page.width());
  for (int n = from; n <= to; ++n) {
    // Every page after the first starts with newPage(); the painter's first page needs none.
    if (n > from) printer.newPage();
    painter.setFont(header_font);
    painter.setPen(Qt::black);
    // The header text fills the top half of the band, and the rule is drawn at 0.7 of the band.
    // The footer lies in the lower half of the bottom band: with band 100 and body 2800 it spans y
    // 2950..3000.
    const QRectF header_rect(0, 0, page.width(), band / 2);
    painter.drawText(header_rect, Qt::AlignLeft | Qt::AlignVCenter, header);
    painter.drawLine(QPointF(0, band * 0.7), QPointF(page.width(), band * 0.7));
    painter.drawText(QRectF(0, band + body_height + band / 2, page.width(), band / 2), Qt::AlignHCenter | Qt::AlignVCenter,
                     PrintFooterText(n, pages));

    painter.save();
    // This is page n's slice in document coordinates. For example, page 3 with a body of 2800
    // starts at y 5600.
    const QRectF body(0, (n - 1) * body_height, page.width(), body_height);
    // Shifts that slice down to y = band on paper. The clip is set after the shift, so it is in
    // document coordinates and hides the neighbouring pages.
    painter.translate(0, band - body.top());
    painter.setClipRect(body);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = body;
    // Text is drawn black whatever the application palette is.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    // Restoring removes the shift and the clip before the next page's header is painted.
    painter.restore();
  }
  painter.end();
}

// ---- TExportUi

TExportUi::TExportUi(TSettings& settings, const TModuleRegistry& registry, QWidget* window, TExportUiHooks hooks)
    : QObject(window),
      settings_(settings),
      registry_(registry),
      window_(window),
      hooks_(std::move(hooks)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  // The dialogs are parented to the window, so Qt deletes them with it. The one formatting dialog
  // is shared with the verse chooser.
  format_dialog_ = new TDLGVerseFormat(settings_, registry_.ReferenceBible, registry_.StrongsData.get(), window_);
  verse_dialog_ = new TDLGExportVerses(settings_, registry_, *format_dialog_, window_);
  book_range_dialog_ = new TBookRangeDlg(window_);
  // Dereferences registry_.ReferenceBible, so it must already be set.
  commands_ = std::make_unique<TExportCommands>(settings_, *registry_.ReferenceBible, registry_.StrongsData.get(),
                                                *this);
}

// Defined here, where the types held by unique_ptr members are complete.
TExportUi::~TExportUi() = default;

void TExportUi::SetStatus(const std::string& text) {
  // Hooks may be empty; calls to an empty hook do nothing.
  if (hooks_.set_status) hooks_.set_status(text);
}

void TExportUi::CopyToClipboard(const std::string& text) {
  if (hooks_.copy_text) hooks_.copy_text(text);
}

void TExportUi::ShowMessage(const std::string& text) { ShowInformation(window_, text); }

TChosenVerses TExportUi::ChooseVerses(const std::string& caption, bool display_only) {
  const TQMBibleModule* preselect = hooks_.bible_pane_bible ? hooks_.bible_pane_bible() : nullptr;
  std::vector<const TQMBibleModule*> versions;
  // Parallel versions are fetched only for commands that are not Display.
  if (hooks_.bible_pane_versions && !display_only) versions = hooks_.bible_pane_versions();
  verse_dialog_->Prepare(caption, preselect, display_only, versions);
  const bool ok = verse_dialog_->exec() == QDialog::Accepted;
  TChosenVerses chosen;
  // Only OK fills the result; Cancel returns a default-built TChosenVerses.
  if (ok) {
    chosen = TChosenVerses{verse_dialog_->Ranges(), verse_dialog_->SelectedBible(), verse_dialog_->SelectedParallel()};
  }
  // The controls Display hides come back for the other commands.
  verse_dialog_->Prepare(caption, nullptr, false);
  return chosen;
}

namespace {

// Takes the chosen filter's extension as default suffix when the user
// confirms, so that a name typed without one gets it (and the overwrite
// question is asked for that name).
class TExportSaveDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    // The index of the chosen filter picks the suffix, and a filter not in the list (-1) gives
    // none. The suffix is set before QFileDialog::accept, so the overwrite check and the returned
    // name include it.
    setDefaultSuffix(ExportSuffixForFilter(static_cast<int>(nameFilters().indexOf(selectedNameFilter()))));
    QFileDialog::accept();
  }
};

}  // namespace

std::unique_ptr<QFileDialog> MakeExportSaveDialog(QWidget* parent) {
  const QStringList filters{QStringLiteral("Text Files (*.txt)"), QStringLiteral("HTML Files (*.htm *.html)"),
                            QStringLiteral("All Files (*)")};
  // The documents folder when there is one; a missing one would be offered
  // as the file's name.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!QDir(folder).exists()) folder = QDir::homePath();
  auto dialog = std::make_unique<TExportSaveDialog>(parent, QString::fromLatin1(kExportSaveTitle), folder);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilters(filters);
  // The HTML filter is chosen at first, and the default suffix below matches it until accept
  // replaces it.
  dialog->selectNameFilter(filters[1]);
  dialog->setDefaultSuffix(QString::fromLatin1(kExportSaveDefaultExtension));
  return dialog;
}

QString ExportSuffixForFilter(int filter) {
  // The indices follow the order of the filters in MakeExportSaveDialog. All Files (2), and any
  // other index, get no suffix.
  switch (filter) {
    case 0: return QStringLiteral("txt");
    case 1: return QString::fromLatin1(kExportSaveDefaultExtension);
    default: return QString();
  }
}

bool ReadExportSaveDialog(const QFileDialog& dialog, std::string* path, bool* html) {
  if (dialog.selectedFiles().isEmpty()) return false;
  // The index of the chosen filter in the dialog's list: 0 text, 1 HTML, 2 all files.
  const int filter = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
  QString file = dialog.selectedFiles().front();
  // Dialogs of the desktop may ignore the default suffix.
  const QString suffix = ExportSuffixForFilter(filter);
  // An extension is added only when the name has none. For example, "notes" with filter 0 becomes
  // "notes.txt", "notes.htm" stays as it is, and All Files adds nothing.
  if (!suffix.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QLatin1Char('.') + suffix;
  *path = QFile::encodeName(file).toStdString();
  *html = filter == 1;
  return true;
}

bool TExportUi::ChooseExportFile(std::string* path, bool* html) {
  // When a test override is set, no dialog is shown.
  if (save_dialog_override) return save_dialog_override(path, html);
  const auto dialog = MakeExportSaveDialog(window_);
  if (dialog->exec() != QDialog::Accepted) return false;
  return ReadExportSaveDialog(*dialog, path, html);
}

bool TExportUi::AskText(const std::string& caption, const std::string& prompt, std::string* text) {
  if (input_override) return input_override(caption, prompt, text);
  // The current *text is offered as the initial value. On Cancel, *text is left unchanged.
  const auto dialog = MakeInputDialog(window_, Display(caption), Display(prompt), Display(*text));
  if (dialog->exec() != QDialog::Accepted) return false;
  *text = DisplayToAnsi(dialog->textValue());
  return true;
}

bool TExportUi::ChooseEntryRange(const std::string& caption, const TQMDictionaryModule& book, int* first,
                                 int* last) {
  book_range_dialog_->setWindowTitle(Display(caption));
  book_range_dialog_->Fill(book);
  // On Cancel, *first and *last are left untouched. On OK, either can be -1 when the book has no
  // titles.
  if (book_range_dialog_->exec() != QDialog::Accepted) return false;
  *first = book_range_dialog_->From();
  *last = book_range_dialog_->Through();
  return true;
}

int TExportUi::LoadPrintJob(const std::string& title, const std::string& html) {
  // Replaces any earlier job. The title is kept for the page headers, and the returned count is
  // what ConfirmPrint offers.
  print_doc_ = LayOutForPrinter(html, *printer_);
  print_title_ = Display(title);
  return print_doc_->pageCount();
}

bool TExportUi::ConfirmPrint(int pages, TPrintChoice* choice) {
  if (print_dialog_override) return print_dialog_override(pages, choice);
  QPrintDialog dialog(printer_.get(), window_);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  // The dialog's page range is limited to 1..pages and preset to all pages.
  dialog.setMinMax(1, pages);
  dialog.setFromTo(1, pages);
  if (dialog.exec() != QDialog::Accepted) return false;
  // range is true only when the user chose a page range; from and to are copied in every case.
  choice->range = dialog.printRange() == QAbstractPrintDialog::PageRange;
  choice->from = dialog.fromPage();
  choice->to = dialog.toPage();
  return true;
}

void TExportUi::PrintPages(int from, int to) {
  // With no job loaded this does nothing.
  if (!print_doc_) return;
  // The printer may have a new page size from the print dialog: lay the
  // text out again for it.
  EnsurePrintMargins(*printer_);
  const QRectF page = printer_->pageRect(QPrinter::DevicePixel);
  print_doc_->setPageSize(QSizeF(page.width(), std::max<qreal>(1, page.height() - 2 * PrintBandHeight(*printer_))));
  PrintLaidOut(*print_doc_, *printer_, print_title_, from, to);
  // Clears the page ranges the print dialog left on the shared printer, so they do not carry over
  // into the next job or preview.
  printer_->setPageRanges(QPageRanges());
}

void TExportUi::ClearPrintJob() { print_doc_.reset(); }

void TExportUi::ShowVerseList(const TVerseList& verses, const std::string& description) {
  if (hooks_.show_verse_list) hooks_.show_verse_list(verses, description);
}

// These slots forward to the core commands, which call back into this class through the host
// interface.
void TExportUi::CopyVerses() { commands_->CopyVerses(); }
void TExportUi::ExportVerses() { commands_->ExportVerses(); }
void TExportUi::PrintVerses() { commands_->PrintVerses(); }
void TExportUi::DisplayVerses() { commands_->DisplayVerses(); }

void TExportUi::ConfigureFormat() {
  // Works like the chooser's formatting button, but without the focus handling.
  format_dialog_->SetOptions(TVerseFormatOptions::FromSettings(settings_));
  if (format_dialog_->exec() == QDialog::Accepted) format_dialog_->Options().StoreIn(&settings_);
}

void TExportUi::PrintSetup() {
  // Changes the shared printer, which later layouts and print jobs then use.
  QPageSetupDialog dialog(printer_.get(), window_);
  dialog.exec();
}

void TExportUi::PreviewVerses() {
  const TChosenVerses chosen = ChooseVerses(VerseChooserCaption(TVerseCommand::kPrint), false);
  // Cancel, or text that parses to no verses, ends the command.
  if (chosen.ranges.empty()) return;
  SetStatus(kPreparingPrintStatus);
  const TVerseRangeList ranges = ForwardRanges(chosen.ranges);
  const TQMBibleModule& bible = chosen.bible ? *chosen.bible : *registry_.ReferenceBible;
  const std::string html = commands_->ChosenText(ranges, chosen, bible, true);
  const QString title = Display(RangesTitle(ranges, bible));
  // The status is cleared before the modal preview opens.
  SetStatus("");
  QPrintPreviewDialog preview(printer_.get(), window_);
  // paintRequested can fire many times, for example after a page setup change in the preview. Each
  // time, the text is laid out again for the preview's printer. The captured references stay valid
  // because exec() blocks in this scope.
  connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&html, &title](QPrinter* printer) {
    PrintLaidOut(*LayOutForPrinter(html, *printer), *printer, title, 1, kPrintAllLastPage);
  });
  preview.exec();
}

void TExportUi::CopyCommentRange(const TQMCommentaryModule* commentary) {
  // A null commentary or book does nothing; the same holds for the three slots below.
  if (commentary) commands_->CopyCommentRange(*commentary);
}

void TExportUi::PrintCommentRange(const TQMCommentaryModule* commentary) {
  if (commentary) commands_->PrintCommentRange(*commentary);
}

void TExportUi::CopyBookRange(const TQMDictionaryModule* book) {
  if (book) commands_->CopyBookRange(*book);
}

void TExportUi::PrintBookRange(const TQMDictionaryModule* book) {
  if (book) commands_->PrintBookRange(*book);
}

}  // namespace qm::gui
