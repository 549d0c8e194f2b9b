// The HTML display adapter: what the panes rely on from QTextBrowser.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "gui/html/html_text.h"
#include "gui/html/html_view.h"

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

}  // namespace
}  // namespace qm::gui
