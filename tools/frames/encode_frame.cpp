// h12-frame-encode: joins the two rendered halves of one stereo frame and
// writes the frame as a baseline JPEG with exactly the layout the viewer's
// frame pictures use:
//
//   SOI, APP0 (JFIF 1.01, 96 x 96 dots per inch, no thumbnail),
//   DQT (table 0), DQT (table 1), SOF0 (1024 x 768, Y 2x2, Cb 1x1, Cr 1x1),
//   DHT (DC 0), DHT (AC 0), DHT (DC 1), DHT (AC 1), SOS (Y Cb Cr), data, EOI.
//
// Usage: h12-frame-encode QUALITY LEFT.ppm RIGHT.ppm OUT.jpg
//
// QUALITY is either one libjpeg quality (1..100) or LOW-HIGH:BYTES, which
// takes the highest quality from LOW to HIGH whose file has at most BYTES
// bytes (LOW if none has), so that busy and quiet frames end up alike in
// size.
// LEFT.ppm becomes columns 0..511 of the frame, RIGHT.ppm columns 512..1023.
// Both must be binary PPM (P6), 512 x 768, maxval 255.  For cross-eyed
// viewing LEFT.ppm is the right eye's view.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kHalfWidth = 512;
constexpr int kWidth = 2 * kHalfWidth;
constexpr int kHeight = 768;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // row-major, 3 bytes a pixel
};

// Skips white space and '#' comments of a PPM header.
void SkipSpace(std::istream& in) {
  for (;;) {
    const int c = in.peek();
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      in.get();
    } else {
      return;
    }
  }
}

int ReadNumber(std::istream& in, const std::string& path) {
  SkipSpace(in);
  int value = -1;
  if (!(in >> value) || value < 0) {
    throw std::runtime_error(path + ": bad PPM header");
  }
  return value;
}

Image ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error(path + ": cannot open");
  }
  char magic[2] = {0, 0};
  in.read(magic, 2);
  if (!in || magic[0] != 'P' || magic[1] != '6') {
    throw std::runtime_error(path + ": not a binary PPM (P6)");
  }
  Image image;
  image.width = ReadNumber(in, path);
  image.height = ReadNumber(in, path);
  const int maxval = ReadNumber(in, path);
  if (maxval != 255) {
    throw std::runtime_error(path + ": maxval must be 255");
  }
  in.get();  // the single white-space byte before the raster
  const auto size =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3U;
  image.rgb.resize(size);
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(size));
  if (!in) {
    throw std::runtime_error(path + ": raster too short");
  }
  return image;
}

std::vector<unsigned char> JoinHalves(const Image& left, const Image& right) {
  for (const Image* half : {&left, &right}) {
    if (half->width != kHalfWidth || half->height != kHeight) {
      throw std::runtime_error("each half must be 512 x 768");
    }
  }
  std::vector<unsigned char> frame(static_cast<std::size_t>(kWidth) * kHeight * 3U);
  const std::size_t halfRow = kHalfWidth * 3U;
  for (std::size_t row = 0; row < kHeight; ++row) {
    unsigned char* out = frame.data() + row * 2U * halfRow;
    std::memcpy(out, left.rgb.data() + row * halfRow, halfRow);
    std::memcpy(out + halfRow, right.rgb.data() + row * halfRow, halfRow);
  }
  return frame;
}

void SetComponent(jpeg_component_info& comp, int id, int samp, int quantTable, int huffTable) {
  comp.component_id = id;
  comp.h_samp_factor = samp;
  comp.v_samp_factor = samp;
  comp.quant_tbl_no = quantTable;
  comp.dc_tbl_no = huffTable;
  comp.ac_tbl_no = huffTable;
}

std::vector<unsigned char> Encode(const std::vector<unsigned char>& rgb, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);  // errors print and exit: fine for a tool
  jpeg_create_compress(&cinfo);

  unsigned char* buffer = nullptr;
  unsigned long bufferSize = 0;
  jpeg_mem_dest(&cinfo, &buffer, &bufferSize);

  // input
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);

  // stream: 8-bit baseline Huffman, Y Cb Cr, one interleaved scan
  cinfo.data_precision = 8;
  jpeg_set_colorspace(&cinfo, JCS_YCbCr);
  SetComponent(cinfo.comp_info[0], 1, 2, 0, 0);  // Y  2 x 2, tables 0
  SetComponent(cinfo.comp_info[1], 2, 1, 1, 1);  // Cb 1 x 1, tables 1
  SetComponent(cinfo.comp_info[2], 3, 1, 1, 1);  // Cr 1 x 1, tables 1
  jpeg_set_quality(&cinfo, quality, TRUE);       // tables 0 and 1, baseline range
  cinfo.scan_info = nullptr;                     // sequential, all components in one scan
  cinfo.num_scans = 0;
  cinfo.arith_code = FALSE;
  cinfo.optimize_coding = TRUE;  // Huffman tables fitted to each frame
  cinfo.CCIR601_sampling = FALSE;
  cinfo.smoothing_factor = 0;
  cinfo.dct_method = JDCT_ISLOW;  // exact integer DCT: same bytes everywhere
  cinfo.restart_interval = 0;     // no DRI
  cinfo.restart_in_rows = 0;

  // markers: JFIF 1.01, 96 x 96 dots per inch, nothing else
  cinfo.write_JFIF_header = TRUE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 1;
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = 96;
  cinfo.Y_density = 96;
  cinfo.write_Adobe_marker = FALSE;

  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(kWidth) * 3U;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);

  std::vector<unsigned char> out(buffer, buffer + bufferSize);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

struct QualityChoice {
  int low = 0;
  int high = 0;
  std::size_t maxBytes = 0;  // 0: one fixed quality
};

QualityChoice ParseQuality(const std::string& text) {
  QualityChoice q;
  std::size_t used = 0;
  q.low = std::stoi(text, &used);
  q.high = q.low;
  if (used < text.size()) {
    if (text[used] != '-') {
      throw std::runtime_error("bad QUALITY: " + text);
    }
    const std::string rest = text.substr(used + 1);
    q.high = std::stoi(rest, &used);
    if (used >= rest.size() || rest[used] != ':') {
      throw std::runtime_error("bad QUALITY: " + text);
    }
    q.maxBytes = static_cast<std::size_t>(std::stoul(rest.substr(used + 1)));
  }
  if (q.low < 1 || q.high > 100 || q.low > q.high) {
    throw std::runtime_error("quality must be 1..100");
  }
  return q;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: h12-frame-encode QUALITY|LOW-HIGH:BYTES LEFT.ppm RIGHT.ppm OUT.jpg\n";
    return 2;
  }
  try {
    const QualityChoice choice = ParseQuality(argv[1]);
    const Image left = ReadPpm(argv[2]);
    const Image right = ReadPpm(argv[3]);
    const std::vector<unsigned char> rgb = JoinHalves(left, right);
    int quality = choice.high;
    std::vector<unsigned char> jpeg = Encode(rgb, quality);
    while (choice.maxBytes != 0 && jpeg.size() > choice.maxBytes && quality > choice.low) {
      --quality;
      jpeg = Encode(rgb, quality);
    }
    std::cout << quality << '\n';  // the quality used
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()),
              static_cast<std::streamsize>(jpeg.size()));
    out.close();
    if (!out) {
      throw std::runtime_error(std::string(argv[4]) + ": cannot write");
    }
  } catch (const std::exception& e) {
    std::cerr << "h12-frame-encode: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
