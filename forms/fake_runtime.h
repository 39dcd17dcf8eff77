// A scripted stand-in for the forms runtime. It plays queued input into
// chosen event-processing passes, records every call the program makes, and
// ends the program by unwinding, so a test can drive a whole run of the
// (otherwise endless) program and then look at what happened.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "forms/runtime.h"

namespace forms::fake {

struct Click {};
struct DblClick {};
struct Key {
  std::int16_t code = 0;
};
struct Move {
  float x = 0;
  float y = 0;
  std::int16_t button = 0;
  std::int16_t shift = 0;
};
// The desktop asking to close the window (see Runtime::EndOnCloseRequest).
struct CloseRequest {};
using InputEvent = std::variant<Click, DblClick, Key, Move, CloseRequest>;

// Holder "ImageN" carries the picture of frame N - 1.
class FakePicture final : public Picture {
 public:
  explicit FakePicture(int frame) : frame_(frame) {}
  int frame() const { return frame_; }

 private:
  int frame_;
};

struct Call {
  enum class Kind { Holder, Show, Pass, WindowMethod, End, Error };
  Kind kind = Kind::Pass;
  std::string holder;                // Holder
  const Picture* picture = nullptr;  // Holder, Show
  int pass = 0;                      // Pass: its number, from 1
  RuntimeFault fault{};              // Error
};

// Thrown out of End and ReportRuntimeError: the program is over.
struct ProgramEnded {
  int status = 0;
  std::optional<RuntimeFault> fault;
};
// Thrown out of DoEvents when the script says the run has gone far enough.
struct ScriptFinished {};

class FakeRuntime final : public Runtime {
 public:
  static constexpr int kHolderCount = 24;

  FakeRuntime();

  void Attach(FormEvents& form) { form_ = &form; }

  // Input to be handled in pass number `pass` (the first DoEvents is pass 1),
  // in the order queued.
  void Queue(int pass, InputEvent event);
  // After pass `pass` has handled its input, DoEvents unwinds the run.
  void StopAfterPass(int pass) { stopAfterPass_ = pass; }
  // The surface refuses every picture, as if it could not take them.
  void FailShowPicture(bool fail) { failShow_ = fail; }
  void FailWindowMethod(bool fail) { failWindowMethod_ = fail; }

  struct Outcome {
    enum class Kind { Ended, Failed, Stopped } kind = Kind::Stopped;
    std::optional<RuntimeFault> fault;
  };
  // Raises Activate on the attached form and reports how the run ended.
  Outcome Run();

  const std::vector<Call>& calls() const { return calls_; }
  int passes() const { return passes_; }
  // The frame of every picture shown, in order.
  std::vector<int> ShownFrames() const;
  // The picture holder "ImageN" carries.
  PictureRef Holder(int number) const;
  static int FrameOf(const Picture* picture);

  // Runtime
  PictureRef HolderPicture(std::string_view holderName) override;
  bool ShowPicture(const PictureRef& picture) override;
  void DoEvents() override;
  [[noreturn]] void End() override;
  [[noreturn]] void ReportRuntimeError(RuntimeFault fault) override;
  bool WindowMethod() override;

  // The picture the surface keeps, and the one the last DoEvents put on
  // screen.
  const PictureRef& shown() const { return shown_; }
  const PictureRef& onScreen() const { return onScreen_; }

 private:
  void Dispatch(const InputEvent& event);

  FormEvents* form_ = nullptr;
  std::vector<PictureRef> pictures_;  // frame by frame
  std::map<std::string, PictureRef, std::less<>> holders_;
  std::map<int, std::vector<InputEvent>> script_;
  std::optional<int> stopAfterPass_;
  bool failShow_ = false;
  bool failWindowMethod_ = false;
  std::vector<Call> calls_;
  int passes_ = 0;
  PictureRef shown_;
  PictureRef onScreen_;
};

}  // namespace forms::fake
