// Every way out ends the process itself, with exit status 0: the program
// must never leave a hidden window over a process that spins on.
#include <algorithm>
#include <ostream>

#include "viewer_fixture.h"

namespace wintest {
namespace {

enum class Way {
  EscAsSoonAsFocused,
  EscWhilePlaying,
  DoubleClickWhilePlaying,
  DoubleClickInManualMode,
  CloseRequestWhilePlaying,
};

struct QuitCase {
  const char* name;
  Way way;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitTest : public ViewerTest, public ::testing::WithParamInterface<QuitCase> {};

// A point well inside the surface.
constexpr int kSurfaceX = 500;
constexpr int kSurfaceY = 300;

TEST_P(QuitTest, EndsWithStatus0) {
  switch (GetParam().way) {
    case Way::EscAsSoonAsFocused:
      // No click first: the surface holds the keyboard focus from the start,
      // so Esc works as soon as the desktop gives the window the focus,
      // while the frames may still be loading.
      ASSERT_TRUE(X().WaitForInputFocus(Window(), kStartTimeout))
          << "the window never got the focus";
      X().TypeKey("Escape");
      break;
    case Way::EscWhilePlaying:
      ASSERT_TRUE(WaitForPlayback());
      X().TypeKey("Escape");
      break;
    case Way::DoubleClickWhilePlaying:
      ASSERT_TRUE(WaitForPlayback());
      X().MovePointer(Window(), kSurfaceX, kSurfaceY);
      X().DoubleClick();
      break;
    case Way::DoubleClickInManualMode:
      ASSERT_TRUE(WaitForPlayback());
      X().MovePointer(Window(), kSurfaceX, kSurfaceY);
      X().Click();
      X().DoubleClick();
      break;
    case Way::CloseRequestWhilePlaying: {
      // A desktop sends the request only to a window that says it takes it;
      // any other it would simply disconnect.
      const auto protocols = X().AtomListProperty(Window(), "WM_PROTOCOLS");
      ASSERT_NE(std::find(protocols.begin(), protocols.end(), "WM_DELETE_WINDOW"), protocols.end());
      ASSERT_TRUE(WaitForPlayback());
      X().SendCloseRequest(Window());
      break;
    }
  }
  EXPECT_TRUE(ExitsWithStatus0());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QuitTest,
    ::testing::Values(QuitCase{"EscAsSoonAsFocused", Way::EscAsSoonAsFocused},
                      QuitCase{"EscWhilePlaying", Way::EscWhilePlaying},
                      QuitCase{"DoubleClickWhilePlaying", Way::DoubleClickWhilePlaying},
                      QuitCase{"DoubleClickInManualMode", Way::DoubleClickInManualMode},
                      QuitCase{"CloseRequestWhilePlaying", Way::CloseRequestWhilePlaying}),
    [](const ::testing::TestParamInfo<QuitCase>& test) { return test.param.name; });

}  // namespace
}  // namespace wintest
