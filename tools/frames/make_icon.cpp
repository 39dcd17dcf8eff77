// h12-make-icon: draws the program icon, a small picture of a window (frame,
// title bar, and a black client area showing a tiny stereo pair), and writes
// it as one classic .ico file holding three images:
//
//   32 x 32, 2 colours (1 bit per pixel)
//   32 x 32, 16 colours (4 bits per pixel)
//   16 x 16, 16 colours (4 bits per pixel)
//
// Each image is a BITMAPINFOHEADER, a palette, the XOR (colour) bitmap and
// the AND (transparency) mask, rows bottom-up, each row padded to 4 bytes.
//
// Usage: h12-make-icon OUT.ico

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The 16-colour palette of the classic 4-bit icons (VGA order).
enum Colour : std::uint8_t {
  Black = 0,
  Maroon,
  Green,
  Olive,
  Navy,
  Purple,
  Teal,
  Silver,
  Grey,
  Red,
  Lime,
  Yellow,
  Blue,
  Fuchsia,
  Aqua,
  White,
  Clear = 255,  // transparent: AND mask bit set
};

constexpr std::array<std::array<std::uint8_t, 3>, 16> kVga = {{
    {0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00},
    {0x00, 0x80, 0x00},
    {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80},
    {0x80, 0x00, 0x80},
    {0x00, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

class Canvas {
 public:
  explicit Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size), Clear) {}

  int size() const { return size_; }

  Colour at(int x, int y) const { return pixels_[index(x, y)]; }

  // Fills the rectangle with corners (x0, y0) and (x1, y1), both included.
  void fill(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (x >= 0 && y >= 0 && x < size_ && y < size_) {
          pixels_[index(x, y)] = c;
        }
      }
    }
  }

  void frame(int x0, int y0, int x1, int y1, Colour c) {
    fill(x0, y0, x1, y0, c);
    fill(x0, y1, x1, y1, c);
    fill(x0, y0, x0, y1, c);
    fill(x1, y0, x1, y1, c);
  }

  // A filled disc centred on pixel (cx, cy) with radius r (pixel centres).
  void disc(int cx, int cy, int r, Colour c) {
    for (int y = cy - r; y <= cy + r; ++y) {
      for (int x = cx - r; x <= cx + r; ++x) {
        const int dx = x - cx;
        const int dy = y - cy;
        if (dx * dx + dy * dy <= r * r + r) {
          fill(x, y, x, y, c);
        }
      }
    }
  }

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * size_ + x); }

  int size_;
  std::vector<Colour> pixels_;
};

// The window picture in 16 colours: outline, frame, title bar with a caption
// and a button, and a black client area showing a stereo pair of one piston
// on its rod above a crankshaft.
Canvas DrawWindow(int size) {
  Canvas c(size);
  if (size == 32) {
    c.fill(1, 3, 30, 28, Silver);  // window frame
    c.frame(1, 3, 30, 28, Black);  // outline
    c.fill(3, 5, 28, 10, Navy);    // title bar
    c.fill(5, 7, 15, 8, White);    // caption
    c.fill(24, 6, 27, 9, Silver);  // button
    c.frame(24, 6, 27, 9, Black);
    c.fill(3, 12, 28, 26, Black);  // client area
    for (int half = 0; half < 2; ++half) {
      const int ox = 3 + 13 * half + (half == 0 ? 1 : 0);  // the eyes see it shifted
      c.fill(ox + 2, 14, ox + 9, 16, Teal);                // piston, a disc seen edge-on
      c.fill(ox + 2, 14, ox + 9, 14, Silver);
      c.fill(ox + 5, 17, ox + 6, 21, Lime);    // rod
      c.fill(ox + 1, 22, ox + 10, 23, White);  // crankshaft
      c.fill(ox + 4, 21, ox + 7, 24, White);   // crank web
    }
  } else {
    c.fill(0, 1, 15, 14, Silver);
    c.frame(0, 1, 15, 14, Black);
    c.fill(2, 3, 13, 5, Navy);
    c.fill(3, 4, 7, 4, White);
    c.fill(12, 4, 12, 4, Silver);
    c.fill(2, 7, 13, 12, Black);
    for (int half = 0; half < 2; ++half) {
      const int ox = 2 + 6 * half;
      c.fill(ox + 1, 8, ox + 4, 8, Teal);
      c.fill(ox + 2, 9, ox + 3, 9, Lime);
      c.fill(ox + 1, 10, ox + 4, 10, White);
    }
  }
  return c;
}

// 2-colour version: black stays black, everything light becomes white.
Canvas ToMonochrome(const Canvas& in) {
  Canvas out(in.size());
  for (int y = 0; y < in.size(); ++y) {
    for (int x = 0; x < in.size(); ++x) {
      Colour c = in.at(x, y);
      if (c != Clear) {
        c = (c == Black || c == Navy) ? Black : White;
      }
      out.fill(x, y, x, y, c);
    }
  }
  return out;
}

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFFU));
  out.push_back(static_cast<std::uint8_t>((value >> 8U) & 0xFFU));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (unsigned shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFU));
  }
}

std::size_t RowBytes(int width, int bpp) {
  return static_cast<std::size_t>(((width * bpp + 31) / 32) * 4);
}

// One icon image: BITMAPINFOHEADER, palette, XOR bitmap, AND mask.
std::vector<std::uint8_t> IconImage(const Canvas& canvas, int bpp) {
  const int n = canvas.size();
  const unsigned colours = 1U << static_cast<unsigned>(bpp);
  const std::size_t xorRow = RowBytes(n, bpp);
  const std::size_t andRow = RowBytes(n, 1);
  const auto imageBytes =
      static_cast<std::uint32_t>((xorRow + andRow) * static_cast<std::size_t>(n));

  std::vector<std::uint8_t> out;
  Put32(out, 40);                                 // biSize
  Put32(out, static_cast<std::uint32_t>(n));      // biWidth
  Put32(out, static_cast<std::uint32_t>(2 * n));  // biHeight: XOR + AND
  Put16(out, 1);                                  // biPlanes
  Put16(out, static_cast<unsigned>(bpp));         // biBitCount
  Put32(out, 0);                                  // biCompression: BI_RGB
  Put32(out, imageBytes);                         // biSizeImage
  Put32(out, 0);                                  // biXPelsPerMeter
  Put32(out, 0);                                  // biYPelsPerMeter
  Put32(out, colours);                            // biClrUsed
  Put32(out, 0);                                  // biClrImportant

  for (unsigned i = 0; i < colours; ++i) {  // RGBQUAD: blue, green, red, 0
    const auto& rgb = (bpp == 1) ? kVga[i == 0 ? Black : White] : kVga[i];
    out.push_back(rgb[2]);
    out.push_back(rgb[1]);
    out.push_back(rgb[0]);
    out.push_back(0);
  }

  for (int y = n - 1; y >= 0; --y) {  // XOR bitmap, bottom-up
    std::vector<std::uint8_t> row(xorRow, 0);
    for (int x = 0; x < n; ++x) {
      const Colour pixel = canvas.at(x, y) == Clear ? Black : canvas.at(x, y);
      unsigned index = pixel;
      if (bpp == 1) {
        index = (pixel == Black) ? 0U : 1U;
      }
      const auto bit = static_cast<std::size_t>(x * bpp);
      const unsigned shift = 8U - static_cast<unsigned>(bpp) - static_cast<unsigned>(bit % 8U);
      row[bit / 8U] = static_cast<std::uint8_t>(row[bit / 8U] | (index << shift));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = n - 1; y >= 0; --y) {  // AND mask, bottom-up
    std::vector<std::uint8_t> row(andRow, 0);
    for (int x = 0; x < n; ++x) {
      if (canvas.at(x, y) == Clear) {
        const auto bit = static_cast<std::size_t>(x);
        row[bit / 8U] = static_cast<std::uint8_t>(row[bit / 8U] | (0x80U >> (bit % 8U)));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: h12-make-icon OUT.ico\n";
    return 2;
  }
  struct Entry {
    int size;
    int bpp;
    std::vector<std::uint8_t> data;
  };
  std::vector<Entry> entries;
  entries.push_back({32, 1, IconImage(ToMonochrome(DrawWindow(32)), 1)});
  entries.push_back({32, 4, IconImage(DrawWindow(32), 4)});
  entries.push_back({16, 4, IconImage(DrawWindow(16), 4)});

  std::vector<std::uint8_t> file;
  Put16(file, 0);                                      // ICONDIR: reserved
  Put16(file, 1);                                      // type: icon
  Put16(file, static_cast<unsigned>(entries.size()));  // count
  auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const Entry& e : entries) {                                                  // ICONDIRENTRY
    file.push_back(static_cast<std::uint8_t>(e.size));                              // width
    file.push_back(static_cast<std::uint8_t>(e.size));                              // height
    file.push_back(static_cast<std::uint8_t>(1U << static_cast<unsigned>(e.bpp)));  // colour count
    file.push_back(0);                                                              // reserved
    Put16(file, 1);                                                                 // planes
    Put16(file, static_cast<unsigned>(e.bpp));                                      // bit count
    Put32(file, static_cast<std::uint32_t>(e.data.size()));  // bytes in resource
    Put32(file, offset);                                     // image offset
    offset += static_cast<std::uint32_t>(e.data.size());
  }
  for (const Entry& e : entries) {
    file.insert(file.end(), e.data.begin(), e.data.end());
  }

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::cerr << "h12-make-icon: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
