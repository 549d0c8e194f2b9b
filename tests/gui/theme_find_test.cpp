// Themes and find in page in the desktop program over the fixture folder:
// View > Theme recolours the widgets and every pane and is remembered,
// chosen colours win over the theme, printing keeps the light colours; the
// find bar of the Bible and verse list panes finds, counts, highlights,
// wraps and closes.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "core/render/theme.h"
#include "core/shell/message_sink.h"
#include "gui/app/main_window.h"
#include "gui/app/qt_settings_store.h"
#include "gui/dialogs/export_dialogs.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/html/screen_theme.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/frame_text_view.h"
#include "gui/panes/verse_list_pane.h"
#include "gui/widgets/find_bar.h"
#include "support/gui_fixture.h"
#include "support/test_support.h"

namespace qm::gui {
namespace {

using qm::testing::TempDir;

// The foreground colours of the fragments of a document that carry text.
std::vector<QColor> TextColors(QTextDocument* doc) {
  // Fragments with no explicit foreground are skipped, so text drawn in the view's palette colour
  // does not appear here.
  std::vector<QColor> colors;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush)) {
        colors.push_back(it.fragment().charFormat().foreground().color());
      }
    }
  }
  return colors;
}

// PlainColor turns the TColor into a value comparable with the collected QColors.
bool HasColor(const std::vector<QColor>& colors, TColor c) {
  return std::find(colors.begin(), colors.end(), PlainColor(c)) != colors.end();
}

class ThemeFindTest : public ::testing::Test {
 protected:
  // One program folder, built once for the suite and held on the heap; TearDownTestSuite deletes
  // it.
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    qm::testing::BuildProgramFolder(folder_->path());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void TearDown() override {
    // The window goes first, before the application-wide theme is set back.
    window_.reset();
    // The next test starts from the desktop's look.
    ApplyScreenTheme(TSettings{});
  }

  TMainWindow* Start() {
    window_.reset();
    // A fresh store over the same settings file each time, so a second Start in one test reads
    // what the first window saved.
    store_ = std::make_unique<TQtSettingsStore>(QString::fromStdString(settings_dir_.File("settings.conf")));
    TMainWindowOptions o;
    o.program_folder = folder_->path();
    o.store = store_.get();
    o.sink = &sink_;
    o.splash = false;
    window_ = std::make_unique<TMainWindow>(o);
    // A failed start-up returns nullptr, which every test asserts against; the window is shown and
    // exposed so its views have real sizes and can take focus.
    if (!window_->Startup()) return nullptr;
    window_->resize(1000, 700);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return window_.get();
  }
  THtmlView* BibleView() const { return window_->BiblePane()->Frame()->View(); }
  void Close() {
    // Closed as a user would close it, then destroyed.
    window_->close();
    window_.reset();
  }

  // inline static lets the pointer be defined in the class; it is null outside the suite's
  // lifetime.
  static inline TempDir* folder_ = nullptr;
  TempDir settings_dir_;
  std::unique_ptr<TQtSettingsStore> store_;
  TMessageList sink_;
  std::unique_ptr<TMainWindow> window_;
};

TEST_F(ThemeFindTest, DarkThemeRecoloursWidgetsAndPanesAndIsRemembered) {
  ASSERT_NE(Start(), nullptr);
  const TThemeColors& dark = ThemeColors(TTheme::kDark);
  // Light is the theme of fresh settings.
  EXPECT_TRUE(window_->ActionThemeLight->isChecked());
  EXPECT_FALSE(IsDarkPalette(QApplication::palette()));

  window_->ActionThemeDark->trigger();
  EXPECT_TRUE(window_->ActionThemeDark->isChecked());
  EXPECT_TRUE(IsDarkPalette(QApplication::palette()));
  // Both panes' views take the dark base, text and selection colours.
  for (THtmlView* view : {BibleView(), window_->VerseListPane()->Frame()->View()}) {
    EXPECT_EQ(view->palette().color(QPalette::Base), PlainColor(dark.Background));
    EXPECT_EQ(view->palette().color(QPalette::Text), PlainColor(dark.Text));
    EXPECT_EQ(view->palette().color(QPalette::Highlight), PlainColor(dark.SelectedBackground));
  }
  // The page colours the renderer writes take the dark colours: the Bible
  // text, and a search word highlighted in the verse list.
  EXPECT_TRUE(HasColor(TextColors(BibleView()->document()), dark.Text));
  // John 13:34 in the fixture contains "love", so the search word is highlighted in the list.
  const auto verse = static_cast<uint16_t>(window_->Registry().ReferenceBible->GetVerseIndex(43, 13, 34));
  window_->VerseListPane()->ShowVerseList({verse}, {"love"}, "love", false);
  const std::vector<QColor> list = TextColors(window_->VerseListPane()->Frame()->View()->document());
  EXPECT_TRUE(HasColor(list, dark.SearchKey));
  // The default key highlight colour is replaced, not kept alongside the dark one.
  EXPECT_FALSE(HasColor(list, TSettings{}.KeyHiLightColor));

  Close();
  // Restarting over the same settings file shows that the dark theme was saved.
  ASSERT_NE(Start(), nullptr);
  EXPECT_TRUE(window_->ActionThemeDark->isChecked());
  EXPECT_EQ(BibleView()->palette().color(QPalette::Base), PlainColor(dark.Background));

  window_->ActionThemeLight->trigger();
  EXPECT_FALSE(IsDarkPalette(QApplication::palette()));
  // Back to light, the base colour is no longer the dark one.
  EXPECT_NE(BibleView()->palette().color(QPalette::Base), PlainColor(dark.Background));
}

TEST_F(ThemeFindTest, ChosenColoursWinAndFollowSystemReadsTheDesktop) {
  ASSERT_NE(Start(), nullptr);
  // The expected QColor shows how the value is read: the low byte is red, so 0x00E0FFFF gives red
  // FF, green FF, blue E0.
  window_->Settings().BibleView.BackgroundColor = 0x00E0FFFF;  // light yellow, chosen
  window_->ActionThemeDark->trigger();
  EXPECT_EQ(BibleView()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE0));
  // The verse list has no chosen colour, so it follows the dark theme.
  EXPECT_EQ(window_->VerseListPane()->Frame()->View()->palette().color(QPalette::Base),
            PlainColor(ThemeColors(TTheme::kDark).Background));

  // The offscreen desktop is light.
  window_->ActionThemeSystem->trigger();
  EXPECT_TRUE(window_->ActionThemeSystem->isChecked());
  // Follow system picks dark or light from the desktop palette, whichever that is.
  EXPECT_EQ(ScreenTheme(), IsDarkPalette(DesktopPalette()) ? TTheme::kDark : TTheme::kLight);
}

TEST_F(ThemeFindTest, PagesShowTheThemeColoursButPrintTheirOwn) {
  TSettings settings;
  ApplyScreenTheme(settings);
  // The dark theme is what ScreenColorMap then holds for PrepareHtmlForDisplay below.
  settings.Theme = kThemeDark;
  ApplyScreenTheme(settings);
  // The default key highlight (red) in both spellings, and a colour no
  // setting holds.
  const std::string page =
      "<font color=\"#FF0000\">a</font> - <font color=FF0000>b</font> - <font color=123456>c</font>";
  // On screen both spellings of red, with # and bare, become #FF8080 under the dark map; 123456
  // matches no setting and is kept, written with #.
  const QString shown = PrepareHtmlForDisplay(page, InstalledScriptFonts(), &ScreenColorMap());
  EXPECT_EQ(shown.count(QStringLiteral("#FF8080"), Qt::CaseInsensitive), 2) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("#123456")));

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(settings_dir_.File("out.pdf")));
  // Laying out for the printer ignores the screen map: both reds stay FF0000.
  const std::unique_ptr<QTextDocument> doc = LayOutForPrinter(page, printer);
  const std::vector<QColor> printed = TextColors(doc.get());
  EXPECT_EQ(std::count(printed.begin(), printed.end(), QColor(0xFF, 0, 0)), 2);
}

TEST_F(ThemeFindTest, FindBarFindsCountsWrapsHighlightsAndCloses) {
  ASSERT_NE(Start(), nullptr);
  TFindBar* bar = window_->BiblePane()->Frame()->FindBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  BibleView()->setFocus();
  // Ctrl+F on the focused view opens its pane's bar and moves focus to the search field.
  QTest::keyClick(BibleView(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_TRUE(bar->EditFind->hasFocus());

  // The words as typed, any case; the plain text tells how often it occurs.
  const QString text = BibleView()->document()->toPlainText().toLower();
  // The expected count comes from the view's own plain text, lower-cased, because matching ignores
  // case.
  const int expected = static_cast<int>(text.count(QStringLiteral("text of")));
  // At least three matches make the wrap checks meaningful: with three, Return goes from 0 to 1,
  // Shift+Return back to 0, Previous wraps to 2, then Next twice gives 0 and then 1, the second
  // match.
  ASSERT_GE(expected, 3);
  QTest::keyClicks(bar->EditFind, QStringLiteral("TEXT of"));
  EXPECT_EQ(bar->MatchCount(), expected);
  EXPECT_EQ(bar->CurrentMatch(), 0);
  EXPECT_EQ(BibleView()->textCursor().selectedText().toLower(), QStringLiteral("text of"));
  // CurrentMatch is zero-based; the label counts from one.
  EXPECT_EQ(bar->LabelCount->text(), QStringLiteral("1 of %1").arg(expected));

  QTest::keyClick(bar->EditFind, Qt::Key_Return);
  EXPECT_EQ(bar->CurrentMatch(), 1);
  const int second = BibleView()->textCursor().selectionStart();
  QTest::keyClick(bar->EditFind, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(bar->CurrentMatch(), 0);
  bar->ButtonPrevious->click();  // wraps to the last
  EXPECT_EQ(bar->CurrentMatch(), expected - 1);
  bar->ButtonNext->click();      // and back to the first
  bar->ButtonNext->click();
  EXPECT_EQ(BibleView()->textCursor().selectionStart(), second);

  // No extra selections until Highlight all is checked, then one per match.
  EXPECT_TRUE(BibleView()->extraSelections().isEmpty());
  bar->CheckHighlightAll->setChecked(true);
  EXPECT_EQ(BibleView()->extraSelections().size(), expected);

  // A word that is not there.
  bar->EditFind->clear();
  QTest::keyClicks(bar->EditFind, QStringLiteral("zzyzx"));
  EXPECT_EQ(bar->MatchCount(), 0);
  EXPECT_EQ(bar->LabelCount->text(), QStringLiteral("No matches"));
  // FindNext reports false when nothing matches.
  EXPECT_FALSE(bar->FindNext());

  // Escape closes the bar, drops the highlights and gives focus back to the view.
  QTest::keyClick(bar->EditFind, Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(BibleView()->extraSelections().isEmpty());
  EXPECT_TRUE(BibleView()->hasFocus());
}

TEST_F(ThemeFindTest, FindBarFollowsTheNewPageAndServesTheVerseList) {
  ASSERT_NE(Start(), nullptr);
  TFindBar* bar = window_->BiblePane()->Frame()->FindBar();
  bar->Open();
  QTest::keyClicks(bar->EditFind, QStringLiteral("text of"));
  // Changing chapter with the bar open recounts on the new page; qWait runs the event loop briefly
  // before the count is taken.
  window_->BiblePane()->ActionNextChapter->trigger();
  QTest::qWait(20);
  const int expected =
      static_cast<int>(BibleView()->document()->toPlainText().toLower().count(QStringLiteral("text of")));
  EXPECT_EQ(bar->MatchCount(), expected);
  // No match is selected on the new page until the user moves to one.
  EXPECT_EQ(bar->CurrentMatch(), -1);

  // The verse list has its own bar; Ctrl+F there leaves the Bible's alone.
  THtmlView* list = window_->VerseListPane()->Frame()->View();
  TFindBar* list_bar = window_->VerseListPane()->Frame()->FindBar();
  ASSERT_NE(list_bar, bar);
  // Closing the Bible's bar first lets the last check show that Ctrl+F in the list did not reopen
  // it.
  bar->Close();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(list_bar->isVisible());
  EXPECT_FALSE(bar->isVisible());
}

}  // namespace
}  // namespace qm::gui
