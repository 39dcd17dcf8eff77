#include "viewer/form1_layout.h"

#include <array>

namespace viewer {
namespace {

using forms::Align;
using forms::BorderStyle;
using forms::ControlKind;
using forms::ControlLayout;

constexpr ControlLayout Holder(std::string_view name, std::string_view picture) {
  return {.name = name, .kind = ControlKind::Image, .picture = picture};
}

// In the order the layout was saved in; nothing depends on it, since every
// holder is found by its name.
constexpr std::array kControls{
    ControlLayout{.name = "Picture1",
                  .kind = ControlKind::PictureBox,
                  .left = 0,
                  .top = 0,
                  .width = 15270,
                  .height = 11520,
                  .align = Align::Top,
                  .border = BorderStyle::FixedSingle,
                  .scale = forms::UserScale{0.0F, 0.0F, 14.882802F, 29.84375F}},
    Holder("Image24", ":/frames/frame23.jpg"),
    Holder("Image23", ":/frames/frame22.jpg"),
    Holder("Image22", ":/frames/frame21.jpg"),
    Holder("Image21", ":/frames/frame20.jpg"),
    Holder("Image20", ":/frames/frame19.jpg"),
    Holder("Image19", ":/frames/frame18.jpg"),
    Holder("Image18", ":/frames/frame17.jpg"),
    Holder("Image17", ":/frames/frame16.jpg"),
    Holder("Image16", ":/frames/frame15.jpg"),
    Holder("Image15", ":/frames/frame14.jpg"),
    Holder("Image14", ":/frames/frame13.jpg"),
    Holder("Image12", ":/frames/frame11.jpg"),
    Holder("Image11", ":/frames/frame10.jpg"),
    Holder("Image13", ":/frames/frame12.jpg"),
    Holder("Image10", ":/frames/frame09.jpg"),
    Holder("Image9", ":/frames/frame08.jpg"),
    Holder("Image8", ":/frames/frame07.jpg"),
    Holder("Image7", ":/frames/frame06.jpg"),
    Holder("Image6", ":/frames/frame05.jpg"),
    Holder("Image5", ":/frames/frame04.jpg"),
    Holder("Image4", ":/frames/frame03.jpg"),
    Holder("Image3", ":/frames/frame02.jpg"),
    Holder("Image2", ":/frames/frame01.jpg"),
    Holder("Image1", ":/frames/frame00.jpg"),
};

constexpr forms::FormLayout kForm1{
    .name = "Form1",
    .caption = kForm1Caption,
    .icon = ":/h12-viewer.ico",
    .clientWidth = 15270,
    .clientHeight = 11040,
    .border = BorderStyle::FixedSingle,
    .controlBox = false,
    .minButton = false,
    .maxButton = false,
    .controls = kControls,
};

}  // namespace

const forms::FormLayout& Form1Layout() { return kForm1; }

}  // namespace viewer
