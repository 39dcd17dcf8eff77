// A form's stored layout: what the runtime builds the window from. Sizes are
// in twips, 1440 to the inch, so 15 to a pixel at 96 dots per inch.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace forms {

inline constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }

enum class ControlKind { PictureBox, Image };
enum class Align { None, Top };
enum class BorderStyle { None, FixedSingle };

// A control's own coordinate system over its inner area.
struct UserScale {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

struct ControlLayout {
  std::string_view name;
  ControlKind kind = ControlKind::PictureBox;
  // Where a picture box lies, in twips. An image holder is never shown, so
  // it has no place.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  Align align = Align::None;
  // For a picture box, FixedSingle is the sunken 3D edge, 2 pixels wide.
  BorderStyle border = BorderStyle::None;
  std::optional<UserScale> scale;  // picture boxes only
  std::string_view picture;        // embedded resource an image holder carries
};

struct FormLayout {
  std::string_view name;
  std::string_view caption;
  std::string_view icon;  // embedded resource
  int clientWidth = 0;    // twips
  int clientHeight = 0;
  BorderStyle border = BorderStyle::FixedSingle;
  bool controlBox = false;
  bool minButton = false;
  bool maxButton = false;
  // In any order: the surface is the one picture box, and holders are found
  // by name.
  std::span<const ControlLayout> controls;
};

}  // namespace forms
