// The program with one fault put in, for the test of the run-time error
// report: the real Form1 on the real runtime, except that every pointer move
// reaches Form1 with X = 1e38. That X is finite, but its pace product
// overflows single precision, so the program's own MouseMove raises the
// floating-point fault and the runtime's report ends the run. Built for the
// window tests only; the shipped program has no such path.
#include <cstdint>
#include <memory>

#include "forms/qt/application.h"
#include "viewer/form1.h"
#include "viewer/form1_layout.h"

namespace {

class FaultyPointer final : public forms::FormEvents {
 public:
  explicit FaultyPointer(forms::Runtime& runtime) : form_(runtime) {}

  void Form_Activate() override { form_.Form_Activate(); }
  void Picture1_Click() override { form_.Picture1_Click(); }
  void Picture1_DblClick() override { form_.Picture1_DblClick(); }
  void Picture1_KeyPress(const std::int16_t& KeyAscii) override {
    form_.Picture1_KeyPress(KeyAscii);
  }
  void Picture1_MouseMove(const std::int16_t& Button, const std::int16_t& Shift, const float& /*X*/,
                          const float& Y) override {
    const float x = 1e38F;
    form_.Picture1_MouseMove(Button, Shift, x, Y);
  }

 private:
  viewer::Form1 form_;
};

}  // namespace

int main(int argc, char** argv) {
  return forms::qt::RunApplication(argc, argv, viewer::Form1Layout(), [](forms::Runtime& runtime) {
    return std::make_unique<FaultyPointer>(runtime);
  });
}
