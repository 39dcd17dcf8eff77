#include "viewer/form1.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "viewer/pacing.h"
#include "viewer/playback.h"

namespace viewer {
namespace {

constexpr std::int16_t kEsc = 27;

// Whole-number arithmetic on the small members stays within 0..47, so the
// plain remainder is the non-negative one.
constexpr std::int16_t Mod24(int value) { return static_cast<std::int16_t>(value % kFrameCount); }

std::string HolderName(int number) { return "Image" + std::to_string(number); }

// The character a key code denotes: codes are UTF-16 units, so a code whose
// low byte matches a command character but whose high byte is set is another
// character altogether.
constexpr char16_t CharacterOf(std::int16_t code) {
  return static_cast<char16_t>(static_cast<std::uint16_t>(code));
}

// A product rounded to single precision overflows when it reaches FLT_MAX
// plus half of its last unit: 2^128 - 2^103.
const double kSingleOverflow =
    static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);

}  // namespace

void Form1::Form_Activate() {
  LoadFrames();
  StartPlayback();
  for (;;) Tick();
}

void Form1::LoadFrames() {
  frames[0] = runtime_.HolderPicture(HolderName(1));
  if (!runtime_.ShowPicture(frames[0])) {
    runtime_.ReportRuntimeError(forms::RuntimeFault::ShowPictureFailed);
  }
  for (int slot = 1; slot < kFrameCount; ++slot) {
    frames[static_cast<std::size_t>(slot)] = runtime_.HolderPicture(HolderName(slot + 1));
    runtime_.DoEvents();
  }
}

void Form1::StartPlayback() {
  n = kKeepRunning;
  k = 1000000;
}

void Form1::Tick() {
  // Six separate rules, each seeing what the ones before it left.
  if (n == kRunBackward) {
    l = Mod24(l + 23);
    Enter(kBackwardRun);
  }
  if (n == kRunForward) {
    l = Mod24(l + 1);
    Enter(kForwardRun);
  }
  if (n == kStopStepBack) {
    l = Mod24(l + 23 + m + mm);
    Enter(kStanding);
  }
  if (n == kStopStepForward) {
    l = Mod24(l + 1 - m - mm);
    Enter(kStanding);
  }
  // By now n is kKeepRunning or kStand: one frame forward, or none.
  if (m == 0 && n != kStand) l = Mod24(l + n);
  if (m == 1) l = Mod24(l + 23);

  if (l < 0 || l >= kFrameCount) {
    runtime_.ReportRuntimeError(forms::RuntimeFault::IndexOutOfRange);
  }
  if (!runtime_.ShowPicture(frames[static_cast<std::size_t>(l)])) {
    runtime_.ReportRuntimeError(forms::RuntimeFault::ShowPictureFailed);
  }
  Delay();
}

void Form1::Delay() {
  const double end = k;
  iterationsCounted_ += static_cast<std::uint64_t>(BusyCount(end));
  runtime_.DoEvents();
}

void Form1::Enter(const PlaybackState& state) {
  n = state.n;
  m = state.m;
  mm = state.mm;
}

void Form1::Quit() {
  if (!runtime_.WindowMethod())
    runtime_.ReportRuntimeError(forms::RuntimeFault::WindowMethodFailed);
  runtime_.End();
  // [[noreturn]] does not pass through a virtual call (an override need not
  // say it), so without this the compiler takes End as able to return.
  std::abort();
}

void Form1::Picture1_KeyPress(const std::int16_t& KeyAscii) {
  if (KeyAscii == kEsc) Quit();
  const char16_t key = CharacterOf(KeyAscii);
  if (key == u'-') n = kRunBackward;
  if (key == u'+' || key == u',') n = kRunForward;
  if (key == u'/') n = kStopStepBack;
  if (key == u'*' || key == u' ' || key == u'.') n = kStopStepForward;
}

void Form1::Picture1_MouseMove(const std::int16_t& /*Button*/, const std::int16_t& /*Shift*/,
                               const float& X, const float& Y) {
  if (nm == 0) {
    // Both products are exact in double precision; the only rounding is the
    // final one to single precision.
    const double product = static_cast<double>(X) * 10.0 * static_cast<double>(Y);
    // Anything but a finite single-precision result is a fault, infinite and
    // NaN coordinates included: an infinite pace would never finish counting.
    if (!(std::fabs(product) < kSingleOverflow)) {
      runtime_.ReportRuntimeError(forms::RuntimeFault::FloatingPoint);
    }
    k = static_cast<double>(static_cast<float>(product));
  }
  if (nm != 0) {
    k = 20000;
    n = Y >= yyy ? kStopStepForward : kStopStepBack;
    yyy = Y;
  }
}

void Form1::Picture1_Click() {
  if (nm == 0) {
    n1 = n;
    mm1 = mm;
    m1 = m;
  }
  nm = static_cast<std::int16_t>((nm + 1) % 2);
  if (nm == 0) {
    n = n1;
    mm = mm1;
    m = m1;
  }
}

void Form1::Picture1_DblClick() { Quit(); }

}  // namespace viewer
