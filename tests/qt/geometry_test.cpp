// The window and its surface as the layout builds them.
#include <gtest/gtest.h>

#include <QIcon>
#include <string_view>

#include "tests/qt/window_fixture.h"
#include "viewer/form1_layout.h"

namespace forms::qt::testing {
namespace {

using GeometryTest = WindowTest;

TEST_F(GeometryTest, ClientAreaIsFixedAt1018By736) {
  EXPECT_EQ(window.size(), QSize(1018, 736));
  EXPECT_EQ(window.minimumSize(), QSize(1018, 736));
  EXPECT_EQ(window.maximumSize(), QSize(1018, 736));
}

TEST_F(GeometryTest, TitleIsTheWholeCaption) {
  const std::string_view caption = viewer::kForm1Caption;
  EXPECT_EQ(window.windowTitle(),
            QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

TEST_F(GeometryTest, SurfaceCoversTheClientAreaAndRunsPastItsBottom) {
  EXPECT_EQ(surface().objectName(), QStringLiteral("Picture1"));
  EXPECT_EQ(surface().geometry(), QRect(0, 0, 1018, 768));
  EXPECT_EQ(surface().InnerRect(), QRect(2, 2, 1014, 764));
  EXPECT_EQ(surface().frameWidth(), 2);
}

TEST_F(GeometryTest, WindowCarriesTheProgramIcon) {
  const QList<QSize> sizes = window.windowIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(32, 32)));
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
}

}  // namespace
}  // namespace forms::qt::testing
