// The strip decoder that feeds pictures to the X server: the same pixels as
// Qt's own JPEG reader, cut to the part asked for, handed over in order.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "forms/qt/jpeg_strips.h"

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
  explicit ImageSink(int stopAfterStrips = -1) : stopAfter_(stopAfterStrips) {}

  bool Begin(int width, int height) override {
    ++begins;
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

class JpegStripsTest : public ::testing::TestWithParam<CropCase> {};

TEST_P(JpegStripsTest, MatchesQtsDecodingOfTheKeptPart) {
  const CropCase& c = GetParam();
  const QByteArray data = FrameBytes(c.frame);
  const QImage reference =
      QImage::fromData(data, "JPEG").convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), QSize(1024, 768));

  ImageSink sink;
  ASSERT_TRUE(DecodeJpegStrips(Bytes(data), c.maxWidth, c.maxHeight, c.stripRows, sink));
  const QSize kept(std::min(1024, c.maxWidth), std::min(768, c.maxHeight));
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
                      CropCase{"OneColumn", 5, 1, 768, 7}),
    [](const ::testing::TestParamInfo<CropCase>& param) { return param.param.name; });

TEST(JpegStripsErrors, FailsWithoutReachingTheSinkForWhatIsNoPicture) {
  const QByteArray whole = FrameBytes(1);
  const std::vector<QByteArray> broken = {
      QByteArray(),
      QByteArray("not a picture at all"),
      whole.left(2),    // the start-of-image marker alone
      whole.left(100),  // cut inside the headers
  };
  for (const QByteArray& data : broken) {
    SCOPED_TRACE(data.size());
    ImageSink sink;
    EXPECT_FALSE(DecodeJpegStrips(Bytes(data), 1014, 734, 4, sink));
    EXPECT_EQ(sink.strips, 0);
  }
}

TEST(JpegStripsErrors, TruncatedScanDataStillDecodesToTheEnd) {
  // Like other viewers, a picture cut short is shown as far as it goes: the
  // decoder warns, pads the rest and carries on.
  const QByteArray data = FrameBytes(2).left(20000);
  ImageSink sink;
  EXPECT_TRUE(DecodeJpegStrips(Bytes(data), 1014, 734, 4, sink));
  EXPECT_EQ(sink.nextRow, 734);
}

TEST(JpegStripsErrors, SinkThatRefusesStopsTheDecoding) {
  const QByteArray data = FrameBytes(4);
  ImageSink sink(/*stopAfterStrips=*/3);
  EXPECT_FALSE(DecodeJpegStrips(Bytes(data), 1014, 734, 4, sink));
  EXPECT_EQ(sink.strips, 3);
}

}  // namespace
}  // namespace forms::qt::testing
