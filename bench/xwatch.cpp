// xwatch: measures a picture player from outside, through the X server alone,
// so that every program is measured the same way whatever it is built on.
//
//   xwatch [options] -- PROGRAM [ARG...]
//
// It subscribes to the Damage events of the root window, launches PROGRAM,
// and reports on one line (key=value):
//   startup_ms  launch until the first damage after which the screen shows
//               one of the reference frames (found by content, not by size)
//   fps         changed pixels per second inside that frame's visible area,
//               divided by the visible area, over the measuring window
//   hwm_kib     the program's peak resident set (VmHWM) at the end
//   xgrow_kib   how much the X server's resident set grew (with --xserver-pid)
// and, to check a result by: status (ok, no-frame, exited-N, killed-N),
// damage_events counted, rss_kib at the end, first (the frame recognised),
// origin (its screen position) and diff (mean difference per channel).
// The figures are those of PROGRAM's own process; under a wrapper such as a
// profiler only the screen figures are the program's. Exit status 0 when
// everything was measured, 1 when the program failed, 2 on a usage error.
//
// Options:
//   --frames DIR        reference frames: every *.jpg in DIR (required)
//   --visible WxH       visible part of a frame, from its top-left (1014x734)
//   --scale R           the frames are shown R times their size, as on a
//                       scaled desktop (1); --visible stays in the frame's
//                       own pixels, the figures count screen pixels
//   --settle SEC        wait after the first frame before counting (1)
//   --measure SEC       counting window (5)
//   --timeout SEC       give up when no frame is seen within SEC (30)
//   --pointer-to-origin after the first frame, move the pointer (XTest) onto
//                       the frame's top-left visible pixel
//   --xserver-pid PID   the X server whose growth is reported
//   --quit-key KEYSYM   end the program with this key (XTest) rather than a
//                       signal, e.g. Escape, so that a wrapper such as a heap
//                       profiler can finish its report
//   --log FILE          the program's stdout and stderr (default /dev/null)
//   --trace             print every damage rectangle until the first frame
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// jpeglib.h uses FILE without including what declares it.
#include <jpeglib.h>

#include "bench/proc_status.h"

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "xwatch: %s\n", message.c_str());
  std::exit(2);
}

// ---------------------------------------------------------------------------
// Reference frames and how a screen area is recognised as one of them.

struct Sample {
  int x = 0;
  int y = 0;
  std::uint8_t rgb[3] = {};
};

struct Frame {
  std::string name;
  // Only where the picture has content: a frame is mostly black, and a black
  // or empty window must not pass for it.
  std::vector<Sample> samples;
  std::vector<Sample> probe;  // a few of the samples, to reject a position fast
};

std::vector<std::uint8_t> DecodeJpeg(const std::string& path, int& width, int& height) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot open " + path);
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return pixels;
}

// The colour of the picture at (x, y) when it is shown `scale` times its
// size: bilinear between the pixels around the point it comes from, as a
// smooth scaling would make it.
void ScaledColour(const std::vector<std::uint8_t>& pixels, int width, int height, double scale,
                  int x, int y, std::uint8_t rgb[3]) {
  const double sx = std::clamp((x + 0.5) / scale - 0.5, 0.0, width - 1.0);
  const double sy = std::clamp((y + 0.5) / scale - 0.5, 0.0, height - 1.0);
  const int x0 = static_cast<int>(sx);
  const int y0 = static_cast<int>(sy);
  const int x1 = std::min(x0 + 1, width - 1);
  const int y1 = std::min(y0 + 1, height - 1);
  const double fx = sx - x0;
  const double fy = sy - y0;
  const auto at = [&](int px, int py, int channel) {
    return static_cast<double>(
        pixels[(static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(px)) *
                   3 +
               static_cast<std::size_t>(channel)]);
  };
  for (int c = 0; c < 3; ++c) {
    const double top = at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx;
    const double bottom = at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx;
    rgb[c] = static_cast<std::uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
  }
}

// `visibleWidth` x `visibleHeight` are screen pixels, of the frames shown
// `scale` times their size.
std::vector<Frame> LoadFrames(const std::string& dir, int visibleWidth, int visibleHeight,
                              double scale) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) Fail("cannot list " + dir);
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  if (names.empty()) Fail("no *.jpg in " + dir);

  constexpr int kGrid = 4;
  constexpr int kContent = 64;  // brightest channel at least this: not background
  constexpr std::size_t kMaxSamples = 4000;
  constexpr std::size_t kProbeSamples = 48;
  std::vector<Frame> frames;
  for (const std::string& name : names) {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = DecodeJpeg(dir + "/" + name, width, height);
    if (width * scale < visibleWidth || height * scale < visibleHeight) {
      Fail(name + " is smaller than --visible");
    }
    std::vector<Sample> content;
    for (int y = 0; y < visibleHeight; y += kGrid) {
      for (int x = 0; x < visibleWidth; x += kGrid) {
        Sample sample{x, y, {}};
        ScaledColour(pixels, width, height, scale, x, y, sample.rgb);
        if (std::max({sample.rgb[0], sample.rgb[1], sample.rgb[2]}) < kContent) continue;
        content.push_back(sample);
      }
    }
    if (content.size() < kProbeSamples) Fail(name + " has too little content to be recognised");
    Frame frame;
    frame.name = name;
    const std::size_t step = std::max<std::size_t>(1, content.size() / kMaxSamples);
    for (std::size_t i = 0; i < content.size(); i += step) frame.samples.push_back(content[i]);
    for (std::size_t i = 0; i < kProbeSamples; ++i) {
      frame.probe.push_back(frame.samples[i * frame.samples.size() / kProbeSamples]);
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Mean difference per channel that still counts as the same picture: JPEG
// decoders and colour conversions differ by a few levels, a wrong or empty
// picture by tens.
constexpr double kMatchLimit = 16.0;

struct Grab {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  XImage* image = nullptr;

  const std::uint8_t* Pixel(int x, int y) const {
    return reinterpret_cast<const std::uint8_t*>(image->data) +
           static_cast<std::ptrdiff_t>(y) * image->bytes_per_line +
           static_cast<std::ptrdiff_t>(x) * 4;
  }
};

// Sum of channel differences over `samples` at position (ox, oy) of the
// grab; stops early once `limit` is passed.
long Distance(const Grab& grab, const std::vector<Sample>& samples, int ox, int oy, long limit) {
  long sum = 0;
  for (const Sample& s : samples) {
    const std::uint8_t* p = grab.Pixel(ox + s.x, oy + s.y);  // B, G, R, X
    sum += std::abs(int{p[2]} - int{s.rgb[0]}) + std::abs(int{p[1]} - int{s.rgb[1]}) +
           std::abs(int{p[0]} - int{s.rgb[2]});
    if (sum > limit) break;
  }
  return sum;
}

struct Match {
  int x = 0;  // screen position of the frame's top-left pixel
  int y = 0;
  std::size_t frame = 0;
  double meanDifference = 0;
};

std::optional<Match> FindFrame(const Grab& grab, const std::vector<Frame>& frames, int visibleWidth,
                               int visibleHeight, double& bestSeen) {
  std::optional<Match> best;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const Frame& frame = frames[f];
    const auto probeLimit =
        static_cast<long>(kMatchLimit * 3 * static_cast<double>(frame.probe.size()));
    const auto fullLimit =
        static_cast<long>(kMatchLimit * 3 * static_cast<double>(frame.samples.size()));
    for (int oy = 0; oy + visibleHeight <= grab.height; ++oy) {
      for (int ox = 0; ox + visibleWidth <= grab.width; ++ox) {
        // A few samples, judged leniently, rule out nearly every position;
        // the full set decides.
        if (Distance(grab, frame.probe, ox, oy, probeLimit * 2) > probeLimit * 2) continue;
        const long sum = Distance(grab, frame.samples, ox, oy, fullLimit * 4);
        const double mean =
            static_cast<double>(sum) / 3.0 / static_cast<double>(frame.samples.size());
        if (bestSeen < 0 || mean < bestSeen) bestSeen = mean;
        if (sum <= fullLimit && (!best || mean < best->meanDifference)) {
          best = Match{grab.left + ox, grab.top + oy, f, mean};
        }
      }
    }
  }
  return best;
}

// ---------------------------------------------------------------------------
// The program under measurement.

pid_t g_child = 0;

void KillChild(int sig) {
  if (g_child > 0) kill(-g_child, sig);
}

void OnSignal(int sig) {
  KillChild(SIGKILL);
  std::signal(sig, SIG_DFL);
  raise(sig);
}

pid_t Launch(char** argv, const std::string& log) {
  const pid_t pid = fork();
  if (pid < 0) Fail(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    // Its own group, so that whatever it starts goes with it; and it must
    // not outlive this process.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    execvp(argv[0], argv);
    std::fprintf(stderr, "xwatch: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

// A "VmXXX" figure of /proc/PID/status, in KiB; -1 when unreadable.
long StatusKib(pid_t pid, const char* key) { return bench::StatusKib(pid, key).value_or(-1); }

void StopChild() {
  if (g_child <= 0) return;
  KillChild(SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(g_child, nullptr, WNOHANG) == g_child) {
      KillChild(SIGKILL);  // anything it left behind in its group
      g_child = 0;
      return;
    }
    usleep(20000);
  }
  KillChild(SIGKILL);
  waitpid(g_child, nullptr, 0);
  g_child = 0;
}

struct Options {
  std::string frames;
  int visibleWidth = 1014;
  int visibleHeight = 734;
  double scale = 1;
  double settleMs = 1000;
  double measureMs = 5000;
  double timeoutMs = 30000;
  bool pointerToOrigin = false;
  pid_t xserver = 0;
  std::string quitKey;
  bool trace = false;
  std::string log = "/dev/null";
  char** program = nullptr;
};

Options Parse(int argc, char** argv) {
  Options options;
  int i = 1;
  auto value = [&](const char* name) -> std::string {
    if (i + 1 >= argc) Fail(std::string(name) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      if (i + 1 < argc) options.program = argv + i + 1;
      break;
    }
    if (arg == "--frames") {
      options.frames = value("--frames");
    } else if (arg == "--visible") {
      if (std::sscanf(value("--visible").c_str(), "%dx%d", &options.visibleWidth,
                      &options.visibleHeight) != 2) {
        Fail("--visible wants WxH");
      }
    } else if (arg == "--scale") {
      options.scale = std::atof(value("--scale").c_str());
      if (!(options.scale > 0)) Fail("--scale wants a ratio above 0, e.g. 2");
    } else if (arg == "--settle") {
      options.settleMs = std::atof(value("--settle").c_str()) * 1e3;
    } else if (arg == "--measure") {
      options.measureMs = std::atof(value("--measure").c_str()) * 1e3;
    } else if (arg == "--timeout") {
      options.timeoutMs = std::atof(value("--timeout").c_str()) * 1e3;
    } else if (arg == "--pointer-to-origin") {
      options.pointerToOrigin = true;
    } else if (arg == "--xserver-pid") {
      options.xserver = static_cast<pid_t>(std::atol(value("--xserver-pid").c_str()));
    } else if (arg == "--quit-key") {
      options.quitKey = value("--quit-key");
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--log") {
      options.log = value("--log");
    } else {
      Fail("unknown option " + arg);
    }
  }
  if (options.program == nullptr || options.frames.empty()) {
    Fail("usage: xwatch --frames DIR [options] -- PROGRAM [ARG...]");
  }
  // From here on the visible part is counted in screen pixels.
  options.visibleWidth = static_cast<int>(std::lround(options.visibleWidth * options.scale));
  options.visibleHeight = static_cast<int>(std::lround(options.visibleHeight * options.scale));
  return options;
}

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  long Area() const { return Empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
  Box Intersect(const Box& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  Box Unite(const Box& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  const std::vector<Frame> frames =
      LoadFrames(options.frames, options.visibleWidth, options.visibleHeight, options.scale);
  const long frameArea = static_cast<long>(options.visibleWidth) * options.visibleHeight;

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) Fail("cannot open the display named by DISPLAY");
  fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
  int damageEvent = 0;
  int damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError))
    Fail("the X server has no Damage");
  int xtestEvent = 0, xtestError = 0, xtestMajor = 0, xtestMinor = 0;
  if (!XTestQueryExtension(display, &xtestEvent, &xtestError, &xtestMajor, &xtestMinor)) {
    Fail("the X server has no XTest");
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const Box screenBox{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
  // Raw rectangles: every drawing request reports what it touched, one
  // event each, so the pixel count is what was drawn, not a merged region.
  XDamageCreate(display, root, XDamageReportRawRectangles);

  // Same start for everyone: the pointer parked in the corner, away from
  // where windows are placed.
  XTestFakeMotionEvent(display, screen, screenBox.x1 - 1, screenBox.y1 - 1, CurrentTime);
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }

  // Reading the screen back makes the server buffer the reply; doing it
  // once here, as large as it will ever be, keeps that buffer out of the
  // growth charged to the program.
  if (XImage* warmUp = XGetImage(display, root, 0, 0, static_cast<unsigned>(screenBox.x1),
                                 static_cast<unsigned>(screenBox.y1), AllPlanes, ZPixmap)) {
    XDestroyImage(warmUp);
  }
  XSync(display, False);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);
  const long xserverBefore = options.xserver > 0 ? StatusKib(options.xserver, "VmRSS") : -1;

  const double launched = NowMs();
  g_child = Launch(options.program, options.log);

  enum class Phase { FirstFrame, Settle, Measure } phase = Phase::FirstFrame;
  Box damagedSinceLaunch;
  long areaSinceCheck = 0;
  bool bigRectSinceCheck = false;
  double bestSeen = -1;
  int checks = 0;
  Match match;
  Box frameBox;
  double startupMs = 0;
  double phaseStart = 0;
  long countedArea = 0;
  long countedEvents = 0;
  int exitCode = 0;
  std::string status = "ok";

  for (;;) {
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 5);
    const double now = NowMs();

    int childStatus = 0;
    if (waitpid(g_child, &childStatus, WNOHANG) == g_child) {
      g_child = 0;
      status = WIFEXITED(childStatus) ? "exited-" + std::to_string(WEXITSTATUS(childStatus))
                                      : "killed-" + std::to_string(WTERMSIG(childStatus));
      exitCode = 1;
      break;
    }

    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damageEvent + XDamageNotify) continue;
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      const Box box = Box{damage.area.x, damage.area.y, damage.area.x + damage.area.width,
                          damage.area.y + damage.area.height}
                          .Intersect(screenBox);
      if (options.trace && phase == Phase::FirstFrame) {
        std::fprintf(stderr, "%.1f damage %d,%d %dx%d\n", now - launched, damage.area.x,
                     damage.area.y, damage.area.width, damage.area.height);
      }
      if (phase == Phase::FirstFrame) {
        // The cursor and other small updates say nothing about the picture.
        if (box.x1 - box.x0 < 32 || box.y1 - box.y0 < 32) continue;
        damagedSinceLaunch = damagedSinceLaunch.Unite(box);
        areaSinceCheck += box.Area();
        if (box.Area() * 5 >= frameArea * 4) bigRectSinceCheck = true;
      } else if (phase == Phase::Measure) {
        countedArea += box.Intersect(frameBox).Area();
        ++countedEvents;
      }
    }

    if (phase == Phase::FirstFrame) {
      // The screen is read back only when enough has been drawn to hold a
      // whole picture: in one request, or in pieces.
      const bool worthChecking = bigRectSinceCheck || areaSinceCheck >= frameArea;
      if (worthChecking && damagedSinceLaunch.x1 - damagedSinceLaunch.x0 >= options.visibleWidth &&
          damagedSinceLaunch.y1 - damagedSinceLaunch.y0 >= options.visibleHeight) {
        bigRectSinceCheck = false;
        areaSinceCheck = 0;
        ++checks;
        Grab grab{damagedSinceLaunch.x0, damagedSinceLaunch.y0,
                  damagedSinceLaunch.x1 - damagedSinceLaunch.x0,
                  damagedSinceLaunch.y1 - damagedSinceLaunch.y0, nullptr};
        grab.image =
            XGetImage(display, root, grab.left, grab.top, static_cast<unsigned>(grab.width),
                      static_cast<unsigned>(grab.height), AllPlanes, ZPixmap);
        if (grab.image == nullptr) Fail("cannot read the screen back");
        if (grab.image->bits_per_pixel != 32 || grab.image->red_mask != 0xff0000 ||
            grab.image->blue_mask != 0xff || grab.image->byte_order != LSBFirst) {
          Fail("the screen is not 32-bit xRGB; start the X server with depth 24");
        }
        const std::optional<Match> found =
            FindFrame(grab, frames, options.visibleWidth, options.visibleHeight, bestSeen);
        XDestroyImage(grab.image);
        if (found) {
          match = *found;
          // The pixels were on screen when the damage that completed them
          // arrived, before this check began.
          startupMs = now - launched;
          frameBox = {match.x, match.y, match.x + options.visibleWidth,
                      match.y + options.visibleHeight};
          if (options.pointerToOrigin) {
            // A real move: first near the corner, then onto its top-left
            // pixel, so the program sees a motion there and not only an
            // enter.
            XTestFakeMotionEvent(display, screen, match.x + 3, match.y + 3, CurrentTime);
            XTestFakeMotionEvent(display, screen, match.x, match.y, CurrentTime);
            XFlush(display);
          }
          phase = Phase::Settle;
          phaseStart = NowMs();
        }
      }
      if (phase == Phase::FirstFrame && now - launched > options.timeoutMs) {
        status = "no-frame";
        exitCode = 1;
        break;
      }
    } else if (phase == Phase::Settle && now - phaseStart >= options.settleMs) {
      phase = Phase::Measure;
      phaseStart = now;
    } else if (phase == Phase::Measure && now - phaseStart >= options.measureMs) {
      break;
    }
  }

  const double measuredMs = NowMs() - phaseStart;
  const long hwm = g_child > 0 ? StatusKib(g_child, "VmHWM") : -1;
  const long rss = g_child > 0 ? StatusKib(g_child, "VmRSS") : -1;
  const long xserverAfter = options.xserver > 0 ? StatusKib(options.xserver, "VmRSS") : -1;
  if (g_child > 0 && !options.quitKey.empty()) {
    const KeySym keysym = XStringToKeysym(options.quitKey.c_str());
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) Fail("no key for " + options.quitKey);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XFlush(display);
    // A wrapper may take a while to write what it gathered.
    bool ended = false;
    for (int i = 0; i < 3000 && !ended; ++i) {
      ended = waitpid(g_child, nullptr, WNOHANG) == g_child;
      if (!ended) usleep(20000);
    }
    if (ended) {
      KillChild(SIGKILL);  // anything it left behind in its group
      g_child = 0;
    }
  }
  StopChild();
  XCloseDisplay(display);

  std::printf("status=%s", status.c_str());
  if (status == "ok") {
    const double fps =
        static_cast<double>(countedArea) / static_cast<double>(frameArea) / (measuredMs / 1e3);
    std::printf(
        " startup_ms=%.1f fps=%.1f damage_events=%ld hwm_kib=%ld rss_kib=%ld xgrow_kib=%ld"
        " first=%s origin=%d,%d diff=%.2f",
        startupMs, fps, countedEvents, hwm, rss,
        xserverBefore >= 0 && xserverAfter >= 0 ? xserverAfter - xserverBefore : -1L,
        frames[match.frame].name.c_str(), match.x, match.y, match.meanDifference);
  } else if (status == "no-frame") {
    // Most often a build whose built-in frames differ from --frames.
    std::printf(" checks=%d best_diff=%.2f", checks, bestSeen);
  }
  std::printf("\n");
  return exitCode;
}
