#include "forms/qt/server_picture.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QResource>
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "forms/qt/jpeg_strips.h"
#include "forms/qt/parallel.h"

namespace forms::qt::x11 {
namespace {

// Strips of 16 KiB: the decoder's buffer stays small, and a request of
// this size fits the buffer an X server already reads each client's
// requests into.
constexpr int kMaxRequestBytes = 16384;
constexpr int kPutImageHeaderBytes = 24;

int StripRows(int width) {
  return std::max(1, (kMaxRequestBytes - kPutImageHeaderBytes) / (width * 4));
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem != 0; xcb_screen_next(&screen)) {
    for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem != 0;
         xcb_depth_next(&depth)) {
      for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem != 0;
           xcb_visualtype_next(&visual)) {
        if (visual.data->visual_id == id) return visual.data;
      }
    }
  }
  return nullptr;
}

int BitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
  for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem != 0;
       xcb_format_next(&format)) {
    if (format.data->depth == depth) return format.data->bits_per_pixel;
  }
  return 0;
}

// A compressed picture is read once. Its whole pages go back to the system
// once it is decoded: the kernel reclaims them as under memory pressure, so
// the bytes stay what they were and would simply be read in again.
void GiveBackPages(std::span<const unsigned char> data) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data.data()) + page - 1) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(data.data() + data.size()) & ~(page - 1);
  // Advice only: an older kernel that does not know it changes nothing.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_PAGEOUT);
}

// Where the decoded strips of one picture go on their way into a pixmap.
class PixmapSink : public StripSink {
 public:
  // The picture once the server has it; null (and nothing left behind in
  // the server) if it refused it or the picture did not decode.
  virtual ServerPictureRef Finish(bool decoded) = 0;
};

// Checks requests sent earlier; false if the server refused any of them.
bool AllAccepted(xcb_connection_t* connection, std::span<const xcb_void_cookie_t> requests) {
  bool accepted = true;
  for (const xcb_void_cookie_t request : requests) {
    if (xcb_generic_error_t* error = xcb_request_check(connection, request)) {
      accepted = false;
      std::free(error);
    }
  }
  return accepted && xcb_connection_has_error(connection) == 0;
}

// Sends the strips to a new pixmap in requests. The requests are checked at
// the end, so one round trip tells whether the server kept the whole picture.
class RequestSink final : public PixmapSink {
 public:
  RequestSink(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc,
              std::uint8_t depth)
      : connection_(connection), window_(window), gc_(gc), depth_(depth) {}

  bool Begin(int width, int height) override {
    size_ = QSize(width, height);
    pixmap_ = xcb_generate_id(connection_);
    requests_.push_back(xcb_create_pixmap_checked(connection_, depth_, pixmap_, window_,
                                                  static_cast<std::uint16_t>(width),
                                                  static_cast<std::uint16_t>(height)));
    return true;
  }

  bool Rows(const std::uint32_t* pixels, int firstRow, int rowCount) override {
    const auto bytes = static_cast<std::uint32_t>(size_.width() * rowCount * 4);
    requests_.push_back(xcb_put_image_checked(
        connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_,
        static_cast<std::uint16_t>(size_.width()), static_cast<std::uint16_t>(rowCount), 0,
        static_cast<std::int16_t>(firstRow), 0, depth_, bytes,
        reinterpret_cast<const std::uint8_t*>(pixels)));
    return xcb_connection_has_error(connection_) == 0;
  }

  ServerPictureRef Finish(bool decoded) override {
    const bool kept = AllAccepted(connection_, requests_) && decoded;
    if (!kept) {
      if (pixmap_ != 0) xcb_free_pixmap(connection_, pixmap_);
      return nullptr;
    }
    return std::make_shared<const ServerPicture>(connection_, pixmap_, size_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_gcontext_t gc_;
  std::uint8_t depth_;
  xcb_pixmap_t pixmap_ = 0;
  QSize size_;
  std::vector<xcb_void_cookie_t> requests_;
};

// Writes the strips into a memory file that then becomes the pixmap's pixels
// in the server (MIT-SHM). Nothing of the picture is ever mapped here, and
// the server neither copies it nor allocates for it: its pages are made as
// the strips are written, on every decoding thread at once, where a server
// filling its own pixmaps would take them one by one on its single thread.
class SharedMemorySink final : public PixmapSink {
 public:
  SharedMemorySink(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth)
      : connection_(connection), window_(window), depth_(depth) {}
  ~SharedMemorySink() override {
    if (file_ >= 0) close(file_);
  }
  SharedMemorySink(const SharedMemorySink&) = delete;
  SharedMemorySink& operator=(const SharedMemorySink&) = delete;

  bool Begin(int width, int height) override {
    size_ = QSize(width, height);
    stride_ = static_cast<off_t>(width) * 4;
    file_ = memfd_create("h12-picture", MFD_CLOEXEC);
    return file_ >= 0 && ftruncate(file_, stride_ * height) == 0;
  }

  bool Rows(const std::uint32_t* pixels, int firstRow, int rowCount) override {
    const auto* bytes = reinterpret_cast<const char*>(pixels);
    std::size_t left = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(rowCount);
    off_t at = stride_ * firstRow;
    while (left > 0) {
      const ssize_t written = pwrite(file_, bytes, left, at);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      left -= static_cast<std::size_t>(written);
      at += written;
    }
    return true;
  }

  ServerPictureRef Finish(bool decoded) override {
    if (!decoded || file_ < 0) return nullptr;
    const xcb_shm_seg_t segment = xcb_generate_id(connection_);
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    // The connection closes the file once sent; the server keeps its own.
    const std::array<xcb_void_cookie_t, 2> requests{
        xcb_shm_attach_fd_checked(connection_, segment, file_, 0),
        xcb_shm_create_pixmap_checked(connection_, pixmap, window_,
                                      static_cast<std::uint16_t>(size_.width()),
                                      static_cast<std::uint16_t>(size_.height()), depth_, segment,
                                      0)};
    file_ = -1;
    // The pixmap holds on to the memory; the segment's name is not needed.
    xcb_shm_detach(connection_, segment);
    if (!AllAccepted(connection_, requests)) {
      xcb_free_pixmap(connection_, pixmap);
      return nullptr;
    }
    return std::make_shared<const ServerPicture>(connection_, pixmap, size_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_;
  std::uint8_t depth_;
  int file_ = -1;
  off_t stride_ = 0;
  QSize size_;
};

// Whether pictures can reach the server through shared memory: MIT-SHM with
// file passing (1.2 or later) and pixmaps in shared memory, over a local
// socket.
bool SharedMemoryUsable(xcb_connection_t* connection) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address),
                  &length) != 0 ||
      address.ss_family != AF_UNIX) {
    return false;
  }
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) return false;
  const ReplyPtr<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr),
      &std::free);
  return version && version->shared_pixmaps != 0 &&
         (version->major_version > 1 ||
          (version->major_version == 1 && version->minor_version >= 2));
}

}  // namespace

ServerPicture::~ServerPicture() {
  if (xcb_connection_has_error(connection_) == 0) xcb_free_pixmap(connection_, pixmap_);
}

std::optional<std::uint8_t> DirectDepth(xcb_connection_t* connection, std::uint32_t window) {
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
      &std::free);
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &std::free);
  if (!geometry || !attributes) return std::nullopt;

  const xcb_setup_t* setup = xcb_get_setup(connection);
  const bool littleEndian = std::endian::native == std::endian::little;
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) return std::nullopt;
  if (BitsPerPixel(setup, geometry->depth) != 32) return std::nullopt;
  const xcb_visualtype_t* visual = FindVisual(setup, attributes->visual);
  if (visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
      visual->red_mask != 0xff0000U || visual->green_mask != 0xff00U ||
      visual->blue_mask != 0xffU) {
    return std::nullopt;
  }
  return geometry->depth;
}

ServerCanvas::ServerCanvas(xcb_connection_t* connection, std::uint32_t window, std::uint8_t depth,
                           std::uint32_t background)
    : connection_(connection), window_(window), depth_(depth), gc_(xcb_generate_id(connection)) {
  // A copy between a pixmap and a window never needs exposures repaired:
  // the pixmap is whole, and what the window lacks it repaints itself.
  const std::uint32_t values[] = {background & 0xffffffU, 0};
  xcb_create_gc(connection_, gc_, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
}

ServerCanvas::~ServerCanvas() {
  if (xcb_connection_has_error(connection_) == 0) xcb_free_gc(connection_, gc_);
}

void ServerCanvas::Copy(const ServerPicture& picture, const QRect& source, QPoint to) {
  xcb_copy_area(connection_, picture.pixmap(), window_, gc_, static_cast<std::int16_t>(source.x()),
                static_cast<std::int16_t>(source.y()), static_cast<std::int16_t>(to.x()),
                static_cast<std::int16_t>(to.y()), static_cast<std::uint16_t>(source.width()),
                static_cast<std::uint16_t>(source.height()));
}

void ServerCanvas::Fill(const QRect& area) {
  const xcb_rectangle_t rectangle{static_cast<std::int16_t>(area.x()),
                                  static_cast<std::int16_t>(area.y()),
                                  static_cast<std::uint16_t>(area.width()),
                                  static_cast<std::uint16_t>(area.height())};
  xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &rectangle);
}

void ServerCanvas::Put(const QImage& image, QPoint to) {
  if (image.isNull() || image.format() != QImage::Format_RGB32) return;
  xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                static_cast<std::uint16_t>(image.width()), static_cast<std::uint16_t>(image.height()),
                static_cast<std::int16_t>(to.x()), static_cast<std::int16_t>(to.y()), 0, depth_,
                static_cast<std::uint32_t>(image.sizeInBytes()), image.constBits());
}

void ServerCanvas::Flush() { xcb_flush(connection_); }

void ServerCanvas::Finish() {
  // Any request with a reply will do: the server answers in order.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

ServerPictures DecodeToServer(xcb_connection_t* connection, std::uint32_t window,
                              std::uint8_t depth, double scale, QSize keep,
                              std::span<const QString> resources) {
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, window, 0, nullptr);

  const bool shared = SharedMemoryUsable(connection);
  std::vector<ServerPictureRef> pictures(resources.size());
  // Bytes, not bits: neighbouring entries are written by different threads.
  std::vector<unsigned char> undecodable(resources.size(), 0);
  ForEachInParallel(resources.size(), [&](std::size_t i) {
    const QResource resource(resources[i]);
    // Stored as is, the picture is read where it lies in the program.
    const QByteArray unpacked = resource.isValid() && resource.compressionAlgorithm() !=
                                                          QResource::NoCompression
                                    ? resource.uncompressedData()
                                    : QByteArray();
    const std::span<const unsigned char> data =
        !unpacked.isEmpty()
            ? std::span(reinterpret_cast<const unsigned char*>(unpacked.constData()),
                        static_cast<std::size_t>(unpacked.size()))
            : std::span(resource.data(), static_cast<std::size_t>(resource.size()));
    auto decodeInto = [&](PixmapSink& sink) {
      const bool decoded =
          !data.empty() &&
          DecodeJpegStrips(data, scale, keep.width(), keep.height(), StripRows(keep.width()), sink);
      undecodable[i] = decoded ? 0 : 1;
      return sink.Finish(decoded);
    };
    if (shared) {
      SharedMemorySink sink(connection, window, depth);
      pictures[i] = decodeInto(sink);
    }
    // Without shared memory, or where it failed, plain requests carry it.
    if (!pictures[i]) {
      RequestSink sink(connection, window, gc, depth);
      pictures[i] = decodeInto(sink);
    }
    if (unpacked.isEmpty()) GiveBackPages(data);
  });
  xcb_free_gc(connection, gc);
  xcb_flush(connection);

  std::string problem;
  if (xcb_connection_has_error(connection) != 0) {
    // Every picture after the break failed, none of them for its own sake.
    problem = "lost the connection to the X server while storing the pictures";
  }
  for (std::size_t i = 0; i < resources.size() && problem.empty(); ++i) {
    if (undecodable[i] != 0) {
      problem = "cannot decode the built-in picture " + resources[i].toStdString();
    } else if (!pictures[i]) {
      problem = "the X server cannot keep the built-in picture " + resources[i].toStdString();
    }
  }
  return {std::move(pictures), std::move(problem)};
}

}  // namespace forms::qt::x11
