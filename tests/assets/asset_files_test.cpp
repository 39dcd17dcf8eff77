// Checks the committed artwork: the 24 frame JPEGs must have exactly the
// stream layout the program is built for, decode to 1024 x 768 colour
// pictures that differ from one another, keep the parts of a frame that
// the window never shows dark, and the icon file must hold its three images.

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef H12_ASSETS_DIR
#error "H12_ASSETS_DIR must name the assets folder"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kFrames = 24;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSeenWidth = 1014;  // columns 0..1013 are on screen
constexpr int kSeenHeight = 734;  // rows 0..733 are on screen

std::string FramePath(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frames/frame%02d.jpg", frame);
  return std::string(H12_ASSETS_DIR) + "/" + name;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned Be16(const Bytes& b, std::size_t at) {
  return (static_cast<unsigned>(b.at(at)) << 8U) | b.at(at + 1);
}

unsigned Le16(const Bytes& b, std::size_t at) {
  return b.at(at) | (static_cast<unsigned>(b.at(at + 1)) << 8U);
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return Le16(b, at) | (static_cast<std::uint32_t>(Le16(b, at + 2)) << 16U);
}

struct Segment {
  unsigned marker = 0;  // second byte of the marker, e.g. 0xDB for DQT
  Bytes body;           // the bytes after the length field
};

// Splits a JPEG file into its marker segments, checking the framing on the
// way: the file opens with SOI, the entropy-coded data after SOS holds no
// marker but stuffed 0xFF00 (so no restart markers), and EOI ends the file.
struct Stream {
  std::vector<Segment> segments;  // SOI .. SOS, then EOI
  std::string error;
};

Stream SplitStream(const Bytes& file) {
  Stream s;
  if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) {
    s.error = "no SOI at the start";
    return s;
  }
  s.segments.push_back({0xD8, {}});
  std::size_t at = 2;
  while (true) {
    if (at + 4 > file.size() || file[at] != 0xFF) {
      s.error = "no marker at byte " + std::to_string(at);
      return s;
    }
    const unsigned marker = file[at + 1];
    const std::size_t length = Be16(file, at + 2);
    if (length < 2 || at + 2 + length > file.size()) {
      s.error = "bad segment length at byte " + std::to_string(at);
      return s;
    }
    s.segments.push_back(
        {marker, Bytes(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       file.begin() + static_cast<std::ptrdiff_t>(at + 2 + length))});
    at += 2 + length;
    if (marker == 0xDA) {
      break;
    }
  }
  // entropy-coded data
  while (at + 1 < file.size()) {
    if (file[at] == 0xFF && file[at + 1] != 0x00) {
      break;
    }
    at += (file[at] == 0xFF) ? 2U : 1U;
  }
  if (at + 2 != file.size() || file[at] != 0xFF || file[at + 1] != 0xD9) {
    s.error = "the coded data does not end in EOI at the end of the file (byte " +
              std::to_string(at) + ")";
    return s;
  }
  s.segments.push_back({0xD9, {}});
  return s;
}

// Decodes with libjpeg; a libjpeg error or warning becomes a test failure.
struct Decoded {
  bool ok = false;
  std::string message;
  unsigned width = 0;
  unsigned height = 0;
  int components = 0;
  Bytes pixels;  // RGB, row-major
};

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Kept free of objects with destructors between setjmp and longjmp.
void DecodeInto(const Bytes& file, Decoded& out) {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  if (setjmp(err.jump) != 0) {
    out.ok = false;
    out.message = err.message;
    jpeg_destroy_decompress(&cinfo);
    return;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out.width = cinfo.output_width;
  out.height = cinfo.output_height;
  out.components = cinfo.output_components;
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) *
                             static_cast<std::size_t>(cinfo.output_components);
  out.pixels.assign(stride * cinfo.output_height, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.pixels.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  out.ok = cinfo.err->num_warnings == 0;
  if (!out.ok) {
    out.message = "libjpeg warned while decoding";
  }
  jpeg_destroy_decompress(&cinfo);
}

Decoded Decode(const Bytes& file) {
  Decoded d;
  DecodeInto(file, d);
  return d;
}

std::string MarkerName(unsigned marker) {
  char text[8];
  std::snprintf(text, sizeof text, "FF%02X", marker);
  return text;
}

// ------------------------------------------------------------ one frame

class FrameFile : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    file_ = ReadFile(FramePath(GetParam()));
    ASSERT_FALSE(file_.empty()) << "cannot read " << FramePath(GetParam());
  }

  Bytes file_;
};

TEST_P(FrameFile, SizeIsSixtyToNinetyKilobytes) {
  EXPECT_GE(file_.size(), 60000U);
  EXPECT_LE(file_.size(), 90000U);
}

TEST_P(FrameFile, SegmentsComeInTheBaselineOrder) {
  const Stream s = SplitStream(file_);
  ASSERT_TRUE(s.error.empty()) << s.error;
  // SOI APP0 DQT DQT SOF0 DHT DHT DHT DHT SOS EOI: no DRI, COM, other APPn or SOFn
  const std::vector<unsigned> expected = {0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4,
                                          0xC4, 0xC4, 0xC4, 0xDA, 0xD9};
  std::vector<std::string> got;
  std::vector<std::string> want;
  for (const Segment& seg : s.segments) {
    got.push_back(MarkerName(seg.marker));
  }
  for (unsigned m : expected) {
    want.push_back(MarkerName(m));
  }
  EXPECT_EQ(got, want);
}

TEST_P(FrameFile, HeaderFieldsAreExact) {
  const Stream s = SplitStream(file_);
  ASSERT_TRUE(s.error.empty()) << s.error;
  ASSERT_EQ(s.segments.size(), 11U);

  // APP0: JFIF 1.01, density 96 x 96 dots per inch, no thumbnail
  const Bytes jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 96, 0, 96, 0, 0};
  EXPECT_EQ(s.segments[1].body, jfif);

  // DQT: one 8-bit table each, table 0 then table 1
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("DQT " + std::to_string(i));
    const Bytes& dqt = s.segments[2 + i].body;
    ASSERT_EQ(dqt.size(), 65U);
    EXPECT_EQ(dqt[0], i);  // precision 0 (8-bit), table id i
  }

  // SOF0: 8 bits, 768 rows, 1024 columns; Y 2x2 table 0, Cb and Cr 1x1 table 1
  const Bytes sof = {8, 0x03, 0x00, 0x04, 0x00, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  EXPECT_EQ(s.segments[4].body, sof);

  // DHT: one table each, DC 0, AC 0, DC 1, AC 1
  const std::array<unsigned, 4> classAndId = {0x00, 0x10, 0x01, 0x11};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("DHT " + std::to_string(i));
    const Bytes& dht = s.segments[5 + i].body;
    ASSERT_GE(dht.size(), 17U);
    EXPECT_EQ(dht[0], classAndId[i]);
    std::size_t symbols = 0;
    for (std::size_t n = 1; n <= 16; ++n) {
      symbols += dht[n];
    }
    EXPECT_EQ(dht.size(), 17U + symbols) << "a DHT segment with more than one table";
  }

  // SOS: Y with tables 0/0, Cb and Cr with tables 1/1, whole spectrum, no approximation
  const Bytes sos = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  EXPECT_EQ(s.segments[9].body, sos);
}

TEST_P(FrameFile, DecodesToAColourStereoPair) {
  const Decoded d = Decode(file_);
  ASSERT_TRUE(d.ok) << d.message;
  ASSERT_EQ(d.width, static_cast<unsigned>(kWidth));
  ASSERT_EQ(d.height, static_cast<unsigned>(kHeight));
  ASSERT_EQ(d.components, 3);

  // the two eyes see the model from different points
  const std::size_t halfRow = kWidth / 2 * 3;
  bool halvesDiffer = false;
  for (std::size_t row = 0; row < kHeight && !halvesDiffer; ++row) {
    const std::uint8_t* left = d.pixels.data() + row * kWidth * 3;
    halvesDiffer = std::memcmp(left, left + halfRow, halfRow) != 0;
  }
  EXPECT_TRUE(halvesDiffer) << "left and right half are the same picture";

  // the window never shows the right 10 columns and the bottom 34 rows:
  // only black background (up to coding noise) may lie there
  int brightest = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = (y < kSeenHeight ? kSeenWidth : 0); x < kWidth; ++x) {
      const std::uint8_t* p =
          d.pixels.data() +
          (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3;
      for (int c = 0; c < 3; ++c) {
        brightest = std::max(brightest, static_cast<int>(p[c]));
      }
    }
  }
  EXPECT_LE(brightest, 24) << "part of the model lies where the window does not show it";
}

INSTANTIATE_TEST_SUITE_P(AllFrames, FrameFile, testing::Range(0, kFrames),
                         [](const testing::TestParamInfo<int>& param) {
                           char name[16];
                           std::snprintf(name, sizeof name, "frame%02d", param.param);
                           return std::string(name);
                         });

// ------------------------------------------------------------ all frames

TEST(FrameSet, AllTwentyFourFramesDiffer) {
  std::vector<Bytes> pictures;
  for (int i = 0; i < kFrames; ++i) {
    const Decoded d = Decode(ReadFile(FramePath(i)));
    ASSERT_TRUE(d.ok) << "frame " << i << ": " << d.message;
    pictures.push_back(d.pixels);
  }
  for (int i = 0; i < kFrames; ++i) {
    for (int j = i + 1; j < kFrames; ++j) {
      const bool same =
          pictures[static_cast<std::size_t>(i)] == pictures[static_cast<std::size_t>(j)];
      EXPECT_FALSE(same) << "frames " << i << " and " << j << " are the same picture";
    }
  }
}

// ------------------------------------------------------------ icon

struct IconImage {
  unsigned size;
  unsigned colours;
  unsigned bitCount;
};

TEST(ProgramIcon, HoldsTheThreeWindowPictures) {
  const Bytes ico = ReadFile(std::string(H12_ASSETS_DIR) + "/h12-viewer.ico");
  ASSERT_GE(ico.size(), 6U);
  EXPECT_EQ(Le16(ico, 0), 0U);  // reserved
  EXPECT_EQ(Le16(ico, 2), 1U);  // type: icon
  const std::array<IconImage, 3> expected = {{{32, 2, 1}, {32, 16, 4}, {16, 16, 4}}};
  ASSERT_EQ(Le16(ico, 4), expected.size());

  std::size_t end = 6 + 16 * expected.size();  // each image follows the one before
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    const IconImage& want = expected[i];
    const std::size_t entry = 6 + 16 * i;
    ASSERT_LE(entry + 16, ico.size());
    EXPECT_EQ(ico[entry + 0], want.size);
    EXPECT_EQ(ico[entry + 1], want.size);
    EXPECT_EQ(ico[entry + 2], want.colours);
    EXPECT_EQ(Le16(ico, entry + 6), want.bitCount);
    const std::uint32_t bytes = Le32(ico, entry + 8);
    const std::uint32_t offset = Le32(ico, entry + 12);
    EXPECT_EQ(offset, end);
    ASSERT_LE(static_cast<std::size_t>(offset) + bytes, ico.size());

    // BITMAPINFOHEADER: the height counts the colour bitmap and the mask
    EXPECT_EQ(Le32(ico, offset + 0), 40U);
    EXPECT_EQ(Le32(ico, offset + 4), want.size);
    EXPECT_EQ(Le32(ico, offset + 8), 2 * want.size);
    EXPECT_EQ(Le16(ico, offset + 12), 1U);
    EXPECT_EQ(Le16(ico, offset + 14), want.bitCount);
    EXPECT_EQ(Le32(ico, offset + 16), 0U);  // uncompressed

    const unsigned xorRow = (want.size * want.bitCount + 31) / 32 * 4;
    const unsigned andRow = (want.size + 31) / 32 * 4;
    EXPECT_EQ(bytes, 40 + 4 * want.colours + (xorRow + andRow) * want.size);
    end = static_cast<std::size_t>(offset) + bytes;
  }
  EXPECT_EQ(end, ico.size()) << "bytes after the last image";
}

}  // namespace
