/*
 * FakeRuntime stands in for the forms runtime in tests. It builds kHolderCount pictures, each
 * under a holder name, and plays queued input during numbered DoEvents passes. Every runtime call
 * is logged in calls_. Run raises Activate on the attached form, so Attach must come first. The
 * run ends only when End, ReportRuntimeError or the stop pass throws, and Run turns that exception
 * into an Outcome.
 */
#include "forms/fake_runtime.h"

#include <algorithm>

namespace forms::fake {

FakeRuntime::FakeRuntime() {
  pictures_.reserve(kHolderCount);
  for (int frame = 0; frame < kHolderCount; ++frame) {
    pictures_.push_back(std::make_shared<const FakePicture>(frame));
    // "Image1" carries frame 0. holders_ and pictures_ share the same pointers, which lets
    // ShowPicture recognise a holder's picture by pointer equality.
    holders_.emplace("Image" + std::to_string(frame + 1), pictures_.back());
  }
}

void FakeRuntime::Queue(int pass, InputEvent event) { script_[pass].push_back(event); }

FakeRuntime::Outcome FakeRuntime::Run() {
  if (form_ == nullptr) throw std::logic_error("FakeRuntime::Run without a form");
  try {
    form_->Form_Activate();
  } catch (const ProgramEnded& ended) {
    if (ended.fault) return {Outcome::Kind::Failed, ended.fault};
    return {Outcome::Kind::Ended, std::nullopt};
  } catch (const ScriptFinished&) {
    return {Outcome::Kind::Stopped, std::nullopt};
  }
  // A normal return from Form_Activate matches none of the three outcomes.
  throw std::logic_error("Activate returned");
}

std::vector<int> FakeRuntime::ShownFrames() const {
  std::vector<int> frames;
  for (const Call& call : calls_) {
    if (call.kind == Call::Kind::Show) frames.push_back(FrameOf(call.picture));
  }
  return frames;
}

PictureRef FakeRuntime::Holder(int number) const {
  // Numbers count from 1, like the holder names; at() throws std::out_of_range outside 1 to
  // kHolderCount.
  return pictures_.at(static_cast<std::size_t>(number - 1));
}

int FakeRuntime::FrameOf(const Picture* picture) {
  const auto* fake = dynamic_cast<const FakePicture*>(picture);
  // Gives -1 for null or for a picture this fake did not make.
  return fake == nullptr ? -1 : fake->frame();
}

PictureRef FakeRuntime::HolderPicture(std::string_view holderName) {
  const auto holder = holders_.find(holderName);
  PictureRef picture = holder == holders_.end() ? nullptr : holder->second;
  // The lookup is logged even for an unknown name, with a null picture.
  calls_.push_back({Call::Kind::Holder, std::string(holderName), picture.get(), 0, {}});
  return picture;
}

bool FakeRuntime::ShowPicture(const PictureRef& picture) {
  // Logged before the checks, so refused pictures still show in ShownFrames, a null one as frame
  // -1.
  calls_.push_back({Call::Kind::Show, {}, picture.get(), 0, {}});
  const bool given = std::find(pictures_.begin(), pictures_.end(), picture) != pictures_.end();
  if (failShow_ || picture == nullptr || !given) return false;
  shown_ = picture;
  return true;
}

void FakeRuntime::DoEvents() {
  // The third DoEvents call is pass 3, so it plays input queued with Queue(3, …).
  const int pass = ++passes_;
  calls_.push_back({Call::Kind::Pass, {}, nullptr, pass, {}});
  if (const auto queued = script_.find(pass); queued != script_.end()) {
    for (const InputEvent& event : queued->second) Dispatch(event);
  }
  // Runs after the pass's input, so a picture shown by a handler is on screen once the pass is
  // over.
  onScreen_ = shown_;
  // Checked last, so input queued for the stop pass is still handled.
  if (stopAfterPass_ && pass >= *stopAfterPass_) throw ScriptFinished{};
}

void FakeRuntime::Dispatch(const InputEvent& event) {
  std::visit(
      [this](const auto& input) {
        using T = std::decay_t<decltype(input)>;
        if constexpr (std::is_same_v<T, Click>) {
          form_->Picture1_Click();
        } else if constexpr (std::is_same_v<T, DblClick>) {
          // The first press of a double-click is a click of its own.
          form_->Picture1_Click();
          form_->Picture1_DblClick();
        } else if constexpr (std::is_same_v<T, Key>) {
          form_->Picture1_KeyPress(input.code);
        } else if constexpr (std::is_same_v<T, Move>) {
          form_->Picture1_MouseMove(input.button, input.shift, input.x, input.y);
        } else {
          static_assert(std::is_same_v<T, CloseRequest>);
          EndOnCloseRequest();
        }
      },
      event);
}

void FakeRuntime::End() {
  calls_.push_back({Call::Kind::End, {}, nullptr, 0, {}});
  throw ProgramEnded{0, std::nullopt};
}

void FakeRuntime::ReportRuntimeError(RuntimeFault fault) {
  calls_.push_back({Call::Kind::Error, {}, nullptr, 0, fault});
  // Status 1 with a fault, against End's 0 without one; Run tells Failed from Ended by the fault
  // alone.
  throw ProgramEnded{1, fault};
}

bool FakeRuntime::WindowMethod() {
  calls_.push_back({Call::Kind::WindowMethod, {}, nullptr, 0, {}});
  return !failWindowMethod_;
}

}  // namespace forms::fake
