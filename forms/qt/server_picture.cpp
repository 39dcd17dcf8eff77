#include "forms/qt/server_picture.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QResource>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "forms/qt/jpeg_strips.h"
#include "forms/qt/parallel.h"
#include "forms/qt/pixmap_sinks.h"

namespace forms::qt::x11 {
namespace {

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

// A picture's JPEG data is read once. Its whole pages go back to the system
// once it is decoded: the kernel reclaims them as under memory pressure, so
// the bytes stay what they were and would simply be read in again.
void GiveBackPages(std::span<const unsigned char> data) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data.data()) + page - 1) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(data.data() + data.size()) & ~(page - 1);
  // Advice only: an older kernel that does not know it changes nothing.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_PAGEOUT);
}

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
    : connection_(connection),
      window_(window),
      depth_(depth),
      gc_(connection, xcb_generate_id(connection)) {
  // A copy between a pixmap and a window never needs exposures repaired:
  // the pixmap is whole, and what the window lacks it repaints itself.
  const std::uint32_t values[] = {background & 0xffffffU, 0};
  xcb_create_gc(connection_, gc_.id(), window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                values);
}

void ServerCanvas::Copy(const ServerPicture& picture, const QRect& source, QPoint to) {
  xcb_copy_area(connection_, picture.pixmap(), window_, gc_.id(),
                static_cast<std::int16_t>(source.x()), static_cast<std::int16_t>(source.y()),
                static_cast<std::int16_t>(to.x()), static_cast<std::int16_t>(to.y()),
                static_cast<std::uint16_t>(source.width()),
                static_cast<std::uint16_t>(source.height()));
}

void ServerCanvas::Fill(const QRect& area) {
  const xcb_rectangle_t rectangle{
      static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
      static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height())};
  xcb_poly_fill_rectangle(connection_, window_, gc_.id(), 1, &rectangle);
}

void ServerCanvas::Put(const QImage& image, QPoint to) {
  if (image.isNull() || image.format() != QImage::Format_RGB32) return;
  xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_.id(),
                static_cast<std::uint16_t>(image.width()),
                static_cast<std::uint16_t>(image.height()), static_cast<std::int16_t>(to.x()),
                static_cast<std::int16_t>(to.y()), 0, depth_,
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
  const bool shared = SharedMemoryUsable(connection);
  std::vector<ServerPictureRef> pictures(resources.size());
  // Bytes, not bits: neighbouring entries are written by different threads.
  enum class Trouble : unsigned char { None, StoredCompressed, NotAPicture };
  std::vector<Trouble> troubles(resources.size(), Trouble::None);
  {
    // For the strips that go in requests; freed once every picture is in.
    const OwnedGc gc(connection, xcb_generate_id(connection));
    xcb_create_gc(connection, gc.id(), window, 0, nullptr);
    ForEachInParallel(resources.size(), [&](std::size_t i) {
      const QResource resource(resources[i]);
      // Read where it lies in the program, so it must lie there as it is;
      // the build stores the pictures uncompressed.
      if (resource.compressionAlgorithm() != QResource::NoCompression) {
        troubles[i] = Trouble::StoredCompressed;
        return;
      }
      const std::span data(resource.data(), static_cast<std::size_t>(resource.size()));
      DecodeResult decoded = DecodeResult::SinkStopped;
      auto decodeInto = [&](const std::unique_ptr<PixmapSink>& sink) -> ServerPictureRef {
        decoded = DecodeJpegStrips(data, scale, keep.width(), keep.height(),
                                   StripRows(keep.width()), *sink);
        // Where it did not, the sink goes with whatever it made.
        return decoded == DecodeResult::Decoded ? sink->Finish() : nullptr;
      };
      if (shared) pictures[i] = decodeInto(MakeSharedMemorySink(connection, window, depth));
      // Without shared memory, or where it failed for this picture, plain
      // requests carry it; a picture that does not decode is not tried again.
      if (!pictures[i] && decoded != DecodeResult::NotAPicture) {
        pictures[i] = decodeInto(MakeRequestSink(connection, window, gc.id(), depth));
      }
      if (decoded == DecodeResult::NotAPicture) troubles[i] = Trouble::NotAPicture;
      GiveBackPages(data);
    });
  }
  xcb_flush(connection);

  std::string problem;
  if (xcb_connection_has_error(connection) != 0) {
    // Every picture after the break failed, none of them for its own sake.
    problem = "lost the connection to the X server while storing the pictures";
  }
  for (std::size_t i = 0; i < resources.size() && problem.empty(); ++i) {
    const std::string name = resources[i].toStdString();
    if (troubles[i] == Trouble::StoredCompressed) {
      problem = "the built-in picture " + name + " is stored compressed";
    } else if (troubles[i] == Trouble::NotAPicture) {
      problem = "cannot decode the built-in picture " + name;
    } else if (!pictures[i]) {
      problem = "the X server cannot keep the built-in picture " + name;
    }
  }
  return {std::move(pictures), std::move(problem)};
}

}  // namespace forms::qt::x11
