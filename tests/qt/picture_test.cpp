// Holders, the pictures they share, and what the surface puts on screen.
// (Unknown holder names and refused pictures: contract_test.cpp.)
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QScreen>
#include <set>
#include <string>

#include "tests/qt/window_fixture.h"

namespace forms::qt::testing {
namespace {

using PictureTest = WindowTest;

std::string Holder(int number) { return "Image" + std::to_string(number); }

const QImage& PixelsOf(const PictureRef& picture) {
  return dynamic_cast<const DecodedPicture&>(*picture).image();
}

// What the window shows on screen now: the flushed backing store.
QImage OnScreen(FormWindow& window) {
  return window.screen()
      ->grabWindow(window.winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The part of a frame that the window can show: columns 0 to 1013, rows 0 to 733.
constexpr QRect kVisibleFrame(0, 0, 1014, 734);

TEST_F(PictureTest, EveryHolderCarriesItsOwnDecodedFrame) {
  std::set<const Picture*> distinct;
  for (int number = 1; number <= 24; ++number) {
    SCOPED_TRACE(Holder(number));
    const PictureRef picture = runtime.HolderPicture(Holder(number));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PixelsOf(picture).size(), QSize(1024, 768));
    distinct.insert(picture.get());
  }
  EXPECT_EQ(distinct.size(), 24U);
}

TEST_F(PictureTest, HolderTableAndSurfaceShareOnePicture) {
  const PictureRef fromHolder = runtime.HolderPicture("Image13");
  const PictureRef again = runtime.HolderPicture("Image13");
  EXPECT_EQ(again.get(), fromHolder.get());

  ASSERT_TRUE(runtime.ShowPicture(fromHolder));
  EXPECT_EQ(surface().shown().get(), fromHolder.get());
  // The same pixels, not a copy of them.
  EXPECT_EQ(PixelsOf(surface().shown()).constBits(), PixelsOf(fromHolder).constBits());
}

TEST_F(PictureTest, SurfaceShowsItsPlainBackgroundBeforeAnyPicture) {
  ShowWindow();
  runtime.DoEvents();
  const QImage screen = OnScreen(window);
  const QRgb background = surface().palette().color(QPalette::Window).rgb();
  for (const QPoint at : {QPoint(2, 2), QPoint(509, 368), QPoint(1015, 735)}) {
    EXPECT_EQ(screen.pixel(at), background) << at.x() << "," << at.y();
  }
}

TEST_F(PictureTest, ShownFrameIsOnScreenAtTheInnerTopLeftWhenDoEventsReturns) {
  ShowWindow();
  for (const int number : {1, 7}) {
    SCOPED_TRACE(Holder(number));
    const PictureRef frame = runtime.HolderPicture(Holder(number));
    ASSERT_TRUE(runtime.ShowPicture(frame));
    runtime.DoEvents();
    const QImage screen = OnScreen(window);
    ASSERT_EQ(screen.size(), QSize(1018, 736));
    // Natural size from client pixel (2, 2), clipped by the inner area and
    // the window's bottom edge.
    EXPECT_EQ(screen.copy(kVisibleFrame.translated(2, 2)), PixelsOf(frame).copy(kVisibleFrame));
  }
}

TEST_F(PictureTest, BorderStaysAroundTheShownFrame) {
  ShowWindow();
  runtime.DoEvents();
  const QImage before = OnScreen(window);
  ASSERT_TRUE(runtime.ShowPicture(runtime.HolderPicture("Image2")));
  runtime.DoEvents();
  const QImage after = OnScreen(window);
  // Left and top border, and the right border beyond the frame's column 1013.
  EXPECT_EQ(after.copy(0, 0, 2, 736), before.copy(0, 0, 2, 736));
  EXPECT_EQ(after.copy(0, 0, 1018, 2), before.copy(0, 0, 1018, 2));
  EXPECT_EQ(after.copy(1016, 0, 2, 736), before.copy(1016, 0, 2, 736));
}

}  // namespace
}  // namespace forms::qt::testing
