// The HTML display adapter: what the panes rely on from QTextBrowser.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextTable>
#include <QDialog>
#include <QLabel>
#include <QToolTip>
#include <QTextDocument>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "core/modules/bible_module.h"
#include "core/modules/bible_writer.h"
#include "core/render/display_markup.h"
#include "core/render/text_view_renderer.h"
#include "core/shell/settings.h"
#include "gui/dialogs/export_dialogs.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/html/screen_theme.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/user_prompts.h"
#include "support/ui_driver.h"
#include "support/test_support.h"

namespace qm::gui {
namespace {

std::string AllLinkBytes() {
  std::string s = "x:";
  for (int c = 48; c <= 252; ++c) s.push_back(static_cast<char>(c));
  return s;
}

class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.resize(500, 300);
    view.SetDefaults("DejaVu Sans", 10, Qt::white, Qt::black);
  }
  // Window point of the middle of the character at display position pos.
  QPoint PointOf(int pos) {
    QTextCursor c(view.document());
    c.setPosition(pos);
    QRect r = view.cursorRect(c);
    return QPoint(r.left() + 3, r.center().y());
  }
  QTextCursor CursorAt(size_t pos) {
    QTextCursor c(view.document());
    c.setPosition(static_cast<int>(pos));
    return c;
  }
  THtmlView view;
};

TEST_F(HtmlViewTest, ClickReportsRawTargetByteForByte) {
  const std::string targets[] = {
      "h:430", "lp:26046", "pn:100", AllLinkBytes(), "vrl:0<>\\^`{|}?#%&a", std::string("q:\x81\x8D\x8F\x90\x9D\xA0\xFC"),
  };
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  for (const std::string& t : targets) {
    std::string html = "start <a href=\"" + t + "\">LINK</a> end";
    view.LoadHtml(html);
    QSignalSpy clicked(&view, &THtmlView::LinkClicked);
    QSignalSpy hovered(&view, &THtmlView::LinkHovered);
    const int pos = static_cast<int>(view.PlainText().find("LINK")) + 1;
    QMouseEvent move(QEvent::MouseMove, PointOf(pos), view.viewport()->mapToGlobal(PointOf(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, PointOf(pos));
    ASSERT_EQ(clicked.count(), 1) << t;
    EXPECT_EQ(clicked.at(0).at(0).value<std::string>(), t);
    ASSERT_GE(hovered.count(), 1);
    EXPECT_EQ(hovered.at(0).at(0).value<std::string>(), t);
    EXPECT_EQ(view.HoveredLink(), t);
  }
}

TEST_F(HtmlViewTest, ColoursWithoutHashAreDrawnInTheirColour) {
  view.LoadHtml("<font color=\"FF0000\">red</font> <font color=008000>green</font> <font color=\"#0000FF\">blue</font>");
  struct Case {
    const char* word;
    QColor colour;
  } cases[] = {{"red", QColor(255, 0, 0)}, {"green", QColor(0, 128, 0)}, {"blue", QColor(0, 0, 255)}};
  for (const Case& c : cases) {
    const int pos = static_cast<int>(view.PlainText().find(c.word));
    QTextCursor cur(view.document());
    cur.setPosition(pos + 1);
    EXPECT_EQ(cur.charFormat().foreground().color(), c.colour) << c.word;
  }
}

TEST_F(HtmlViewTest, AnchorPositionIsTheFirstCharacterOfTheLabel) {
  view.LoadHtml(
      "<table><tr><td><a name=\"#1\"><b>Genesis&nbsp;1:1</b></a></td><td>In the beginning</td></tr>"
      "<tr><td><a name=\"#2\"><b>Genesis&nbsp;1:2</b></a></td><td>And the earth</td></tr></table>"
      "<a name=\"#3\"><sup>3</sup></a>&nbsp;And God said");
  const std::string text = view.PlainText();
  struct Case {
    const char* anchor;
    const char* label;
  } cases[] = {{"#1", "Genesis 1:1"}, {"#2", "Genesis 1:2"}, {"#3", "3 And"}};
  for (const Case& c : cases) {
    const int pos = view.AnchorPosition(c.anchor);
    ASSERT_GE(pos, 0) << c.anchor;
    view.SetSelection(pos, static_cast<int>(std::string(c.label).size()));
    EXPECT_EQ(view.SelectedText(), c.label);
  }
  EXPECT_EQ(view.AnchorPosition("#4"), -1);
}

TEST_F(HtmlViewTest, LegacyFontRunsBecomeUnicode) {
  view.LoadHtml("A <font face=\"Symbol\" color=\"008000\">qeoV</font> B <font face=\"Basic Hebrew\">x</font>");
  const QString text = view.document()->toPlainText();
  EXPECT_TRUE(text.contains(QString::fromUtf8("θεος"))) << text.toStdString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("A "))) << "text outside the runs is unchanged";
  // The faces were replaced by an installed family that has the script.
  const int pos = static_cast<int>(text.indexOf(QChar(0x03B8)));
  QTextCursor cur(view.document());
  cur.setPosition(pos + 1);
  EXPECT_NE(cur.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Symbol"));
}

// A link that carries its face and colour (one element per Strong's word)
// shows as the same link with a <font> inside it did: the same letters of
// the script, family, colour, underline and target, on screen (themed
// colours) and in print (the page's own), also with the link nested in
// highlighting and followed by text in no legacy face.
TEST_F(HtmlViewTest, LinkWithFaceAndColourShowsAsLinkAroundFont) {
  const std::string one =
      "A <a href=\"h:430\" face=\"Basic Hebrew\" color=\"008000\">\xE0\xEC</a> "
      "<b><font color=\"#FF0000\"> B <a href=\"g:3056\" face=\"Symbol\" color=\"008000\">logoV</a></font></b> "
      "<a href=\"lc:0,0\" color=\"008080\">CMT</a> logoV <a href=\"g:1\" face=\"Symbol\">a<b>b</a>c";
  const std::string two =
      "A <a href=\"h:430\"><font face=\"Basic Hebrew\" color=\"008000\">\xE0\xEC</font></a> "
      "<b><font color=\"#FF0000\"> B <a href=\"g:3056\"><font face=\"Symbol\" color=\"008000\">logoV</font></a></font></b> "
      "<a href=\"lc:0,0\"><font color=\"008080\">CMT</font></a> logoV <a href=\"g:1\"><font face=\"Symbol\">a<b>b</font></a>c";
  // Character by character: the letter and what the display draws it with.
  auto shown = [](const std::string& html, const TThemeColorMap* colors) {
    QTextDocument doc;
    doc.setHtml(PrepareHtmlForDisplay(html, InstalledScriptFonts(), colors));
    std::vector<std::tuple<QChar, QStringList, QColor, bool, QString>> chars;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        for (QChar c : it.fragment().text()) {
          chars.emplace_back(c, f.fontFamilies().toStringList(),
                             f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(),
                             f.fontUnderline(), f.anchorHref());
        }
      }
    }
    return chars;
  };
  for (const TThemeColorMap* colors : {static_cast<const TThemeColorMap*>(nullptr), &ScreenColorMap()}) {
    const auto got = shown(one, colors);
    EXPECT_EQ(got, shown(two, colors));
    QString text;
    for (const auto& c : got) text += std::get<0>(c);
    for (const char* part : {"\u05D0\u05DC", "\u03BB\u03BF\u03B3\u03BF\u03C2", "CMT logoV \u03B1\u03B2c"}) {
      EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << text.toStdString();
    }
  }
}

TEST_F(HtmlViewTest, ScrollToAnchorBeforeShowLandsOnTheAnchor) {
  std::string html;
  for (int v = 1; v <= 200; ++v) html += "<a name=\"#" + std::to_string(v) + "\"><b>Verse " + std::to_string(v) + "</b></a> text<br>";
  view.LoadHtml(html);
  ASSERT_TRUE(view.ScrollToAnchorName("#150"));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTest::qWait(20);
  const int y = view.PositionY(view.AnchorPosition("#150"));
  EXPECT_GT(y, 0);
  EXPECT_EQ(view.ScrollPos(), std::min(y, view.verticalScrollBar()->maximum()));
}

// A long page of one block per verse (or one table per row) is laid out
// only as far as showing it needs; scrolling to a late verse right after the
// load lands on it at once and stays there once the rest is laid out.
TEST_F(HtmlViewTest, LongPageShowsBeforeItIsLaidOutAndScrollsToLateVerses) {
  const std::string filler = " and the word of the Lord came again, saying unto them all these things";
  std::string blocks, tables;
  std::vector<int32_t> block_parts, table_parts;
  for (int v = 1; v <= 400; ++v) {
    const std::string anchor = "<a name=\"#" + std::to_string(v) + "\"><b>Verse " + std::to_string(v) + "</b></a>";
    if (v > 1) block_parts.push_back(static_cast<int32_t>(blocks.size()));
    if (v > 1) table_parts.push_back(static_cast<int32_t>(tables.size()));
    blocks += "<div>" + anchor + filler + filler + "</div>";
    tables += "<table width=100%><tr><td width=10%>" + anchor + "</td><td width=45%>" + filler +
              "</td><td width=45%>" + filler + "</td></tr></table>";
  }
  view.resize(500, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Each page loaded whole and loaded in parts (the rest following in steps).
  struct Page {
    const char* name;
    const std::string* html;
    std::vector<int32_t> parts;
  } pages[] = {{"blocks", &blocks, {}}, {"tables", &tables, {}}, {"blocks in parts", &blocks, block_parts},
               {"tables in parts", &tables, table_parts}};
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    view.LoadHtml(*page.html, page.parts);
    EXPECT_FALSE(view.LaidOutWhole()) << "the page is laid out only as far as shown";
    EXPECT_EQ(view.Loading(), !page.parts.empty());
    for (const char* name : {"#380", "#400"}) {
      ASSERT_TRUE(view.ScrollToAnchorName(name));
      const int y = view.PositionY(view.AnchorPosition(name));
      ASSERT_GT(y, 0);
      const int wanted = view.ScrollPos();
      EXPECT_GT(wanted, 0) << name;
      EXPECT_LE(wanted, y) << name;
      EXPECT_GE(wanted + view.ClientHeight(), y) << name << " is in view";
      // The rest of the layout follows while the page is shown.
      for (int i = 0; i < 500 && !view.LaidOutWhole(); ++i) QTest::qWait(5);
      ASSERT_TRUE(view.LaidOutWhole());
      EXPECT_EQ(view.ScrollPos(), wanted) << name;
      EXPECT_EQ(view.PositionY(view.AnchorPosition(name)), y) << name;
      view.LoadHtml(*page.html, page.parts);
    }
  }
  // The last verse ends up at the bottom of the fully laid-out page.
  view.verticalScrollBar()->setValue(0);
  ASSERT_TRUE(view.ScrollToAnchorName("#400"));
  for (int i = 0; i < 500 && !view.LaidOutWhole(); ++i) QTest::qWait(5);
  QTest::qWait(20);
  EXPECT_EQ(view.ScrollPos(), view.verticalScrollBar()->maximum());
  EXPECT_GT(view.ScrollPos(), 0);
}

TEST_F(HtmlViewTest, ContextMenuReportsLinkWordAndCaret) {
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.LoadHtml("plain words <a href=\"g:25\">agape</a> after");
  QSignalSpy right(&view, &THtmlView::RightClicked);
  const int pos = static_cast<int>(view.PlainText().find("agape")) + 2;
  QContextMenuEvent ev(QContextMenuEvent::Mouse, PointOf(pos), view.viewport()->mapToGlobal(PointOf(pos)));
  QApplication::sendEvent(view.viewport(), &ev);
  ASSERT_EQ(right.count(), 1);
  EXPECT_EQ(right.at(0).at(0).value<std::string>(), "g:25");
  EXPECT_EQ(right.at(0).at(1).value<std::string>(), "agape");
  EXPECT_NEAR(right.at(0).at(3).toInt(), pos, 1);
}

// A verse list in columns with footnotes: the verse text keeps most of the
// row and the table never overruns the view (no horizontal scroll bar), at
// any width of the pane.
TEST_F(HtmlViewTest, VerseColumnsWithFootnotesFitTheViewWidth) {
  qm::testing::TempDir dir;
  BibleModuleInfo info;
  info.title = "Footnoted Bible";
  info.abbrev = "FNB";
  info.footnotes = true;
  // Genesis 1:3-5 with the footnotes of a real Bible.
  const std::string path = qm::testing::BuildStandardBible(dir.File("fnb.qmb"), info, [](int index, int, int, int) {
    switch (index) {
      case 3: return std::optional<std::string>("And God said, Let there be light: and there was light.");
      case 4:
        return std::optional<std::string>(
            "And God saw the light, that it was good: and God divided the light from the darkness."
            "{the light from\x85: Heb. between the light and between the darkness}");
      default:
        return std::optional<std::string>(
            "And God called the light Day, and the darkness he called Night. And the evening and the morning "
            "were the first day.{And the evening\x85: Heb. And the evening was, and the morning was etc.}");
    }
  });
  TQMBibleModule bible(path);
  TSettings settings;
  TTextViewRenderer renderer(settings);
  TRenderRequest request;
  request.Bibles = {&bible};
  request.View = settings.VerseListView;
  request.View.ShowFootnotes = true;
  request.Paged = true;
  for (uint16_t v = 3; v <= 5; ++v) request.Verses.push_back(v);
  request.Keys = {"light"};
  request.ShowReferences = true;
  const TRenderResult rendered = renderer.Render(request);
  view.SetDefaults("Arial", 10, Qt::white, Qt::black);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.LoadHtml(rendered.Html);
  for (int width = 300; width <= 1200; width += 30) {
    view.resize(width, 300);
    QApplication::processEvents();
    EXPECT_LE(view.document()->size().width(), view.viewport()->width()) << width;
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0) << width;
    // The verse text starts within the first third and its footnote
    // beyond the middle of the row.
    const int text_x = view.cursorRect(CursorAt(view.PlainText().find("And God saw"))).left();
    const int note_x = view.cursorRect(CursorAt(view.PlainText().find("1. the light"))).left();
    EXPECT_LT(text_x, view.viewport()->width() / 3) << width;
    EXPECT_GT(note_x, view.viewport()->width() / 2) << width;
  }
}

// Parallel versions: a version whose verses are Hebrew reads right to left
// in its own column, the others left to right, and every row lines up.
TEST_F(HtmlViewTest, ParallelHebrewColumnReadsRightToLeft) {
  qm::testing::TempDir dir;
  BibleModuleInfo latin;
  latin.title = "Latin Letters";
  latin.abbrev = "LAT";
  BibleModuleInfo hebrew;
  hebrew.title = "Hebrew Letters";
  hebrew.abbrev = "HEB";
  TQMBibleModule a(qm::testing::BuildStandardBible(dir.File("a.qmb"), latin));
  TQMBibleModule b(qm::testing::BuildStandardBible(dir.File("b.qmb"), latin));
  TQMBibleModule h(qm::testing::BuildStandardBible(dir.File("h.qmb"), hebrew, [](int, int, int, int) {
    return std::optional<std::string>("\x01\xE1\xF8\xE0\xF9\xE9\xFA \xE1\xF8\xE0\x08");
  }));
  TSettings settings;
  TTextViewRenderer renderer(settings);
  TRenderRequest request;
  request.Bibles = {&a, &h, &b};
  request.Verses = {1, 2, 3};
  view.resize(700, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.LoadHtml(renderer.Render(request).Html);
  // The header, then a table per verse, all of the same columns.
  std::vector<QTextTable*> tables;
  for (QTextFrame* f : view.document()->rootFrame()->childFrames()) {
    if (auto* t = qobject_cast<QTextTable*>(f)) tables.push_back(t);
  }
  ASSERT_EQ(tables.size(), 4u);
  for (QTextTable* t : tables) {
    ASSERT_EQ(t->rows(), 1);
    ASSERT_EQ(t->columns(), 5);  // label, three versions, notes
  }
  for (int row = 1; row < 4; ++row) {
    QTextTable* table = tables[static_cast<size_t>(row)];
    // The columns line up with the header's.
    for (int column : {1, 3}) {
      EXPECT_EQ(view.cursorRect(table->cellAt(0, column).firstCursorPosition()).left(),
                view.cursorRect(tables[0]->cellAt(0, column).firstCursorPosition()).left())
          << row << "," << column;
    }
    const QTextBlock latin_block = table->cellAt(0, 1).firstCursorPosition().block();
    const QTextBlock hebrew_block = table->cellAt(0, 2).firstCursorPosition().block();
    EXPECT_EQ(hebrew_block.textDirection(), Qt::RightToLeft) << row;
    EXPECT_EQ(latin_block.textDirection(), Qt::LeftToRight) << row;
    EXPECT_TRUE(hebrew_block.text().startsWith(QChar(0x05D1))) << hebrew_block.text().toStdString();
    // The Hebrew text starts at the right and runs leftwards.
    const QRect first_letter = view.cursorRect(QTextCursor(hebrew_block));
    const QRect end = view.cursorRect(table->cellAt(0, 2).lastCursorPosition());
    EXPECT_GT(first_letter.left(), end.left()) << row;
  }
}

// A verse of a Latin-script Bible that opens with a Hebrew letter (the
// stanza letter of an acrostic psalm) is laid out left to right in the
// column view, its letter a short right to left run inside it.
TEST_F(HtmlViewTest, VerseOpeningWithAHebrewLetterReadsLeftToRight) {
  qm::testing::TempDir dir;
  BibleModuleInfo latin;
  latin.title = "Latin Letters";
  latin.abbrev = "LAT";
  TQMBibleModule a(qm::testing::BuildStandardBible(dir.File("a.qmb"), latin, [](int, int, int, int) {
    return std::optional<std::string>("\x01\xFA\x08 TAU. Let my cry come near.");
  }));
  TSettings settings;
  TTextViewRenderer renderer(settings);
  TRenderRequest request;
  request.Bibles = {&a};
  request.Verses = {1};
  view.LoadHtml(renderer.Render(request).Html);
  QTextTable* table = nullptr;
  for (QTextFrame* f : view.document()->rootFrame()->childFrames()) {
    if (auto* t = qobject_cast<QTextTable*>(f)) table = t;
  }
  ASSERT_NE(table, nullptr);
  const QTextBlock text = table->cellAt(0, 1).firstCursorPosition().block();
  ASSERT_TRUE(text.text().startsWith(QChar(0x05EA))) << text.text().toStdString();
  EXPECT_EQ(text.textDirection(), Qt::LeftToRight);

  // In paragraph mode the verse number comes first, which has no direction:
  // the block still reads left to right.
  request.View.ParaMode = true;
  view.LoadHtml(renderer.Render(request).Html);
  const QTextBlock paragraph = view.document()->firstBlock();
  ASSERT_TRUE(paragraph.text().contains(QChar(0x05EA))) << paragraph.text().toStdString();
  EXPECT_EQ(paragraph.textDirection(), Qt::LeftToRight);
}

// Pages that name files and devices to load. The folder holds a regular
// file and a FIFO with no writer; a watch on the folder sees any open, and
// a helper thread sees a reader on the FIFO (opening it would block) and
// releases it, so a faulty display fails the test instead of hanging it.
class HostilePageTest : public HtmlViewTest {
 protected:
  void SetUp() override {
    HtmlViewTest::SetUp();
    secret_ = dir_.File("secret.txt");
    fifo_ = dir_.File("fifo");
    std::ofstream(secret_) << "root:x:0:0\n";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    watch_ = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch_, 0);
    ASSERT_GE(inotify_add_watch(watch_, dir_.path().c_str(), IN_OPEN | IN_ACCESS), 0);
    releaser_ = std::thread([this] {
      while (!done_) {
        const int w = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (w >= 0) {  // only possible while someone has it open to read
          fifo_reader_ = true;
          close(w);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  void TearDown() override {
    done_ = true;
    releaser_.join();
    close(watch_);
  }
  // Names of the files in the folder opened or read since the last call.
  std::vector<std::string> Opened() {
    std::vector<std::string> names;
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t n = read(watch_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
        names.push_back(ev->len > 0 ? ev->name : "(folder)");
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    }
    return names;
  }
  std::vector<std::string> Pages() const {
    std::vector<std::string> pages;
    for (const std::string& f :
         std::vector<std::string>{secret_, fifo_, "file://" + fifo_, "/dev/zero", "/dev/urandom"}) {
      pages.push_back("<img src=\"" + f + "\">");
      pages.push_back("<link rel=stylesheet href=\"" + f + "\">text");
      pages.push_back("<p style=\"background-image: url(" + f + ")\">text</p>");
      pages.push_back("<table background=\"" + f + "\"><tr><td>cell</td></tr></table>");
      pages.push_back("<body background=\"" + f + "\">text");
      pages.push_back("<style>p { background-image: url(" + f + ") }</style><p>text</p>");
      pages.push_back("<ul style=\"list-style-image: url(" + f + ")\"><li>item</ul>");
    }
    return pages;
  }

  qm::testing::TempDir dir_;
  std::string secret_, fifo_;
  int watch_ = -1;
  std::thread releaser_;
  std::atomic<bool> done_{false};
  std::atomic<bool> fifo_reader_{false};
};

TEST_F(HostilePageTest, NothingAPageNamesIsOpenedOnScreenOrForPrinting) {
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_TRUE(Opened().empty());
  QPrinter printer(QPrinter::HighResolution);
  for (const std::string& page : Pages()) {
    view.LoadHtml(page);
    view.viewport()->repaint();
    LayOutForPrinter(page, printer);
    // The document refuses on its own too, for markup that was not tamed.
    TDisplayDocument raw;
    raw.setHtml(QString::fromStdString(page));
    raw.setTextWidth(400);
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    raw.drawContents(&painter);
    EXPECT_EQ(Opened(), std::vector<std::string>{}) << page;
    EXPECT_FALSE(fifo_reader_) << page;
  }
  // The tags that name resources show as text.
  view.LoadHtml("<img src=\"" + secret_ + "\">");
  EXPECT_EQ(view.PlainText(), "<img src=\"" + secret_ + "\">");
  // The program's own resources still load.
  EXPECT_TRUE(TDisplayDocument::ProgramResource(QUrl(QStringLiteral("qrc:/help/index.html"))).isValid());
  EXPECT_FALSE(TDisplayDocument::ProgramResource(QUrl::fromLocalFile(QString::fromStdString(secret_))).isValid());
  EXPECT_EQ(Opened(), std::vector<std::string>{});
}

// Message boxes, prompts, labels and tooltips get module titles, book names
// and reasons: markup in them is shown as it is, never laid out as rich text
// (which would open the files it names).
TEST_F(HostilePageTest, MessagesPromptsAndTooltipsShowMarkupAsText) {
  const std::string text = "Title <img src=\"" + fifo_ + "\"> <img src=\"" + secret_ + "\">";
  const QString shown = AnsiToDisplay(text);
  std::vector<QString> seen;
  // Lays the box out and paints it, notes its text and closes it.
  const auto look = [&seen](QWidget* w) {
    auto* box = qobject_cast<QDialog*>(w);
    if (box == nullptr) return false;
    box->grab();
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) seen.push_back(label->text());
    }
    box->reject();
    return true;
  };
  SetMessageHook(nullptr);
  EXPECT_EQ(qm::testing::WithModalSteps([&] { ShowInformation(nullptr, text); }, {look}), 1);
  EXPECT_EQ(qm::testing::WithModalSteps([&] { ShowError(nullptr, text); }, {look}), 1);
  EXPECT_EQ(qm::testing::WithModalSteps([&] { Prompts().Ask(nullptr, text, true, true); }, {look}), 1);
  std::string value;
  EXPECT_EQ(qm::testing::WithModalSteps([&] { Prompts().InputText(nullptr, "Caption", text, &value); }, {look}), 1);
  EXPECT_EQ(seen, std::vector<QString>(4, shown));
  EXPECT_EQ(Opened(), std::vector<std::string>{});
  EXPECT_FALSE(fifo_reader_);

  // A tooltip made plain shows the markup's characters.
  QLabel tip_owner(QStringLiteral("x"));
  tip_owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip_owner));
  QToolTip::showText(tip_owner.mapToGlobal(QPoint(2, 2)), PlainToolTip(shown), &tip_owner);
  QApplication::processEvents();
  QLabel* tip = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->inherits("QTipLabel") && w->isVisible()) tip = qobject_cast<QLabel*>(w);
  }
  ASSERT_NE(tip, nullptr);
  tip->grab();
  QTextDocument doc;
  doc.setHtml(tip->text());
  EXPECT_EQ(doc.toPlainText(), shown);
  QToolTip::hideText();
  EXPECT_EQ(PlainToolTip(QStringLiteral("no markup")), QStringLiteral("no markup"));
  EXPECT_EQ(Opened(), std::vector<std::string>{});
  EXPECT_FALSE(fifo_reader_);
}

// Run in a child process: loads pages naming devices that never end under
// a memory limit, then exits with 0; a display that read one would run out
// of memory and abort instead.
void LoadDevicePagesUnderMemoryLimit(THtmlView& view) {
  long vm_kb = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) vm_kb = std::stol(line.substr(7));
  }
  const rlim_t limit = static_cast<rlim_t>(vm_kb + 512 * 1024) * 1024;
  const rlimit lim{limit, limit};
  setrlimit(RLIMIT_AS, &lim);
  for (const std::string d : {"/dev/zero", "/dev/urandom"}) {
    view.LoadHtml("<img src=\"" + d + "\"><link rel=stylesheet href=\"" + d +
                  "\"><p style=\"background-image: url(" + d + ")\">x</p>");
    view.viewport()->repaint();
    TDisplayDocument raw;
    raw.setHtml(QStringLiteral("<img src=\"%1\"><link rel=stylesheet href=\"%1\">").arg(QString::fromStdString(d)));
    raw.setTextWidth(400);
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    raw.drawContents(&painter);
  }
  std::_Exit(0);
}

TEST_F(HtmlViewTest, DeviceFilesNamedByAPageCostNoMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LoadDevicePagesUnderMemoryLimit(view), ::testing::ExitedWithCode(0), "");
}

// Nesting and line length are bounded before the layout: the structures
// that hung or crashed the display come out flat, with the rest as text.
TEST_F(HtmlViewTest, DeepNestingAndHugeLinesAreBounded) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  auto max_table_depth = [this] {
    int deepest = 0;
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
      int depth = 0;
      for (QTextFrame* f = view.document()->frameAt(b.position()); f != nullptr; f = f->parentFrame()) {
        if (qobject_cast<QTextTable*>(f) != nullptr) ++depth;
      }
      deepest = std::max(deepest, depth);
    }
    return deepest;
  };
  // The text without the line breaks added to the markup shown as text.
  auto unbroken = [this] {
    std::string text = view.PlainText();
    std::erase(text, '\n');
    return text;
  };
  for (int n : {300, 5000}) {
    view.LoadHtml(repeat("<table><tr><td>", n) + "core" + repeat("</td></tr></table>", n));
    EXPECT_EQ(max_table_depth(), static_cast<int>(kMaxTableDepth)) << n;
    EXPECT_NE(unbroken().find("<table><tr><td>core</td></tr></table>"), std::string::npos);
  }
  view.LoadHtml(repeat("<div>", 20000) + "deep" + repeat("</div>", 20000));
  EXPECT_NE(unbroken().find("<div>deep</div>"), std::string::npos);

  view.LoadHtml(std::string(1 << 20, 'x'));
  int longest = 0;
  for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
    const QString text = b.text();
    for (const QString& line : text.split(QChar(0x2028))) longest = std::max(longest, static_cast<int>(line.size()));
  }
  EXPECT_LE(longest, static_cast<int>(kMaxWordLength));
}

// A chapter-like page: a table of verses with long notes, and verse anchors.
std::string ColumnPage() {
  std::string html = "<table cellspacing=0 cellpadding=2>";
  for (int v = 1; v <= 40; ++v) {
    const std::string n = std::to_string(v);
    html += "<tr><td valign=top><a name=\"#" + n + "\"><b>" + n + "</b></a></td><td valign=top>";
    for (int w = 0; w < v % 7 + 3; ++w) html += "In the beginning was the Word, and the Word was with God. ";
    html += "</td><td valign=top width=35%><font size=-1>";
    for (int c = 0; c < 12; ++c) html += "<a href=\"lc:" + std::to_string(c) + "," + n + "\">MHCC" + std::to_string(c) + "</a> ";
    html += "</font></td></tr>";
  }
  return html + "</table>";
}

QTextCursor CursorAt(THtmlView& view, int pos) {
  QTextCursor c(view.document());
  c.setPosition(pos);
  return c;
}

// Pages of every layout loaded in parts (the first screenful, then the rest
// in steps from the event loop) end up as the same document as when loaded
// whole: text, anchors, links, formats and structure.
TEST(HtmlViewParts, PageLoadedInPartsEqualsThePageLoadedWhole) {
  const TQMBibleModule& kjv = qm::testing::StandardBible();
  TQMBibleModule second(kjv, TQMBibleModule::ShareParsed{});
  TQMBibleModule third(kjv, TQMBibleModule::ShareParsed{});
  TSettings settings;
  settings.VerseListPageSize = 400;
  TTextViewRenderer renderer(settings);
  // A paragraph at every fifth verse of the chapter.
  std::string paragraphs(static_cast<size_t>(kjv.VerseCount()), '\0');
  const int first = kjv.GetVerseIndex(19, 119, 1), last = kjv.GetVerseIndex(19, 119, 176);
  for (int v = first; v <= last; v += 5) paragraphs[static_cast<size_t>(v) - 1] = 1;
  struct Case {
    const char* name;
    std::function<void(TRenderRequest*)> set;
  } cases[] = {
      {"column rows", [](TRenderRequest* r) { r->LabelColumnWidth = 90; }},
      {"running", [](TRenderRequest* r) { r->View.ColumnMode = false; }},
      {"paragraphs", [](TRenderRequest* r) { r->View.ParaMode = true; }},
      {"two versions", [&](TRenderRequest* r) {
         r->View.ColumnMode = false;
         r->Bibles.push_back(&second);
       }},
      {"parallel", [&](TRenderRequest* r) { r->Bibles = {&kjv, &second, &third}; }},
      {"verse list page with gaps",
       [&](TRenderRequest* r) {
         r->LabelColumnWidth = 140;
         r->ShowReferences = true;
         r->Paged = true;
         r->FirstShown = 100;
         r->Keys = {"text"};
         for (int i = 0; i < 300; ++i) r->Verses.insert(r->Verses.begin() + i * 2, kVerseListGap);
       }},
      {"running verse list page", [&](TRenderRequest* r) {
         r->View.ColumnMode = false;
         r->ShowReferences = true;
         r->Paged = true;
         for (int i = 0; i < 300; ++i) r->Verses.insert(r->Verses.begin() + i * 2, kVerseListGap);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRenderRequest request;
    request.Bibles = {&kjv};
    request.View = settings.BibleView;
    request.Sources.ParagraphMap = paragraphs;
    request.ShowNextChapterLink = true;
    for (int v = first; v <= last + 200; ++v) request.Verses.push_back(static_cast<uint16_t>(v));
    c.set(&request);
    const TRenderResult result = renderer.Render(request);
    ASSERT_GT(result.PartStarts.size(), 10u);

    THtmlView whole, parts, late;
    for (THtmlView* v : {&whole, &parts, &late}) {
      v->resize(600, 300);
      v->SetDefaults("DejaVu Sans", 10, Qt::white, Qt::black);
      v->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
    }
    whole.LoadHtml(result.Html);
    parts.LoadHtml(result.Html, result.PartStarts);
    ASSERT_TRUE(parts.Loading()) << "a long page loads in parts";
    EXPECT_LT(parts.document()->characterCount(), whole.document()->characterCount() / 2);
    // Entered at the last verse of the psalm (the paged list starts after
    // it, and loads from its top): the verse is at the top of the view and
    // stays there on screen while the parts above it arrive.
    const std::string target = TTextViewRenderer::VerseAnchor(last);
    late.LoadHtml(result.Html, result.PartStarts, target);
    ASSERT_TRUE(late.Loading());
    const bool shown = result.Html.find("name=\"" + target + "\"") != std::string::npos;
    int on_screen = 0;
    if (shown) {
      EXPECT_FALSE(late.document()->toPlainText().contains(QStringLiteral("Text of Psalms 119:1.")))
          << "the top of the page comes later";
      ASSERT_TRUE(late.ScrollToAnchorName(target));
      EXPECT_GT(late.ScrollPos(), 0);
      on_screen = late.PositionY(late.AnchorPosition(target)) - late.ScrollPos();
    }
    for (int i = 0; i < 500 && (parts.Loading() || late.Loading()); ++i) {
      QTest::qWait(2);
      if (shown) {
        ASSERT_EQ(late.PositionY(late.AnchorPosition(target)) - late.ScrollPos(), on_screen) << "step " << i;
      }
    }
    ASSERT_FALSE(parts.Loading());
    ASSERT_FALSE(late.Loading());
    if (shown) {
      EXPECT_EQ(late.PositionY(late.AnchorPosition(target)), late.ScrollPos() + on_screen);
    }
    const std::string expected = whole.document()->toHtml().toStdString();
    EXPECT_EQ(parts.document()->toHtml().toStdString(), expected);
    EXPECT_EQ(late.document()->toHtml().toStdString(), expected);
    for (int v = first; v <= last; v += 7) {
      const std::string anchor = TTextViewRenderer::VerseAnchor(v);
      EXPECT_EQ(parts.AnchorPosition(anchor), whole.AnchorPosition(anchor)) << anchor;
      EXPECT_EQ(late.AnchorPosition(anchor), whole.AnchorPosition(anchor)) << anchor;
    }
    EXPECT_EQ(late.AnchorPosition(target), whole.AnchorPosition(target));
  }
}

// While the top of a page entered far down is still to come, a selection
// keeps its text, and whatever needs the whole page (the plain text, select
// all, an anchor above what is loaded) gets it.
TEST(HtmlViewParts, WhilePartsAboveArriveSelectionFindAndCopySeeThePage) {
  const TQMBibleModule& kjv = qm::testing::StandardBible();
  TSettings settings;
  TTextViewRenderer renderer(settings);
  TRenderRequest request;
  request.Bibles = {&kjv};
  request.View = settings.BibleView;
  request.LabelColumnWidth = 90;
  const int first = kjv.GetVerseIndex(19, 119, 1), last = kjv.GetVerseIndex(19, 119, 176);
  for (int v = first; v <= last; ++v) request.Verses.push_back(static_cast<uint16_t>(v));
  const TRenderResult result = renderer.Render(request);
  const std::string target = TTextViewRenderer::VerseAnchor(last);

  THtmlView whole, late;
  for (THtmlView* v : {&whole, &late}) {
    v->resize(600, 300);
    v->SetDefaults("DejaVu Sans", 10, Qt::white, Qt::black);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
  }
  whole.LoadHtml(result.Html);
  auto enter = [&] {
    late.LoadHtml(result.Html, result.PartStarts, target);
    ASSERT_TRUE(late.ScrollToAnchorName(target));
    ASSERT_TRUE(late.Loading());
  };

  // A selection over two verses made before the parts above arrive.
  enter();
  late.SetSelection(late.AnchorPosition(TTextViewRenderer::VerseAnchor(last - 1)), 60);
  const std::string selected = late.SelectedText();
  ASSERT_NE(selected.find("119:175"), std::string::npos) << selected;
  ASSERT_NE(selected.find("119:176"), std::string::npos) << selected;
  for (int i = 0; i < 500 && late.Loading(); ++i) QTest::qWait(2);
  ASSERT_FALSE(late.Loading());
  EXPECT_EQ(late.SelectedText(), selected);

  enter();
  EXPECT_EQ(late.PlainText(), whole.PlainText());
  EXPECT_FALSE(late.Loading());

  enter();
  late.setFocus();
  QTest::keyClick(&late, Qt::Key_A, Qt::ControlModifier);
  whole.selectAll();
  EXPECT_EQ(late.SelectedText(), whole.SelectedText());

  enter();
  const std::string early = TTextViewRenderer::VerseAnchor(first + 3);
  EXPECT_EQ(late.AnchorPosition(early), whole.AnchorPosition(early));
  EXPECT_EQ(late.AnchorPosition(target), whole.AnchorPosition(target));
}

TEST(HtmlViewLayoutHold, PagesLoadedHiddenUnderAHoldLookAsIfLoadedWhenShown) {
  const std::string page = ColumnPage();
  auto make = [](THtmlView* v) {
    v->resize(640, 400);
    v->SetDefaults("DejaVu Sans", 10, Qt::white, Qt::black);
  };
  // The reference: loaded while shown.
  THtmlView shown;
  make(&shown);
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  shown.LoadHtml(page);
  const std::vector<int> positions = {shown.AnchorPosition("#1"), shown.AnchorPosition("#17"),
                                      shown.AnchorPosition("#40"), static_cast<int>(shown.PlainText().find("MHCC11"))};

  // Loaded hidden under a hold, then shown; scrolling to a verse asked for
  // while hidden still happens.
  THtmlView held;
  make(&held);
  {
    THtmlView::TLayoutHold hold;
    held.LoadHtml(page);
    held.ScrollToAnchorName("#17");
    EXPECT_EQ(held.document()->firstBlock().layout()->lineCount(), 0) << "laid out while hidden";
    held.show();
  }
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&held));
  QApplication::processEvents();
  EXPECT_EQ(held.document()->size(), shown.document()->size());
  for (int pos : positions) {
    EXPECT_EQ(held.cursorRect(CursorAt(held, pos)).translated(0, held.ScrollPos()),
              shown.cursorRect(CursorAt(shown, pos)).translated(0, shown.ScrollPos()))
        << pos;
  }
  EXPECT_EQ(held.ScrollPos(), held.PositionY(held.AnchorPosition("#17")));

  // A position asked of a held view that was never shown: as without a hold.
  THtmlView plain_hidden;
  THtmlView held_hidden;
  make(&plain_hidden);
  make(&held_hidden);
  plain_hidden.LoadHtml(page);
  {
    THtmlView::TLayoutHold hold;
    held_hidden.LoadHtml(page);
  }
  for (int pos : positions) EXPECT_EQ(held_hidden.PositionY(pos), plain_hidden.PositionY(pos)) << pos;
}

}  // namespace
}  // namespace qm::gui
