#include <optional>
#include <string>

#include "viewer_fixture.h"

namespace viewer::testing {
namespace {

struct KeyCase {
  const char* name;
  std::int16_t code;
  std::optional<std::int16_t> command;  // nullopt: n is left as it was
};

class KeyTableTest : public ViewerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, StoresItsCommandOrNothing) {
  constexpr std::int16_t kBefore = kKeepRunning;
  for (const std::int16_t mode : {std::int16_t{0}, std::int16_t{1}}) {  // alike in both modes
    form.nm = mode;
    form.n = kBefore;
    const std::int16_t code = GetParam().code;
    form.Picture1_KeyPress(code);
    EXPECT_EQ(form.n, GetParam().command.value_or(kBefore)) << "mode " << mode;
    EXPECT_EQ(code, GetParam().code);
  }
  EXPECT_TRUE(runtime.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(KeyCase{"Minus", 45, kRunBackward}, KeyCase{"Plus", 43, kRunForward},
                      KeyCase{"Comma", 44, kRunForward}, KeyCase{"Slash", 47, kStopStepBack},
                      KeyCase{"Asterisk", 42, kStopStepForward},
                      KeyCase{"Space", 32, kStopStepForward},
                      KeyCase{"FullStop", 46, kStopStepForward},
                      KeyCase{"LetterA", 'a', std::nullopt}, KeyCase{"Enter", 13, std::nullopt},
                      KeyCase{"Digit", '5', std::nullopt},
                      // High byte set: another character, though the low byte is a command's.
                      KeyCase{"HighByteMinus", 0x012D, std::nullopt},
                      KeyCase{"HighByteEsc", 0x011B, std::nullopt},
                      KeyCase{"NegativeCode", -32723, std::nullopt}),
    ParamName{});

TEST_F(ViewerTest, EscCallsTheWindowMethodThenEnds) {
  form.n = kKeepRunning;
  EXPECT_THROW(form.Picture1_KeyPress(kEscKey.code), forms::fake::ProgramEnded);
  ASSERT_EQ(runtime.calls().size(), 2u);
  EXPECT_EQ(runtime.calls()[0].kind, forms::fake::Call::Kind::WindowMethod);
  EXPECT_EQ(runtime.calls()[1].kind, forms::fake::Call::Kind::End);
  EXPECT_EQ(form.n, kKeepRunning);
}

TEST_F(ViewerTest, FailingWindowMethodIsReportedAndStillEnds) {
  runtime.FailWindowMethod(true);
  try {
    form.Picture1_KeyPress(kEscKey.code);
    FAIL() << "Esc returned";
  } catch (const forms::fake::ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.fault, forms::RuntimeFault::WindowMethodFailed);
  }
}

TEST_F(ViewerTest, LaterKeysOfAPassOverwriteOnlyWhenTheyMatch) {
  form.Picture1_KeyPress(KeyOf('-').code);
  form.Picture1_KeyPress(KeyOf('*').code);
  EXPECT_EQ(form.n, kStopStepForward);
  form.Picture1_KeyPress(KeyOf('+').code);
  for (const char ignored : {'q', '\r', '7'}) form.Picture1_KeyPress(KeyOf(ignored).code);
  EXPECT_EQ(form.n, kRunForward);
}

}  // namespace
}  // namespace viewer::testing
