// The copy/export/print windows, the book search and the topic guide window
// over a small program folder: printing a page range to a PDF file, the
// verse chooser in Display mode, the formatting dialog's example, Find First
// and Find Next in an HTML view, and opening topic guide results.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QXmlStreamReader>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <fstream>
#include <memory>

#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "gui/dialogs/export_dialogs.h"
#include "gui/dialogs/find_dialog.h"
#include "gui/dialogs/topic_guide_window.h"
#include "gui/html/html_view.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/user_prompts.h"
#include "support/gui_fixture.h"
#include "support/test_support.h"

namespace qm::gui {
namespace {

using qm::testing::PdfPageCount;
using qm::testing::TempDir;

// A word of a PDF as pdftotext finds it, in points from the page's top left
// corner (1-based page).
struct PdfWord {
  // The page number counts the page elements met so far in the pdftotext output, so the first page
  // is 1; the width and height are copied from that page element to each of its words.
  int page = 0;
  double page_width = 0, page_height = 0;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
};

// Runs pdftotext and waits up to 60 seconds. On a timeout or a non-zero exit it records a
// non-fatal test failure and returns an empty string, so the caller finds no words and its own
// checks fail instead of hanging or crashing.
QString RunPdfToText(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext (poppler-utils) failed: " << p.errorString().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The -bbox option makes pdftotext write XHTML with a box for every word, and "-" sends it to
// standard output. Each page element advances the counter and sets the current size, and each word
// element takes these. A word before any page element would get page 0.
std::vector<PdfWord> PdfWords(const std::string& pdf) {
  const QString xml = RunPdfToText({QStringLiteral("-bbox"), QString::fromStdString(pdf), QStringLiteral("-")});
  std::vector<PdfWord> words;
  QXmlStreamReader r(xml);
  int page = 0;
  double width = 0, height = 0;
  while (!r.atEnd()) {
    // Only start elements carry data; text, end elements and the document header are skipped.
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = r.attributes();
    if (r.name() == QLatin1String("page")) {
      ++page;
      width = a.value(QLatin1String("width")).toDouble();
      height = a.value(QLatin1String("height")).toDouble();
    } else if (r.name() == QLatin1String("word")) {
      PdfWord w;
      w.page = page;
      w.page_width = width;
      w.page_height = height;
      w.x_min = a.value(QLatin1String("xMin")).toDouble();
      w.y_min = a.value(QLatin1String("yMin")).toDouble();
      w.x_max = a.value(QLatin1String("xMax")).toDouble();
      w.y_max = a.value(QLatin1String("yMax")).toDouble();
      // readElementText consumes the word's content up to its end element, so the loop goes on
      // from the next element.
      w.text = r.readElementText().toStdString();
      words.push_back(w);
    }
  }
  return words;
}

// The program folder and its module registry are built once per suite and shared by every test.
// Each test gets its own output folder, settings, parent window and TExportUi, with hooks that
// record status texts, the clipboard and the displayed verse list.
class ExportUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    qm::testing::BuildProgramFolder(folder_->path());
    registry_ = new TModuleRegistry;
    TMessageList sink;
    // A load failure ends suite setup here. The sink only collects the load messages and is then
    // dropped.
    ASSERT_TRUE(registry_->Load(folder_->path(), sink));
  }
  static void TearDownTestSuite() {
    // The registry is deleted before the folder it was loaded from.
    delete registry_;
    delete folder_;
  }
  void SetUp() override {
    // Messages shown through the message hook are collected for the tests to compare.
    SetMessageHook([this](const std::string& text) { messages.push_back(text); });
    TExportUiHooks hooks;
    hooks.set_status = [this](const std::string& s) { statuses.push_back(s); };
    hooks.copy_text = [this](const std::string& s) { clipboard = s; };
    hooks.show_verse_list = [this](const TVerseList& v, const std::string& d) {
      verse_list = v;
      description = d;
    };
    // The ui is built last, once its hooks are filled in, because the hooks are passed to it.
    ui = std::make_unique<TExportUi>(settings, *registry_, &window, hooks);
  }
  void TearDown() override {
    // The ui is destroyed while the hook still points into this fixture. The hook is then cleared,
    // so a later message cannot reach the vector of a fixture that no longer exists.
    ui.reset();
    SetMessageHook(nullptr);
  }

  static TempDir* folder_;
  static TModuleRegistry* registry_;
  TempDir out;
  TSettings settings;
  QWidget window;
  std::unique_ptr<TExportUi> ui;
  std::vector<std::string> messages, statuses;
  std::string clipboard, description;
  TVerseList verse_list;
};

TempDir* ExportUiTest::folder_ = nullptr;
TModuleRegistry* ExportUiTest::registry_ = nullptr;

TEST_F(ExportUiTest, PrintsTheChosenPageRangeToPdf) {
  QPrinter& printer = *ui->Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The range 1 to 4000 runs from Genesis into Leviticus, which is long enough to print on several
  // pages.
  const std::string html =
      ui->Commands().VersesText({{1, 4000}}, *registry_->ReferenceBible, true);  // Genesis to Leviticus

  int offered = 0;
  // Stands in for the print dialog: it records how many pages were offered and chooses pages 2 to
  // 4, so three pages are expected.
  ui->print_dialog_override = [&](int pages, TPrintChoice* choice) {
    offered = pages;
    *choice = TPrintChoice{true, 2, 4};
    return true;
  };
  printer.setOutputFileName(QString::fromStdString(out.File("range.pdf")));
  ASSERT_TRUE(ui->Commands().PrintHtml("Genesis 1:1 - Leviticus 10:20 (KJV)", html));
  // At least five pages must be offered, so that the range 2 to 4 lies wholly inside the document.
  ASSERT_GE(offered, 5);
  EXPECT_EQ(PdfPageCount(out.File("range.pdf")), 3);

  // Every printed page has the title at the top and its number of the
  // whole at the bottom, and no word comes nearer than 15 mm to an edge.
  const std::vector<PdfWord> words = PdfWords(out.File("range.pdf"));
  ASSERT_FALSE(words.empty());
  // The topmost y_min and bottommost y_max on each page mark the header and footer lines. A word
  // within 2 points of either one counts as part of that line, and the words are joined left to
  // right.
  for (int page = 1; page <= 3; ++page) {
    double top = 1e9, bottom = 0;
    for (const PdfWord& w : words) {
      if (w.page != page) continue;
      top = std::min(top, w.y_min);
      bottom = std::max(bottom, w.y_max);
    }
    std::vector<PdfWord> top_line, bottom_line;
    for (const PdfWord& w : words) {
      if (w.page == page && w.y_min <= top + 2) top_line.push_back(w);
      if (w.page == page && w.y_max >= bottom - 2) bottom_line.push_back(w);
    }
    const auto line_text = [](std::vector<PdfWord> line) {
      std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.x_min < b.x_min; });
      std::string text;
      for (const PdfWord& w : line) text += (text.empty() ? "" : " ") + w.text;
      return text;
    };
    const std::string header = line_text(top_line), footer = line_text(bottom_line);
    EXPECT_EQ(header, "Genesis 1:1 - Leviticus 10:20 (KJV)") << page;
    // PDF page 1 holds document page 2 of the chosen range, so the footer number is page + 1. The
    // total in the footer is the whole document's count, not the three pages printed.
    EXPECT_EQ(footer, "Page " + std::to_string(page + 1) + " of " + std::to_string(offered)) << page;
  }
  // 15 mm is 15 / 25.4 × 72 ≈ 42.52 points; subtracting 0.5 as a rounding tolerance gives about
  // 42.02.
  const double margin = 15.0 / 25.4 * 72.0 - 0.5;  // points
  for (const PdfWord& w : words) {
    ASSERT_GE(w.x_min, margin) << w.text;
    ASSERT_GE(w.y_min, margin) << w.text;
    ASSERT_LE(w.x_max, w.page_width - margin) << w.text;
    ASSERT_LE(w.y_max, w.page_height - margin) << w.text;
  }

  EXPECT_EQ(ui->PrintDocument(), nullptr);  // the job was cleared
  EXPECT_EQ(statuses, (std::vector<std::string>{"Printing...", ""}));

  // Without a range every page prints: as many as the dialog was offered.
  ui->print_dialog_override = [](int, TPrintChoice* choice) {
    *choice = TPrintChoice{};
    return true;
  };
  printer.setOutputFileName(QString::fromStdString(out.File("all.pdf")));
  ASSERT_TRUE(ui->Commands().PrintHtml("Genesis", html));
  EXPECT_EQ(PdfPageCount(out.File("all.pdf")), offered);
}

TEST_F(ExportUiTest, DisplayHidesTheBibleChoiceWhileShown) {
  TDLGExportVerses* dlg = ui->VerseDialog();
  bool hidden_while_shown = false;
  // DisplayVerses runs the dialog modally and does not return until it closes. The zero-delay
  // timer fires inside that dialog's event loop, so the dialog's state can be checked and filled
  // while it is shown.
  QTimer::singleShot(0, dlg, [&] {
    hidden_while_shown = dlg->ComboBoxVersion->isHidden() && dlg->ButtonFormat->isHidden() &&
                         dlg->ButtonHelp->isHidden() && dlg->windowTitle() == "Display Verse(s)";
    dlg->EditVerseList->setText("Ge 1:1-3");
    dlg->accept();
  });
  ui->DisplayVerses();
  EXPECT_TRUE(hidden_while_shown);
  EXPECT_EQ(verse_list, (TVerseList{1, 2, 3}));
  EXPECT_EQ(description, "User verse list");
  // The version combo is hidden only for Display; once the dialog closes it is visible again for
  // Copy and Export.
  EXPECT_FALSE(dlg->ComboBoxVersion->isHidden());

  // Copy with the second Bible chosen in the combo.
  QTimer::singleShot(0, dlg, [&] {
    dlg->EditVerseList->setText("Joh 3:17");
    // The last combo entry is the one this test expects to be WEB, which the expected clipboard
    // text shows.
    dlg->ComboBoxVersion->setCurrentIndex(dlg->ComboBoxVersion->count() - 1);
    dlg->accept();
  });
  ui->CopyVerses();
  EXPECT_EQ(clipboard, "Joh 3:17  WEB Text of John 3:17.");
  EXPECT_EQ(statuses, (std::vector<std::string>{"Copying verses...", ""}));
}

TEST_F(ExportUiTest, VersesOfTheBiblePanesVersionsGoOutInParallel) {
  // Bibles[0] and Bibles[2] are the KJV and WEB modules of the fixture folder, as the expected
  // texts below confirm.
  const TQMBibleModule* kjv = registry_->Bibles[0].get();
  const TQMBibleModule* web = registry_->Bibles[2].get();
  TExportUiHooks hooks;
  hooks.copy_text = [this](const std::string& s) { clipboard = s; };
  hooks.bible_pane_bible = [kjv] { return kjv; };
  hooks.bible_pane_versions = [kjv, web] { return std::vector<const TQMBibleModule*>{kjv, web}; };
  // Replaces the fixture's ui with one whose hooks report the Bible pane's version list, so that
  // the chooser can offer the parallel entry.
  ui = std::make_unique<TExportUi>(settings, *registry_, &window, hooks);
  TDLGExportVerses* dlg = ui->VerseDialog();
  QString offered;
  QTimer::singleShot(0, dlg, [&] {
    offered = dlg->ComboBoxVersion->currentText();
    dlg->EditVerseList->setText("Joh 3:17 Ge 1:2");
    dlg->accept();
  });
  ui->CopyVerses();
  EXPECT_EQ(offered, QStringLiteral("In parallel: KJV, WEB"));
  EXPECT_EQ(clipboard,
            "Joh 3:17 (KJV)  Text of John 3:17.\r\nJoh 3:17 (WEB)  WEB Text of John 3:17.\r\n\r\n"
            "Ge 1:2 (KJV)  Text of Genesis 1:2.\r\nGe 1:2 (WEB)  WEB Text of Genesis 1:2.");

  // Export of a range: one block per verse, each version tagged.
  const std::string path = out.File("parallel.txt");
  // Stands in for the save dialog and chooses plain text at a fixed path.
  ui->save_dialog_override = [&](std::string* p, bool* html) {
    *p = path;
    *html = false;
    return true;
  };
  QTimer::singleShot(0, dlg, [&] {
    dlg->EditVerseList->setText("Ge 1:2-3");
    dlg->accept();
  });
  ui->ExportVerses();
  std::ifstream in(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Unlike the clipboard text, the exported file ends with a CRLF after its last verse.
  EXPECT_EQ(written,
            "Ge 1:2 (KJV)  Text of Genesis 1:2.\r\nGe 1:2 (WEB)  WEB Text of Genesis 1:2.\r\n\r\n"
            "Ge 1:3 (KJV)  Text of Genesis 1:3.\r\nGe 1:3 (WEB)  WEB Text of Genesis 1:3.\r\n");

  // A single Bible chosen in the combo takes that Bible alone.
  QTimer::singleShot(0, dlg, [&] {
    dlg->EditVerseList->setText("Joh 3:17");
    dlg->ComboBoxVersion->setCurrentIndex(2);
    dlg->accept();
  });
  ui->CopyVerses();
  EXPECT_EQ(clipboard, "Joh 3:17  WEB Text of John 3:17.");
}

TEST_F(ExportUiTest, EnterCopiesAfterTheFormattingDialog) {
  TDLGExportVerses* dlg = ui->VerseDialog();
  TDLGVerseFormat* format = ui->FormatDialog();
  int format_closed = 0;
  QObject::connect(format, &QDialog::finished, format, [&] { ++format_closed; });
  QTimer::singleShot(0, dlg, [&] {
    dlg->EditVerseList->setText("Joh 3:16");
    // The accept is queued before the click, because the click opens the formatting dialog modally
    // and only that dialog's event loop can run the timer.
    QTimer::singleShot(0, format, [format] { format->accept(); });
    dlg->ButtonFormat->click();
    // Back in the chooser with the focus on the formatting button, as after
    // a mouse click on it: Enter must copy, not open the formatting again.
    dlg->ButtonFormat->setFocus();
    // A second reject is queued as a guard: if Enter reopened the formatting dialog, that dialog
    // is closed, and format_closed then counts 2, which fails the check below.
    QTimer::singleShot(0, format, [format] { format->reject(); });  // closes a wrong second showing
    QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Return);
    QTimer::singleShot(0, dlg, [dlg] {
      if (dlg->isVisible()) dlg->reject();  // Enter did not close the chooser
    });
  });
  ui->CopyVerses();
  // The finished signal counts every time the formatting dialog closes, so exactly one showing is
  // expected.
  EXPECT_EQ(format_closed, 1);
  EXPECT_TRUE(dlg->ButtonOk->isDefault());
  EXPECT_EQ(clipboard.rfind("Joh 3:16  For God so loved the world", 0), 0u) << clipboard;
}

TEST_F(ExportUiTest, SavedNameTakesTheChosenFiltersExtension) {
  struct {
    int filter;
    QString typed, file;
    bool html;
  } cases[] = {
      {0, "ps23", "ps23.txt", false},
      {1, "ps23", "ps23.html", true},
      {0, "ps23.html", "ps23.html", false},  // a typed extension stays; the filter decides the format
      {2, "ps23", "ps23", false},
  };
  for (const auto& c : cases) {
    // The non-native dialog is needed because only Qt's own widget dialog has the fileTypeCombo
    // child that this test drives.
    const auto dialog = MakeExportSaveDialog(&window);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(QString::fromStdString(out.path()));
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    dialog->show();
    types->setCurrentIndex(c.filter);
    // setCurrentIndex alone emits currentIndexChanged but not activated, and activated is the
    // signal a user's choice sends.
    Q_EMIT types->activated(c.filter);  // as a user's choice does
    ASSERT_EQ(dialog->selectedNameFilter(), dialog->nameFilters()[c.filter]);
    dialog->selectFile(c.typed);
    // The accept goes through the meta-object system because accept is a slot of the dialog.
    QMetaObject::invokeMethod(dialog.get(), "accept");
    std::string path;
    bool html = false;
    // For example, filter 0 with "ps23" gives ps23.txt as text, filter 1 gives ps23.html as HTML,
    // and filter 2 keeps the name as typed.
    ASSERT_TRUE(ReadExportSaveDialog(*dialog, &path, &html)) << c.typed.toStdString();
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(), c.file) << c.filter;
    EXPECT_EQ(html, c.html) << c.filter;
  }
}

TEST_F(ExportUiTest, InputDialogsShowTheirWholeTitle) {
  const QString caption = QStringLiteral("Copy range of Scofield Reference Notes");
  const auto dialog = MakeInputDialog(&window, caption, QStringLiteral("Enter verse references to copy:"), {});
  dialog->show();
  EXPECT_GE(dialog->width(), WidthForTitle(caption));
  // The width needed for the title is larger than the caption's text advance alone.
  EXPECT_GT(WidthForTitle(caption), QFontMetrics(QApplication::font()).horizontalAdvance(caption));
  EXPECT_EQ(dialog->windowTitle(), caption);
}

TEST_F(ExportUiTest, FormatDialogExampleFollowsTheControls) {
  TDLGVerseFormat* dlg = ui->FormatDialog();
  dlg->SetOptions(TVerseFormatOptions{});
  // Default options produce an example that starts with the reference John 1:1-13.
  EXPECT_EQ(dlg->Memo->toPlainText().left(10), QStringLiteral("Joh 1:1-13"));
  dlg->RGStyle->button(3)->click();
  dlg->CheckBoxVersionTag->click();
  EXPECT_EQ(dlg->Options().VerseExportStyle, 3);
  EXPECT_TRUE(dlg->Options().IncludeVersionTag);
  EXPECT_TRUE(dlg->Memo->toPlainText().endsWith(QStringLiteral("(John 1:1-13 KJV)")));
  EXPECT_EQ(settings.VerseExportStyle, 0);  // only OK stores the options
}

TEST_F(ExportUiTest, FindFirstAndNextInTheShownEntry) {
  const TQMDictionaryModule& lexicon = *registry_->GreekLexicon;  // "Article n." entries, 25 the article
  THtmlView view;
  int shown = -1;
  TResourceSearchPane pane;
  // Until a unit is shown, the current place is 0, so the search starts from the first entry.
  pane.current_place = [&] { return shown < 0 ? 0 : shown; };
  pane.show_unit = [&](int unit) {
    shown = unit;
    view.LoadHtml(lexicon.GetEntryText(unit) + " and to love again");
  };
  // Find First and Find Next search the text loaded into the view, which is the entry followed by
  // " and to love again".
  pane.find_in_shown_text = [&](const std::string& text, bool cs) { return FindInHtmlView(view, text, cs); };

  TResourceSearchUi search(&window, [](const std::string&) {});
  std::vector<std::string> captions;
  std::deque<TFindRequest> script = {{TFindButton::kFindFirst, "LOVE", false},
                                     {TFindButton::kFindNext, "LOVE", false},
                                     {TFindButton::kCancel, "", false}};
  std::vector<int> caret_after;
  // Each time the search dialog would show, this records its caption and where the selection ends,
  // then answers with the next request in the script. Entry 1 is therefore the position after Find
  // First and entry 2 the position after Find Next.
  search.dialog_override = [&](const std::string& caption) {
    captions.push_back(caption);
    caret_after.push_back(view.textCursor().selectionEnd());
    TFindRequest r = script.front();
    script.pop_front();
    return r;
  };
  search.SearchBook(lexicon, pane);
  // Units are numbered from 0, so unit 24 is article 25.
  EXPECT_EQ(shown, 24);  // the article of 25: "to love (in a social or moral sense)"
  EXPECT_EQ(captions[0], "Search Strong's Greek Dictionary");
  ASSERT_EQ(caret_after.size(), 3u);
  EXPECT_LT(caret_after[1], caret_after[2]);  // Find Next moved within the entry
  EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("love"));
}

TEST_F(ExportUiTest, TopicGuideWindow) {
  TTopicGuideForm form(settings, *registry_, &window);
  std::vector<TTopicAction> opened;
  form.open_result = [&](const TTopicAction& a) { opened.push_back(a); };
  form.SearchFor("ge 1:1");
  // The search text is normalised into a full reference.
  EXPECT_EQ(form.EditTopic->text(), QStringLiteral("Genesis 1:1"));
  ASSERT_GE(form.TreeView->topLevelItemCount(), 1);
  QTreeWidgetItem* bibles = form.TreeView->topLevelItem(0);
  EXPECT_EQ(bibles->text(0), QStringLiteral("BIBLES for Genesis 1:1"));
  ASSERT_GE(bibles->childCount(), 2);
  EXPECT_TRUE(opened.empty());
  // Making a result the current item opens it through open_result; only the second Bible result is
  // opened here.
  form.TreeView->setCurrentItem(bibles->child(1));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].kind, TTopicTarget::kBible);
  EXPECT_EQ(opened[0].position, 1);
  EXPECT_EQ(opened[0].ref_verse, 1);
  EXPECT_TRUE(form.StatusText().endsWith(QStringLiteral("matches. Click on an item to load in viewer.")));

  // Text made only of spaces is refused with a message, and the earlier result stays in the tree.
  form.EditTopic->setText("   ");
  form.Search();
  EXPECT_EQ(messages, std::vector<std::string>{"Please enter text."});
  EXPECT_EQ(form.TreeView->topLevelItemCount(), static_cast<int>(form.Result().nodes.size()));  // unchanged
}

}  // namespace
}  // namespace qm::gui
