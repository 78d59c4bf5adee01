// The look every widget paints with: a font, fourteen colours by role and the
// width of the text cursor. A widget uses its own style, else its nearest
// ancestor layout's, else the process-wide default style.
#pragma once

#include "plat/Color.h"
#include "rfb/Rgb.h"
#include "rfb/Types.h"

namespace plat::Markup {
struct Style;
}
namespace rfb {
class PixelBuffer;
}
namespace tdutil {
class Font;
}

namespace wvw {

// The constant colours the default styles are taken from.
namespace palette {
inline constexpr plat::Color grey165{165, 165, 165};
inline constexpr plat::Color grey238{238, 238, 238};
inline constexpr plat::Color grey184{184, 184, 184};
inline constexpr plat::Color grey216{216, 216, 216};
inline constexpr plat::Color black{0, 0, 0};
inline constexpr plat::Color green{0, 200, 0};
inline constexpr plat::Color blue{56, 56, 200};
inline constexpr plat::Color orange{200, 72, 0};
inline constexpr plat::Color red{200, 0, 0};
inline constexpr plat::Color white{255, 255, 255};
// The links of the dark mode: light enough to read on its dark greys.
inline constexpr plat::Color lightBlue{128, 160, 255};
inline constexpr plat::Color lightRed{255, 112, 112};
}  // namespace palette

struct WidgetStyle {
  // The roles of the colours.
  enum Colour {
    kText = 0,               // text of enabled widgets, check marks, icon masks, edit cursor
    kDisabledText = 1,       // text of disabled widgets
    kContentBg = 2,          // fill of enabled edits and check boxes, table cells, slider groove
    kDisabledContentBg = 3,  // fill of disabled edits, check boxes and slider thumbs
    kBackground = 4,         // labels, rich text, canvases, menus, tab strips and sheets
    kPressedFace = 5,        // bottom of a pressed bevel button's (and dragged thumb's) gradient
    kFaceShade = 6,          // top of a pressed, bottom of a released button's gradient; scroll-bar track
    kLightEdge = 7,          // outer line of bevels, inner line of panel frames, top of a released face
    kDarkEdge = 8,           // inner line of bevels, outer line of panel frames
    kSelectionText = 9,      // selected text and rows, highlighted menu rows
    kSelectionBg = 10,       // behind selected text and rows
    kFrame = 11,             // one-pixel frames, tooltip frames, focus outlines
    kLink = 12,              // links in rich text, hyperlink buttons
    kActiveLink = 13,        // the link under the pointer or the keyboard focus, pressed hyperlinks
    kColourCount = 14
  };

  tdutil::Font* font = nullptr;
  plat::Color colours[kColourCount] = {};
  rfb::u32 cursorWidth = 0;

  // Colour `index` as a pixel of pb's format.
  rfb::Pixel pixel(const rfb::PixelBuffer& pb, int index) const;

  // Copies the default style into out, then takes the record's font (size and
  // weight) and, when named, its text colour (colour 0) and background colour
  // (colour 4). Returns out.
  static WidgetStyle* fromDescriptor(WidgetStyle* out, const plat::Markup::Style* style);
};

// The colour as a pixel of pb's format.
rfb::Pixel colourPixel(const rfb::PixelBuffer& pb, const plat::Color& c);

// The colour's channels, as the gradient painters take them.
inline rfb::RGB colourRGB(const plat::Color& c) { return {c.red, c.green, c.blue}; }

// Every field zero: no font, black colours, cursor width 0.
void clear(WidgetStyle* style);

// The process-wide default style, built on the first call. Its colours are
// read once: later changes of the named colours or of the dark mode do not
// reach it.
WidgetStyle* getDefaultStyle();
// Builds the default style: keeps a font already set, else the regular font of
// size 120; the colours from the platform's named colours and the fixed greys
// and link colours of the light or dark mode; cursor width 2.
void buildDefaultStyle();
// Replaces the default style's font.
void setDefaultStyleFont(tdutil::Font* font);

}  // namespace wvw
