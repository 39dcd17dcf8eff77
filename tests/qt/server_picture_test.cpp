// The frames' way into the X server, on a server of the test's own: every
// pixmap, graphics context and shared-memory segment made on the way is
// freed with what owns it, whichever way a picture ends.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QResource>
#include <QSize>
#include <QString>
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "forms/qt/pixmap_sinks.h"
#include "forms/qt/server_picture.h"

namespace forms::qt::x11::testing {
namespace {

struct Server {
  Server() = default;
  ~Server() {
    if (connection != nullptr) xcb_disconnect(connection);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  std::uint8_t depth = 0;
};

// One connection for the whole program, as the runtime has; the root window
// stands in for the surface: same screen, same depth.
const Server* TheServer() {
  static const std::unique_ptr<Server> server = [] {
    auto found = std::make_unique<Server>();
    found->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(found->connection) != 0) return std::unique_ptr<Server>();
    found->root = xcb_setup_roots_iterator(xcb_get_setup(found->connection)).data->root;
    const auto depth = DirectDepth(found->connection, found->root);
    if (!depth) return std::unique_ptr<Server>();
    found->depth = *depth;
    return found;
  }();
  return server.get();
}

// Whether a request was refused, its error consumed.
bool Refused(xcb_connection_t* connection, xcb_void_cookie_t request) {
  xcb_generic_error_t* error = xcb_request_check(connection, request);
  std::free(error);
  return error != nullptr;
}

// How many of the resources made on `connection` since `mark` (an id that
// xcb_generate_id gave) the server still holds. xcb hands out ids in
// order, so all of them lie between the mark and a fresh id. A drawable
// answers GetGeometry and a graphics context takes an empty ChangeGC; a
// shared-memory segment is found by detaching it, which frees it too.
int LiveSince(xcb_connection_t* connection, std::uint32_t mark) {
  const std::uint32_t end = xcb_generate_id(connection);
  const std::uint32_t mask = xcb_get_setup(connection)->resource_id_mask;
  const std::uint32_t step = mask & (~mask + 1);
  int live = 0;
  for (std::uint32_t id = mark + step; id < end; id += step) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), &error);
    live += geometry != nullptr ? 1 : 0;
    std::free(geometry);
    std::free(error);
    live += Refused(connection, xcb_change_gc_checked(connection, id, 0, nullptr)) ? 0 : 1;
    live += Refused(connection, xcb_shm_detach_checked(connection, id)) ? 0 : 1;
  }
  return live;
}

int OpenFiles() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

class ServerPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = TheServer();
    if (server_ == nullptr) GTEST_SKIP() << "needs an X server with a 24-bit true-colour screen";
    Mark();
  }

  // From here on, whatever is made must be gone again by ExpectNothingLeft.
  void Mark() {
    mark_ = xcb_generate_id(server_->connection);
    files_ = OpenFiles();
  }

  void ExpectNothingLeft() {
    EXPECT_EQ(LiveSince(server_->connection, mark_), 0) << "resources left in the server";
    EXPECT_EQ(OpenFiles(), files_) << "files left open";
  }

  const Server* server_ = nullptr;
  std::uint32_t mark_ = 0;
  int files_ = 0;
};

// A picture of `width` x `height` pixels, each different.
std::vector<std::uint32_t> Pattern(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = 0xff000000U | static_cast<std::uint32_t>(i * 2654435761U >> 8);
  }
  return pixels;
}

// Hands `pixels` over in strips of up to `stripRows` rows, as the decoder
// does; false as soon as the sink stops taking them.
bool SendRows(StripSink& sink, const std::vector<std::uint32_t>& pixels, int width, int height,
              int stripRows) {
  for (int first = 0; first < height; first += stripRows) {
    const int rows = std::min(stripRows, height - first);
    if (!sink.Rows(pixels.data() + static_cast<std::ptrdiff_t>(first) * width, first, rows)) {
      return false;
    }
  }
  return true;
}

// The pixels of a pixmap as the server holds them, without the byte that
// the depth leaves unused.
std::vector<std::uint32_t> ReadBack(xcb_connection_t* connection, const ServerPicture& picture) {
  const QSize size = picture.size();
  xcb_get_image_reply_t* reply =
      xcb_get_image_reply(connection,
                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, picture.pixmap(), 0,
                                        0, static_cast<std::uint16_t>(size.width()),
                                        static_cast<std::uint16_t>(size.height()), ~0U),
                          nullptr);
  std::vector<std::uint32_t> pixels;
  if (reply != nullptr) {
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    pixels.assign(data, data + xcb_get_image_data_length(reply) / 4);
  }
  std::free(reply);
  for (std::uint32_t& pixel : pixels) pixel &= 0xffffffU;
  return pixels;
}

struct SinkCase {
  std::string name;
  std::unique_ptr<PixmapSink> (*make)(const Server& server, std::uint32_t gc, std::uint8_t depth);
};

void PrintTo(const SinkCase& c, std::ostream* out) { *out << c.name; }

class PixmapSinkTest : public ServerPictureTest, public ::testing::WithParamInterface<SinkCase> {
 protected:
  void SetUp() override {
    ServerPictureTest::SetUp();
    if (IsSkipped()) return;
    gc_ = OwnedGc(server_->connection, xcb_generate_id(server_->connection));
    xcb_create_gc(server_->connection, gc_.id(), server_->root, 0, nullptr);
    Mark();
  }
  void TearDown() override { gc_.Reset(); }

  std::unique_ptr<PixmapSink> MakeSink(std::uint8_t depth) {
    return GetParam().make(*server_, gc_.id(), depth);
  }
  std::unique_ptr<PixmapSink> MakeSink() { return MakeSink(server_->depth); }

  OwnedGc gc_;
};

TEST_P(PixmapSinkTest, FinishedPictureHoldsEveryRowAndGoesWithItsLastOwner) {
  constexpr int kWidth = 37;
  constexpr int kHeight = 20;
  const std::vector<std::uint32_t> pixels = Pattern(kWidth, kHeight);
  {
    const auto sink = MakeSink();
    ASSERT_TRUE(sink->Begin(kWidth, kHeight));
    ASSERT_TRUE(SendRows(*sink, pixels, kWidth, kHeight, 6));
    const ServerPictureRef picture = sink->Finish();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(kWidth, kHeight));
    std::vector<std::uint32_t> expected = pixels;
    for (std::uint32_t& pixel : expected) pixel &= 0xffffffU;
    EXPECT_EQ(ReadBack(server_->connection, *picture), expected);
  }
  ExpectNothingLeft();
}

TEST_P(PixmapSinkTest, DroppedUnfinishedLeavesNothingBehind) {
  const std::vector<std::uint32_t> pixels = Pattern(64, 8);
  {
    const auto sink = MakeSink();
    ASSERT_TRUE(sink->Begin(64, 40));
    ASSERT_TRUE(SendRows(*sink, pixels, 64, 8, 4));
  }
  ExpectNothingLeft();
}

TEST_P(PixmapSinkTest, PictureTheServerRefusesLeavesNothingBehind) {
  // No screen has pixmaps of 7 bits.
  const std::vector<std::uint32_t> pixels = Pattern(16, 16);
  {
    const auto sink = MakeSink(7);
    if (sink->Begin(16, 16) && SendRows(*sink, pixels, 16, 16, 16)) {
      EXPECT_EQ(sink->Finish(), nullptr);
    }
  }
  ExpectNothingLeft();
}

TEST_P(PixmapSinkTest, RefusesSizesNoPixmapCanHave) {
  // 16-bit sizes in the requests: 65537 would have gone as 1.
  for (const QSize size :
       {QSize(0, 5), QSize(5, 0), QSize(-1, 5), QSize(32768, 1), QSize(1, 65537)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
    EXPECT_FALSE(MakeSink()->Begin(size.width(), size.height()));
  }
  ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Sinks, PixmapSinkTest,
    ::testing::Values(SinkCase{"Requests",
                               [](const Server& server, std::uint32_t gc, std::uint8_t depth) {
                                 return MakeRequestSink(server.connection, server.root, gc, depth);
                               }},
                      SinkCase{"SharedMemory",
                               [](const Server& server, std::uint32_t /*gc*/, std::uint8_t depth) {
                                 return MakeSharedMemorySink(server.connection, server.root, depth);
                               }}),
    [](const ::testing::TestParamInfo<SinkCase>& param) { return param.param.name; });

QString Frame(int number) {
  return QStringLiteral(":/frames/frame%1.jpg").arg(number, 2, 10, QLatin1Char('0'));
}

// Keeps the files of this process from growing (RLIMIT_FSIZE) while it
// lives, memory files too: a picture then finds no room in shared memory.
class FilesCannotGrow {
 public:
  FilesCannotGrow() : previousAction_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit none = previous_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FilesCannotGrow() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousAction_);
  }
  FilesCannotGrow(const FilesCannotGrow&) = delete;
  FilesCannotGrow& operator=(const FilesCannotGrow&) = delete;

 private:
  void (*previousAction_)(int);
  rlimit previous_{};
};

struct DecodeCase {
  std::string name;
  std::vector<QString> resources;
  // One per resource; an invalid size where no picture is to be made.
  std::vector<QSize> sizes;
  std::string problem;
  QSize keep = QSize(1014, 734);
  double scale = 1;
  // The depth asked for; 0 for the screen's.
  std::uint8_t depth = 0;
  bool filesCannotGrow = false;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodeToServerTest : public ServerPictureTest,
                           public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeToServerTest, MakesEachPictureOrNamesWhyNot) {
  const DecodeCase& c = GetParam();
  for (const QString& resource : c.resources) {
    if (resource.startsWith(QLatin1String(":/compressed/"))) {
      ASSERT_NE(QResource(resource).compressionAlgorithm(), QResource::NoCompression)
          << "rcc stored " << resource.toStdString() << " as it is";
    }
  }
  {
    std::optional<FilesCannotGrow> filesCannotGrow;
    if (c.filesCannotGrow) filesCannotGrow.emplace();
    const ServerPictures made =
        DecodeToServer(server_->connection, server_->root, c.depth != 0 ? c.depth : server_->depth,
                       c.scale, c.keep, c.resources);
    filesCannotGrow.reset();
    EXPECT_EQ(made.problem, c.problem);
    ASSERT_EQ(made.pictures.size(), c.sizes.size());
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      SCOPED_TRACE(c.resources[i].toStdString());
      if (c.sizes[i].isValid()) {
        ASSERT_NE(made.pictures[i], nullptr);
        EXPECT_EQ(made.pictures[i]->size(), c.sizes[i]);
      } else {
        EXPECT_EQ(made.pictures[i], nullptr);
      }
    }
  }
  ExpectNothingLeft();
}

const QSize kVisible(1014, 734);

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeToServerTest,
    ::testing::Values(
        DecodeCase{.name = "WindowsVisiblePart",
                   .resources = {Frame(0), Frame(1), Frame(2)},
                   .sizes = {kVisible, kVisible, kVisible}},
        DecodeCase{.name = "WholeWhereTheKeepIsLarger",
                   .resources = {Frame(3)},
                   .sizes = {QSize(1024, 768)},
                   .keep = QSize(5000, 5000)},
        // Where none of a picture can be seen, one pixel stands for it.
        DecodeCase{.name = "KeepOfNoPixels",
                   .resources = {Frame(10), Frame(11)},
                   .sizes = {QSize(1, 1), QSize(1, 1)},
                   .keep = QSize(0, 0)},
        DecodeCase{.name = "KeepOfNoColumns",
                   .resources = {Frame(12)},
                   .sizes = {QSize(1, 734)},
                   .keep = QSize(0, 734)},
        DecodeCase{.name = "KeepOfNoRowsResampled",
                   .resources = {Frame(13)},
                   .sizes = {QSize(1162, 1)},
                   .keep = QSize(1162, -3),
                   .scale = 110.0 / 96},
        DecodeCase{.name = "ResampledAt110Dpi",
                   .resources = {Frame(4)},
                   .sizes = {QSize(1162, 841)},
                   .keep = QSize(1162, 841),
                   .scale = 110.0 / 96},
        // Each picture that shared memory cannot take goes in requests.
        DecodeCase{.name = "InRequestsWhereSharedMemoryFails",
                   .resources = {Frame(5), Frame(6)},
                   .sizes = {kVisible, kVisible},
                   .filesCannotGrow = true},
        DecodeCase{.name = "NotAPictureAmongFrames",
                   .resources = {Frame(7), QStringLiteral(":/h12-viewer.ico"), Frame(8)},
                   .sizes = {kVisible, QSize(), kVisible},
                   .problem = "cannot decode the built-in picture :/h12-viewer.ico"},
        // Decoding what rcc packed would read garbage.
        DecodeCase{.name = "StoredCompressed",
                   .resources = {Frame(14), QStringLiteral(":/compressed/frame00.jpg")},
                   .sizes = {kVisible, QSize()},
                   .problem = "the built-in picture :/compressed/frame00.jpg is stored compressed"},
        // No screen has pixmaps of 7 bits.
        DecodeCase{.name = "NotKeptByTheServer",
                   .resources = {Frame(9)},
                   .sizes = {QSize()},
                   .problem = "the X server cannot keep the built-in picture :/frames/frame09.jpg",
                   .depth = 7}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) { return param.param.name; });

}  // namespace
}  // namespace forms::qt::x11::testing
