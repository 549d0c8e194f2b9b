// The parts every pane shares: the tab bar filled with one tab per module.
#include <QSignalSpy>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

#include "gui/panes/pane_parts.h"

namespace qm::gui {
namespace {

std::vector<TPaneTab> Tabs(const std::vector<QString>& captions) {
  std::vector<TPaneTab> tabs;
  for (size_t i = 0; i < captions.size(); ++i) {
    tabs.push_back({captions[i], QStringLiteral("Title of ") + captions[i], QVariant(static_cast<int>(i) * 7)});
  }
  return tabs;
}

// A bar filled tab by tab with the plain QTabBar calls, the reference.
void FillOneByOne(QTabBar* bar, const std::vector<TPaneTab>& tabs) {
  while (bar->count() > 0) bar->removeTab(0);
  for (const TPaneTab& t : tabs) {
    const int i = bar->addTab(t.caption);
    bar->setTabToolTip(i, t.hint);
    bar->setTabData(i, t.data);
  }
}

// Both bars in one shown window, as in a pane.
struct TwoBars {
  QWidget window;
  TPaneTabBar* filled = MakePaneTabs(&window);
  QTabBar* reference = MakePaneTabs(&window);
  TwoBars() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(filled);
    layout->addWidget(reference);
    window.resize(900, 200);
  }
};

void ExpectSameTabs(const QTabBar& got, const QTabBar& want) {
  ASSERT_EQ(got.count(), want.count());
  EXPECT_EQ(got.currentIndex(), want.currentIndex());
  EXPECT_EQ(got.sizeHint(), want.sizeHint());
  for (int i = 0; i < want.count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got.tabText(i), want.tabText(i));
    EXPECT_EQ(got.tabToolTip(i), want.tabToolTip(i));
    EXPECT_EQ(got.tabData(i), want.tabData(i));
    EXPECT_EQ(got.tabRect(i), want.tabRect(i));
  }
}

TEST(PaneTabBar, ReplaceTabsMatchesAddingThemOneByOne) {
  std::vector<QString> many;
  for (int i = 0; i < 120; ++i) many.push_back(QStringLiteral("KJV%1").arg(i));
  const std::vector<std::vector<QString>> cases = {
      {QStringLiteral("KJV")},
      {QStringLiteral("KJV"), QStringLiteral("RV1909"), QStringLiteral("W"), QStringLiteral("KJV")},  // a repeated caption
      many,
      {QStringLiteral("MHCC"), QStringLiteral("A much longer caption than the others")},
      {},
  };
  for (bool shown : {false, true}) {
    TwoBars bars;
    if (shown) bars.window.show();
    // Each case replaces the previous one's tabs, as a pane does when the
    // library changes.
    for (const auto& captions : cases) {
      SCOPED_TRACE(testing::Message() << "shown " << shown << ", " << captions.size() << " tabs");
      const std::vector<TPaneTab> tabs = Tabs(captions);
      QSignalSpy got_changes(bars.filled, &QTabBar::currentChanged);
      QSignalSpy want_changes(bars.reference, &QTabBar::currentChanged);
      bars.filled->ReplaceTabs(tabs);
      FillOneByOne(bars.reference, tabs);
      ExpectSameTabs(*bars.filled, *bars.reference);
      EXPECT_EQ(got_changes, want_changes);
    }
  }
}

TEST(PaneTabBar, MeasuresTabsAfreshOnceFilled) {
  // After filling, a caption changed in place is measured again.
  TwoBars bars;
  bars.window.show();
  const std::vector<TPaneTab> tabs = Tabs({QStringLiteral("A"), QStringLiteral("B")});
  bars.filled->ReplaceTabs(tabs);
  FillOneByOne(bars.reference, tabs);
  bars.filled->setTabText(0, QStringLiteral("A far longer caption"));
  bars.reference->setTabText(0, QStringLiteral("A far longer caption"));
  ExpectSameTabs(*bars.filled, *bars.reference);
  EXPECT_GT(bars.filled->tabRect(0).width(), bars.filled->tabRect(1).width());
}

}  // namespace
}  // namespace qm::gui
