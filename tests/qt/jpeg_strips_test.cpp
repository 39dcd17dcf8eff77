// The strip decoder that feeds pictures to the X server: the same pixels as
// Qt's own JPEG reader, cut to the part asked for, handed over in order.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "forms/qt/jpeg_strips.h"
#include "forms/qt/strip_resampler.h"

namespace forms::qt::testing {
namespace {

QByteArray FrameBytes(int number) {
  QFile file(QStringLiteral(":/frames/frame%1.jpg").arg(number, 2, 10, QLatin1Char('0')));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

std::span<const unsigned char> Bytes(const QByteArray& data) {
  return {reinterpret_cast<const unsigned char*>(data.constData()),
          static_cast<std::size_t>(data.size())};
}

// Collects the strips into one image and checks their order on the way.
class ImageSink final : public StripSink {
 public:
  // Refuses more after that many strips (0: refuses the size itself).
  explicit ImageSink(int stopAfterStrips = -1) : stopAfter_(stopAfterStrips) {}

  bool Begin(int width, int height) override {
    ++begins;
    if (stopAfter_ == 0) return false;
    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    return true;
  }

  bool Rows(const std::uint32_t* pixels, int firstRow, int rowCount) override {
    EXPECT_EQ(firstRow, nextRow) << "strips out of order";
    EXPECT_GT(rowCount, 0);
    maxRows = std::max(maxRows, rowCount);
    for (int row = 0; row < rowCount; ++row) {
      std::memcpy(image.scanLine(firstRow + row),
                  pixels + static_cast<std::ptrdiff_t>(row) * image.width(),
                  static_cast<std::size_t>(image.width()) * 4U);
    }
    nextRow = firstRow + rowCount;
    ++strips;
    return stopAfter_ < 0 || strips < stopAfter_;
  }

  QImage image;
  int begins = 0;
  int strips = 0;
  int nextRow = 0;
  int maxRows = 0;

 private:
  int stopAfter_;
};

struct CropCase {
  std::string name;
  int frame;
  int maxWidth;
  int maxHeight;
  int stripRows;
};

void PrintTo(const CropCase& c, std::ostream* out) { *out << c.name; }

class JpegStripsTest : public ::testing::TestWithParam<CropCase> {};

TEST_P(JpegStripsTest, MatchesQtsDecodingOfTheKeptPart) {
  const CropCase& c = GetParam();
  const QByteArray data = FrameBytes(c.frame);
  const QImage reference = QImage::fromData(data, "JPEG").convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), QSize(1024, 768));

  ImageSink sink;
  ASSERT_EQ(DecodeJpegStrips(Bytes(data), 1, c.maxWidth, c.maxHeight, c.stripRows, sink),
            DecodeResult::Decoded);
  // One pixel at least, whatever is asked for.
  const QSize kept(std::clamp(c.maxWidth, 1, 1024), std::clamp(c.maxHeight, 1, 768));
  EXPECT_EQ(sink.begins, 1);
  EXPECT_EQ(sink.image.size(), kept);
  EXPECT_EQ(sink.nextRow, kept.height()) << "every row delivered";
  EXPECT_LE(sink.maxRows, c.stripRows);
  EXPECT_EQ(sink.image, reference.copy(QRect(QPoint(0, 0), kept)));
}

INSTANTIATE_TEST_SUITE_P(
    Crops, JpegStripsTest,
    ::testing::Values(CropCase{"WindowsVisiblePart", 0, 1014, 734, 4},
                      CropCase{"WholePictureWhenTheLimitIsLarger", 12, 5000, 5000, 4},
                      CropCase{"ExactSize", 23, 1024, 768, 16},
                      CropCase{"OneRowPerStrip", 7, 1014, 9, 1},
                      CropCase{"StripTallerThanWhatIsKept", 3, 100, 5, 64},
                      CropCase{"OneColumn", 5, 1, 768, 7},
                      CropCase{"NoColumnsAskedForKeepsOne", 6, 0, 768, 7},
                      CropCase{"NothingAskedForKeepsOnePixel", 8, -5, 0, 4}),
    [](const ::testing::TestParamInfo<CropCase>& param) { return param.param.name; });

// The largest mean difference per channel over any tile of 16 x 16 pixels
// of two pictures of one size.
double WorstTile(const QImage& a, const QImage& b) {
  constexpr int kTile = 16;
  double worst = 0;
  for (int top = 0; top < a.height(); top += kTile) {
    for (int left = 0; left < a.width(); left += kTile) {
      long sum = 0;
      int count = 0;
      for (int y = top; y < std::min(top + kTile, a.height()); ++y) {
        for (int x = left; x < std::min(left + kTile, a.width()); ++x) {
          const QRgb p = a.pixel(x, y);
          const QRgb q = b.pixel(x, y);
          sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                 std::abs(qBlue(p) - qBlue(q));
          count += 3;
        }
      }
      worst = std::max(worst, static_cast<double>(sum) / count);
    }
  }
  return worst;
}

struct ScaleCase {
  std::string name;
  int frame;
  double scale;
  int maxWidth;
  int maxHeight;
  int stripRows;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class ScaledStripsTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledStripsTest, MatchesASmoothScalingOfTheWholePicture) {
  const ScaleCase& c = GetParam();
  const QByteArray data = FrameBytes(c.frame);
  const QSize scaled(qRound(1024 * c.scale), qRound(768 * c.scale));
  const QImage reference = QImage::fromData(data, "JPEG")
                               .convertToFormat(QImage::Format_RGB32)
                               .scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  ImageSink sink;
  ASSERT_EQ(DecodeJpegStrips(Bytes(data), c.scale, c.maxWidth, c.maxHeight, c.stripRows, sink),
            DecodeResult::Decoded);
  const QSize kept(std::min(scaled.width(), c.maxWidth), std::min(scaled.height(), c.maxHeight));
  EXPECT_EQ(sink.begins, 1);
  ASSERT_EQ(sink.image.size(), kept);
  EXPECT_EQ(sink.nextRow, kept.height()) << "every row delivered";
  EXPECT_LE(sink.maxRows, c.stripRows);
  // Not the same filter, so not the same pixels: the inverse transform
  // enlarges more sharply than Qt's bilinear filter, and the worst tiles
  // differ by up to 13. The same picture one pixel out of place differs by
  // 20 or more.
  const double worst = WorstTile(sink.image, reference.copy(QRect(QPoint(0, 0), kept)));
  EXPECT_LE(worst, 16.0);
}

// The window's visible part at each ratio, and whole pictures.
INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledStripsTest,
    ::testing::Values(ScaleCase{"FiveQuartersInTheTransform", 0, 1.25, 1267, 917, 4},
                      ScaleCase{"TwiceInTheTransform", 9, 2.0, 2028, 1468, 2},
                      ScaleCase{"ThreeHalvesWhole", 14, 1.5, 5000, 5000, 3},
                      ScaleCase{"At110DpiResampled", 4, 110.0 / 96, 1162, 841, 3},
                      ScaleCase{"ThreeTimesResampledFromTwice", 17, 3.0, 3042, 2202, 2},
                      ScaleCase{"ReducedResampled", 21, 0.7, 5000, 5000, 16}),
    [](const ::testing::TestParamInfo<ScaleCase>& param) { return param.param.name; });

// Where the resampler's factor is not one the decoder reaches: bilinear
// filtering keeps a linear ramp linear, with the centres of the pixels in
// and out lined up, so a shift or a stretch shows at once.
TEST(StripResampler, KeepsALinearRampWithPixelCentresLinedUp) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 48;
  std::vector<std::uint32_t> ramp(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      ramp[static_cast<std::size_t>(y * kWidth + x)] = qRgb(4 * x, 5 * y, 77);
  }
  for (const double factor : {1.5, 0.9, 110.0 / 96 / (9.0 / 8), 3.0}) {
    SCOPED_TRACE(factor);
    ImageSink sink;
    StripResampler resampler(sink, factor, 1000, 1000, 5);
    ASSERT_TRUE(resampler.Begin(kWidth, kHeight));
    // In strips of 7 rows, as a decoder would hand them over.
    for (int first = 0; first < kHeight; first += 7) {
      ASSERT_TRUE(resampler.Rows(ramp.data() + static_cast<std::ptrdiff_t>(first) * kWidth, first,
                                 std::min(7, kHeight - first)));
    }
    ASSERT_EQ(sink.image.size(), QSize(qRound(kWidth * factor), qRound(kHeight * factor)));
    EXPECT_EQ(sink.nextRow, sink.image.height()) << "every row delivered";
    EXPECT_LE(sink.maxRows, 5);
    int off = 0;
    for (int y = 0; y < sink.image.height(); ++y) {
      for (int x = 0; x < sink.image.width(); ++x) {
        // Outside the first and the last centre the edge pixel stands.
        const double sx = std::clamp((x + 0.5) / factor - 0.5, 0.0, kWidth - 1.0);
        const double sy = std::clamp((y + 0.5) / factor - 0.5, 0.0, kHeight - 1.0);
        const QRgb pixel = sink.image.pixel(x, y);
        // Rounded to whole levels: half a level off at most.
        off += std::abs(qRed(pixel) - 4 * sx) > 0.6 || std::abs(qGreen(pixel) - 5 * sy) > 0.6 ||
               qBlue(pixel) != 77;
      }
    }
    EXPECT_EQ(off, 0) << "pixels off the ramp";
  }
}

// However small the picture, the factor or the part asked for, what goes
// on has a pixel at least: a sink is never handed a picture of none.
TEST(StripResampler, KeepsAtLeastOnePixel) {
  struct Case {
    double factor;
    QSize limit;
    QSize in;
    QSize out;
  };
  for (const Case& c : {Case{0.4, QSize(1000, 1000), QSize(1, 1), QSize(1, 1)},
                        Case{0.3, QSize(1000, 1000), QSize(9, 1), QSize(3, 1)},
                        Case{1.5, QSize(0, 0), QSize(4, 4), QSize(1, 1)},
                        Case{2.0, QSize(3, -1), QSize(4, 4), QSize(3, 1)}}) {
    SCOPED_TRACE(::testing::Message() << "factor " << c.factor << ", limit " << c.limit.width()
                                      << "x" << c.limit.height());
    const std::vector<std::uint32_t> in(static_cast<std::size_t>(c.in.width() * c.in.height()),
                                        qRgb(10, 120, 230));
    ImageSink sink;
    StripResampler resampler(sink, c.factor, c.limit.width(), c.limit.height(), 4);
    ASSERT_TRUE(resampler.Begin(c.in.width(), c.in.height()));
    ASSERT_TRUE(resampler.Rows(in.data(), 0, c.in.height()));
    EXPECT_EQ(sink.image.size(), c.out);
    EXPECT_EQ(sink.nextRow, c.out.height()) << "every row delivered";
    EXPECT_EQ(sink.image.pixel(0, 0), qRgb(10, 120, 230));
  }
}

TEST(JpegStripsErrors, FailsWithoutReachingTheSinkForWhatIsNoPicture) {
  const QByteArray whole = FrameBytes(1);
  const std::vector<QByteArray> broken = {
      QByteArray(), QByteArray("not a picture at all"),
      whole.left(2),    // the start-of-image marker alone
      whole.left(100),  // cut inside the headers
  };
  for (const QByteArray& data : broken) {
    SCOPED_TRACE(data.size());
    ImageSink sink;
    EXPECT_EQ(DecodeJpegStrips(Bytes(data), 1, 1014, 734, 4, sink), DecodeResult::NotAPicture);
    EXPECT_EQ(sink.begins, 0);
  }
}

TEST(JpegStripsErrors, TruncatedScanDataStillDecodesToTheEnd) {
  // Like other viewers, a picture cut short is shown as far as it goes: the
  // decoder warns, pads the rest and carries on.
  const QByteArray data = FrameBytes(2).left(20000);
  ImageSink sink;
  EXPECT_EQ(DecodeJpegStrips(Bytes(data), 1, 1014, 734, 4, sink), DecodeResult::Decoded);
  EXPECT_EQ(sink.nextRow, 734);
}

// A sink that stops is told apart from a picture that cannot be read: the
// caller may try another way of keeping a good picture.
TEST(JpegStripsErrors, SinkThatRefusesStopsTheDecoding) {
  const QByteArray data = FrameBytes(4);
  // Straight from the decoder, and through the resampler.
  for (const double scale : {1.0, 110.0 / 96}) {
    for (const int stopAfter : {0, 3}) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << ", stop after " << stopAfter);
      ImageSink sink(stopAfter);
      EXPECT_EQ(DecodeJpegStrips(Bytes(data), scale, 1014, 734, 4, sink),
                DecodeResult::SinkStopped);
      EXPECT_EQ(sink.begins, 1);
      EXPECT_EQ(sink.strips, stopAfter);
    }
  }
}

}  // namespace
}  // namespace forms::qt::testing
