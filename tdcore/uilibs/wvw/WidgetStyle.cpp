/*
 * Builds the process-wide default style once, turns style colours into pixels of a buffer's
 * format, and derives a style from a markup style record. getDefaultStyle builds the default on
 * first use unless buildDefaultStyle has already run. buildDefaultStyle rewrites the same static
 * object each time it is called, so pointers already handed out see the new colours.
 * fromDescriptor starts from a copy of the default and changes only the font and the colours the
 * record names.
 */
#include "wvw/WidgetStyle.h"

#include "plat/Markup.h"
#include "rfb/PixelBuffer.h"
#include "tdutil/Font.h"

namespace wvw {

namespace {

// The one default style, shared by every caller through getDefaultStyle. defaultBuilt records
// whether buildDefaultStyle has filled it.
WidgetStyle defaultStyle;
bool defaultBuilt = false;

}  // namespace

rfb::Pixel colourPixel(const rfb::PixelBuffer& pb, const plat::Color& c) {
  // A negative channel becomes 0. Other values pass through unchanged to pixelFromRGB.
  auto channel = [](int v) { return static_cast<rfb::u32>(v < 0 ? 0 : v); };
  const rfb::u32 rgb[3] = {channel(c.red), channel(c.green), channel(c.blue)};
  return pb.pixelFromRGB(rgb);
}

rfb::Pixel WidgetStyle::pixel(const rfb::PixelBuffer& pb, int index) const { return colourPixel(pb, colours[index]); }

void clear(WidgetStyle* style) { *style = WidgetStyle(); }

void buildDefaultStyle() {
  WidgetStyle& s = defaultStyle;
  // A font set through setDefaultStyleFont before the first build survives the build. The regular
  // font is loaded only when no font is set.
  if (!s.font)
    s.font = tdutil::getRegularFont(plat::Markup::Style::kNormalSize);
  const plat::Color black;
  s.colours[WidgetStyle::kText] = plat::getColor("contentText", black);
  s.colours[WidgetStyle::kDisabledText] = plat::getColor("disabledText", black);
  s.colours[WidgetStyle::kContentBg] = plat::getColor("contentBg", black);
  if (plat::isDarkMode()) {
    s.colours[WidgetStyle::kDisabledContentBg] = {48, 48, 48};
    s.colours[WidgetStyle::kBackground] = {48, 48, 48};
    s.colours[WidgetStyle::kPressedFace] = {85, 85, 85};
    s.colours[WidgetStyle::kFaceShade] = {102, 102, 102};
    s.colours[WidgetStyle::kLightEdge] = {68, 68, 68};
    s.colours[WidgetStyle::kDarkEdge] = {119, 119, 119};
    s.colours[WidgetStyle::kLink] = palette::lightBlue;
    s.colours[WidgetStyle::kActiveLink] = palette::lightRed;
  } else {
    s.colours[WidgetStyle::kDisabledContentBg] = palette::grey216;
    s.colours[WidgetStyle::kBackground] = palette::grey216;
    s.colours[WidgetStyle::kPressedFace] = palette::grey216;
    s.colours[WidgetStyle::kFaceShade] = palette::grey184;
    s.colours[WidgetStyle::kLightEdge] = palette::grey238;
    s.colours[WidgetStyle::kDarkEdge] = palette::grey165;
    s.colours[WidgetStyle::kLink] = palette::blue;
    s.colours[WidgetStyle::kActiveLink] = palette::red;
  }
  s.colours[WidgetStyle::kSelectionText] = palette::white;
  s.colours[WidgetStyle::kSelectionBg] = palette::blue;
  s.colours[WidgetStyle::kFrame] = palette::black;
  s.cursorWidth = 2;
  // Set only after every field is filled. getDefaultStyle builds again only while this is false.
  defaultBuilt = true;
}

WidgetStyle* getDefaultStyle() {
  if (!defaultBuilt)
    buildDefaultStyle();
  return &defaultStyle;
}

// This does not mark the style as built. A later first getDefaultStyle still builds the colours
// and keeps this font, because the build replaces only a null font.
void setDefaultStyleFont(tdutil::Font* font) { defaultStyle.font = font; }

WidgetStyle* WidgetStyle::fromDescriptor(WidgetStyle* out, const plat::Markup::Style* style) {
  *out = *getDefaultStyle();
  // The font is always replaced, even when the record names no colour.
  out->font = tdutil::getFont(*style);
  if (style->color)
    out->colours[kText] = plat::getColor(style->color.get(), plat::Color());
  if (style->background)
    out->colours[kBackground] = plat::getColor(style->background.get(), plat::Color());
  return out;
}

}  // namespace wvw
