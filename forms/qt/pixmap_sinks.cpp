#include "forms/qt/pixmap_sinks.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QSize>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "forms/qt/server_resources.h"

namespace forms::qt::x11 {
namespace {

// Strips of 16 KiB: the decoder's buffer stays small, and a request of
// this size fits the buffer an X server already reads each client's
// requests into.
constexpr int kMaxRequestBytes = 16384;
constexpr int kPutImageHeaderBytes = 24;

// The X server makes no pixmap of no pixels, nor one wider or taller than
// this; the requests carry each side in 16 bits.
constexpr int kMaxPixmapSide = 32767;

bool PixmapCanHave(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxPixmapSide && height <= kMaxPixmapSide;
}

// Whether the server carried out a checked request sent earlier. Its error,
// if any, is taken off the connection's queue.
bool Accepted(xcb_connection_t* connection, xcb_void_cookie_t request) {
  xcb_generic_error_t* error = xcb_request_check(connection, request);
  const bool accepted = error == nullptr;
  std::free(error);
  return accepted;
}

// Checks a resource's making: an owner lets go of what the server did not
// make, since freeing it would only earn an error.
template <typename Resource>
void KeepIfMade(xcb_connection_t* connection, xcb_void_cookie_t making, Resource& resource) {
  if (!Accepted(connection, making)) resource.Release();
}

// A file of this process, closed with its owner unless released.
class OwnedFile {
 public:
  OwnedFile() = default;
  explicit OwnedFile(int descriptor) : descriptor_(descriptor) {}
  ~OwnedFile() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  OwnedFile(OwnedFile&& other) noexcept : descriptor_(other.Release()) {}
  OwnedFile& operator=(OwnedFile&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;

  int descriptor() const { return descriptor_; }
  int Release() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_ = -1;
};

class RequestSink final : public PixmapSink {
 public:
  RequestSink(xcb_connection_t* connection, xcb_window_t window, xcb_gcontext_t gc,
              std::uint8_t depth)
      : connection_(connection), window_(window), gc_(gc), depth_(depth) {}
  ~RequestSink() override {
    // Left unchecked, the server's answers to them would stay queued in the
    // connection for good.
    for (const xcb_void_cookie_t request : requests_) {
      xcb_discard_reply(connection_, request.sequence);
    }
  }
  RequestSink(const RequestSink&) = delete;
  RequestSink& operator=(const RequestSink&) = delete;

  bool Begin(int width, int height) override {
    if (!PixmapCanHave(width, height)) return false;
    size_ = QSize(width, height);
    pixmap_ = OwnedPixmap(connection_, xcb_generate_id(connection_));
    requests_.push_back(xcb_create_pixmap_checked(connection_, depth_, pixmap_.id(), window_,
                                                  static_cast<std::uint16_t>(width),
                                                  static_cast<std::uint16_t>(height)));
    return true;
  }

  bool Rows(const std::uint32_t* pixels, int firstRow, int rowCount) override {
    const auto bytes = static_cast<std::uint32_t>(size_.width() * rowCount * 4);
    requests_.push_back(xcb_put_image_checked(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_.id(),
                                              gc_, static_cast<std::uint16_t>(size_.width()),
                                              static_cast<std::uint16_t>(rowCount), 0,
                                              static_cast<std::int16_t>(firstRow), 0, depth_, bytes,
                                              reinterpret_cast<const std::uint8_t*>(pixels)));
    return ConnectionUsable(connection_);
  }

  ServerPictureRef Finish() override {
    if (requests_.empty()) return nullptr;
    const std::vector<xcb_void_cookie_t> requests = std::exchange(requests_, {});
    KeepIfMade(connection_, requests.front(), pixmap_);
    bool filled = true;
    for (auto put = requests.begin() + 1; put != requests.end(); ++put) {
      filled = Accepted(connection_, *put) && filled;
    }
    if (pixmap_.id() == 0 || !filled || !ConnectionUsable(connection_)) return nullptr;
    return std::make_shared<const ServerPicture>(std::move(pixmap_), size_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_gcontext_t gc_;
  std::uint8_t depth_;
  OwnedPixmap pixmap_;
  QSize size_;
  // Sent, not yet checked: the pixmap's making, then the strips.
  std::vector<xcb_void_cookie_t> requests_;
};

// Nothing of the picture is ever mapped here, and the server neither copies
// it nor allocates for it: its pages are made as the strips are written, on
// every decoding thread at once, where a server filling its own pixmaps
// would take them one by one on its single thread.
class SharedMemorySink final : public PixmapSink {
 public:
  SharedMemorySink(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth)
      : connection_(connection), window_(window), depth_(depth) {}

  bool Begin(int width, int height) override {
    if (!PixmapCanHave(width, height)) return false;
    size_ = QSize(width, height);
    stride_ = static_cast<off_t>(width) * 4;
    file_ = OwnedFile(memfd_create("h12-picture", MFD_CLOEXEC));
    return file_.descriptor() >= 0 && ftruncate(file_.descriptor(), stride_ * height) == 0;
  }

  bool Rows(const std::uint32_t* pixels, int firstRow, int rowCount) override {
    const auto* bytes = reinterpret_cast<const char*>(pixels);
    std::size_t left = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(rowCount);
    off_t at = stride_ * firstRow;
    while (left > 0) {
      const ssize_t written = pwrite(file_.descriptor(), bytes, left, at);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      left -= static_cast<std::size_t>(written);
      at += written;
    }
    return true;
  }

  ServerPictureRef Finish() override {
    if (file_.descriptor() < 0) return nullptr;
    // The pixmap holds on to the memory: the segment's name goes again as
    // soon as the pixmap is made.
    OwnedSegment segment(connection_, xcb_generate_id(connection_));
    OwnedPixmap pixmap(connection_, xcb_generate_id(connection_));
    // The connection closes the file once sent; the server keeps its own.
    const xcb_void_cookie_t attach =
        xcb_shm_attach_fd_checked(connection_, segment.id(), file_.Release(), 0);
    const xcb_void_cookie_t create = xcb_shm_create_pixmap_checked(
        connection_, pixmap.id(), window_, static_cast<std::uint16_t>(size_.width()),
        static_cast<std::uint16_t>(size_.height()), depth_, segment.id(), 0);
    KeepIfMade(connection_, attach, segment);
    KeepIfMade(connection_, create, pixmap);
    if (pixmap.id() == 0 || !ConnectionUsable(connection_)) return nullptr;
    return std::make_shared<const ServerPicture>(std::move(pixmap), size_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_;
  std::uint8_t depth_;
  OwnedFile file_;
  off_t stride_ = 0;
  QSize size_;
};

}  // namespace

int StripRows(int width) {
  constexpr int kPixelsPerRequest = (kMaxRequestBytes - kPutImageHeaderBytes) / 4;
  return std::max(1, kPixelsPerRequest / std::max(1, width));
}

std::unique_ptr<PixmapSink> MakeRequestSink(xcb_connection_t* connection, std::uint32_t window,
                                            std::uint32_t gc, std::uint8_t depth) {
  return std::make_unique<RequestSink>(connection, window, gc, depth);
}

std::unique_ptr<PixmapSink> MakeSharedMemorySink(xcb_connection_t* connection, std::uint32_t window,
                                                 std::uint8_t depth) {
  return std::make_unique<SharedMemorySink>(connection, window, depth);
}

}  // namespace forms::qt::x11
