// The application icon is compiled in with the sizes of the hicolor theme,
// from the smallest menu size to the largest.
#include "gui/widgets/app_icon.h"

#include <gtest/gtest.h>

#include <QImage>

namespace qm::gui {
namespace {

TEST(AppIconTest, CarriesEverySizeFromSixteenUp) {
  const QIcon icon = AppIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  for (int n : {16, 22, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(n, n))) << n;
  // The 16 px picture is drawn, not blank: its centre differs from its corner.
  const QImage small = icon.pixmap(QSize(16, 16)).toImage();
  ASSERT_EQ(small.size(), QSize(16, 16));
  EXPECT_NE(small.pixel(0, 0), small.pixel(8, 8));
}

}  // namespace
}  // namespace qm::gui
