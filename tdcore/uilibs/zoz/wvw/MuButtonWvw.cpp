/*
 * Implements a button element on a custom-drawn widget that places and paints its own children.
 * The constructor wires the key handler, a private style copy and the children: the icon, the
 * caption and, with kDropDown, the arrow. contentItems lists the children that take part,
 * contentSize and layoutContent set them in one row, and paint draws the face beneath them.
 * Pointer and key events change state_ through setState, which decides whether to repaint; a click
 * released inside the button, or Return or space, notifies code 1. The label and image setters
 * re-lay, repaint and report new size hints, in that order.
 */
#include "zoz/wvw/MuButtonWvw.h"

#include <algorithm>
#include <memory>

#include "plat/Color.h"
#include "plat/LogSrc.h"
#include "plat/StrUtil.h"
#include "rfb/Graphics.h"
#include "rfb/RectOps.h"
#include "tdutil/Font.h"
#include "tdutil/ImageDraw.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/ZozWvw.h"

namespace zoz {

namespace {

plat::LogSrc vlog("MuButton");

// X keysyms for Return and space, the two keys keyEvent takes as a click.
constexpr rfb::u32 kReturn = 0xff0d;
constexpr rfb::u32 kSpace = 0x20;

// Lengths of the button in units (eighths of a millimetre).
constexpr int kPaddingUnits = 8;  // inner margin of a normal button
constexpr int kGapUnits = 12;     // between icon, caption and arrow
constexpr int kArrowUnits = 14;   // side of the drop-down arrow

}  // namespace

MuButtonWvw::MuButtonWvw(MuElement* parent, const char* name, const char* label, uint32_t type,
                         uint32_t flags, uint32_t alignment)
    : MuButton(parent, name, label, type, flags, alignment),
      widget_(this, false, nullptr, nullptr),
      style_(ZozWvw::currentStyle()),
      images_{{nullptr, {0, 0}}, {nullptr, {0, 0}}, {nullptr, {0, 0}}},
      caption_(nullptr, 1),
      arrow_(wvw::WArrow::kDown) {
  widget_.setKeyHandler(this);
  widget_.setStyle(&style_);
  // Only a custom button keeps the caption's own margin; the other types place the caption with
  // layoutContent's padding.
  if (type_ != Custom)
    caption_.setMargin(0);
  caption_.setTransparent(true);
  caption_.setWordWrap(false);
  if (type_ == Hyperlink) {
    style_.colours[wvw::WidgetStyle::kText] = style_.colours[wvw::WidgetStyle::kLink];
    caption_.setUnderline(true);
  }
  // A custom button draws its images as a nine-patch face in paint, so only the other types show
  // images_[0] as a child icon.
  if (type_ != Custom)
    widget_.addChild(&images_[0], nullptr);
  widget_.addChild(&caption_, nullptr);
  if (buttonFlags_ & kDropDown) {
    arrow_.setInset(0);
    widget_.addChild(&arrow_, nullptr);
  }
  // Runs after every child has joined the widget, so the first layout sees them all.
  MuButtonWvw::setLabel(getLabel());
  setCommon(std::make_unique<MuCommonWvw>(this, &widget_));
}

// The arrow and the icon may never have been added, so each is removed only while widget_ is still
// its parent layout.
MuButtonWvw::~MuButtonWvw() {
  if (arrow_.getParentLayout() == &widget_)
    widget_.removeChild(&arrow_);
  widget_.removeChild(&caption_);
  if (images_[0].getParentLayout() == &widget_)
    widget_.removeChild(&images_[0]);
}

MuButton* MuButtonWvw::factory(MuContainer* parent, const char* name, const char* label,
                               uint32_t type, uint32_t flags, uint32_t alignment) {
  return std::make_unique<MuButtonWvw>(parent, name, label, type, flags, alignment).release();
}

// An image counts only when it has a buffer with at least one nonzero side; a 0x0 buffer counts as
// none.
bool MuButtonWvw::holdsImage(const wvw::WImage& image) {
  const rfb::PixelBuffer* pb = image.image();
  return pb && (pb->width() != 0 || pb->height() != 0);
}

// Fills items in display order (icon, caption, arrow), so at most three are written, and returns
// how many. Example: no icon, the label "OK" and kDropDown give two items, the caption and a
// square arrow.
int MuButtonWvw::contentItems(Item items[3]) {
  int n = 0;
  if (holdsImage(images_[0]))
    items[n++] = {&images_[0], {images_[0].image()->width(), images_[0].image()->height()}};
  if (hasLabel())
    items[n++] = {&caption_, caption_.preferredSize()};
  if (buttonFlags_ & kDropDown) {
    const int side = Zoz::scale(kArrowUnits);
    items[n++] = {&arrow_, {side, side}};
  }
  return n;
}

// One gap goes before each item, but only once the running width is nonzero. Example: widths 16,
// 40 and 14 with a gap of 12 give 94. The height is that of the tallest item.
wvw::Size MuButtonWvw::contentSize() {
  Item items[3];
  const int n = contentItems(items);
  const int gap = Zoz::scale(kGapUnits);
  int width = 0, height = 0;
  for (int i = 0; i < n; i++) {
    if (width != 0)
      width += gap;
    width += items[i].size.x;
    height = std::max(height, items[i].size.y);
  }
  return {width, height};
}

// A custom button is its caption plus the insets, grown to fit image 0. The other types are the
// content row, padded on both sides when framed.
wvw::Size MuButtonWvw::preferredSize(wvw::WCustom*) {
  if (type_ == Custom) {
    const wvw::Size c = caption_.preferredSize();
    wvw::Size s(c.x + insets_[0] + insets_[2], c.y + insets_[1] + insets_[3]);
    if (const rfb::PixelBuffer* pb = images_[0].image()) {
      s.x = std::max(s.x, pb->width());
      s.y = std::max(s.y, pb->height());
    }
    return s;
  }
  wvw::Size s = contentSize();
  if (framed()) {
    const int pad = 2 * Zoz::scale(kPaddingUnits);
    s.x += pad;
    s.y += pad;
  }
  return s;
}

bool MuButtonWvw::acceptsFocus(wvw::WCustom* custom) {
  if (buttonFlags_ & kNoFocus)
    return false;
  return custom->isVisible() && custom->isEnabled();
}

// The base answer is raised to the metric minimum only for a framed button with a label; a button
// with just an icon keeps its content size.
int MuButtonWvw::preferredWidth(int height) {
  int w = MuButton::preferredWidth(height);
  if (framed() && hasLabel())
    w = std::max(w, Zoz::metric(Zoz::ButtonMinWidth));
  return w;
}

int MuButtonWvw::preferredHeight(int width) {
  int h = MuButton::preferredHeight(width);
  if (framed() && hasLabel())
    h = std::max(h, Zoz::metric(Zoz::ButtonMinHeight));
  return h;
}

void MuButtonWvw::layoutContent() {
  const int W0 = widget_.width(), H = widget_.height();
  if (type_ == Custom) {
    caption_.resize(
        {std::max(0, W0 - insets_[0] - insets_[2]), std::max(0, H - insets_[1] - insets_[3])});
    widget_.moveChild(&caption_, {insets_[0], insets_[1]});
    return;
  }
  Item items[3];
  const int n = contentItems(items);
  const wvw::Size content = contentSize();
  const int p = framed() ? Zoz::scale(kPaddingUnits) : 0;
  int W = W0, start = 0;
  // Left alignment moves the start in by the padding, and right alignment shortens the row by it,
  // so the content keeps p from its edge; centring ignores the padding.
  if (alignment_ == 0) {
    start = p;
    W -= p;
  } else if (alignment_ == 2) {
    W -= p;
  }
  // Example: W0 100, p 4 and a content width of 60 give x 4 when left-aligned, (100-60)*1/2 = 20
  // when centred, and (96-60)*2/2 = 36 when right-aligned, which ends the row 4 short of the edge.
  int x = (W - content.x) * static_cast<int>(alignment_) / 2 + start;
  const int y = (H - content.y) / 2;
  const int gap = Zoz::scale(kGapUnits);
  // The items that do not take part keep out of the way.
  if (!holdsImage(images_[0]) && images_[0].getParentLayout())
    images_[0].resize({0, 0});
  if (!hasLabel())
    caption_.resize({0, 0});
  // Each item takes the full row height and sits on the row's vertically centred top.
  for (int i = 0; i < n; i++) {
    items[i].widget->resize({items[i].size.x, content.y});
    widget_.moveChild(items[i].widget, {x, y});
    x += items[i].size.x + gap;
  }
}

void MuButtonWvw::repaint() { widget_.damageAll(); }

void MuButtonWvw::setLabel(const char* text) {
  MuButton::setLabel(text);
  // The caption holds the label with its markers stripped, which may equal
  // the new label's raw text ("R&D" after "R&&D"): strip in either case.
  const char* shown = getLabel() ? getLabel() : "";
  if (plat::strCompare(shown, caption_.getText()) != 0)
    caption_.setText(shown);
  caption_.stripMnemonic();
  layoutContent();
  repaint();
  sizeHintsChanged();
}

void MuButtonWvw::setImage(const char* name, Point size, int index) {
  MuButton::setImage(name, size, index);
  // A null name that finds no image is not logged, so only a name that matches no image is
  // reported.
  if (!images_[index].setImage(name, size) && name)
    vlog.error("Image '%s' (%dx%d) not found: button %s shows none", name, size.x, size.y,
               getPath().c_str());
  layoutContent();
  repaint();
  sizeHintsChanged();
}

void MuButtonWvw::setImagePixels(rfb::PixelBuffer* buffer, bool owned, int index) {
  checkImageIndex(index);
  images_[index].setPixelBuffer(buffer, owned);
  // Only the icon of a non-custom button is sized to the buffer here; face images are stretched by
  // paint instead.
  if (index == 0 && type_ != Custom && buffer)
    images_[0].resize({buffer->width(), buffer->height()});
  layoutContent();
  repaint();
  sizeHintsChanged();
}

void MuButtonWvw::applyFont() {
  MuButton::applyFont();
  const plat::Markup::Style& record = getFont();
  style_.font = tdutil::getFont(record);
  // A hyperlink keeps its link colour. The other types take the record's colour, with the current
  // widget style's text colour given to getColor as the fallback.
  if (type_ != Hyperlink)
    style_.colours[wvw::WidgetStyle::kText] =
        plat::getColor(record.color.get(), ZozWvw::currentStyle().colours[wvw::WidgetStyle::kText]);
  widget_.styleChanged();
  layoutContent();
  sizeHintsChanged();
}

void MuButtonWvw::stateChanged() {
  // Any flag set makes the children insensitive. Images of a custom button are faces rather than
  // children, so they are left alone.
  const bool sensitive = getFlags() == 0;
  if (type_ != Custom)
    images_[0].setEnabled(sensitive);
  caption_.setEnabled(sensitive);
  arrow_.setEnabled(sensitive);
  repaint();
}

// Hovered and pressed picks image 2 if it is held, otherwise image 1. Hovered alone picks image 1.
// Anything else picks image 0. Example: state 3 with no image 2 falls to image 1, then to image 0
// if image 1 is empty too, and to null if image 0 is empty.
const rfb::PixelBuffer* MuButtonWvw::faceFor(uint32_t state) {
  const wvw::WImage* chosen = &images_[0];
  if (state & kHovered) {
    if (state == (kHovered | kPressed) && holdsImage(images_[2]))
      chosen = &images_[2];
    else if (holdsImage(images_[1]))
      chosen = &images_[1];
  }
  return holdsImage(*chosen) ? chosen->image() : nullptr;
}

void MuButtonWvw::setState(uint32_t state) {
  if (state == state_)
    return;
  const uint32_t old = state_;
  state_ = state;
  // A custom button repaints only when its face actually changes; the other types repaint on any
  // change, because paint reads state_.
  if (type_ != Custom || faceFor(old) != faceFor(state))
    repaint();
}

bool MuButtonWvw::mouseEvent(const wvw::WidgetEvent* event) {
  // While any flag is set, or the event is null, nothing is handled.
  if (getFlags() != 0 || !event)
    return false;
  const bool inside =
      event->x >= 0 && event->y >= 0 && event->x < widget_.width() && event->y < widget_.height();
  switch (event->kind) {
    case wvw::WidgetEvent::kPress:
      setState(state_ | kPressed);
      return true;
    // The pressed bit clears even when the release lands outside the button, but only a release
    // inside notifies.
    case wvw::WidgetEvent::kClick:
      setState(state_ & ~kPressed);
      if (inside)
        notify(this, 1);
      return true;
    // Pointer moves and leaves change the hover bit but return false, so they are never claimed
    // here.
    case wvw::WidgetEvent::kPointerMoved:
      if (inside)
        setState(state_ | kHovered);
      return false;
    case wvw::WidgetEvent::kPointerLeft:
      setState(state_ & ~kHovered);
      return false;
    default:
      return false;
  }
}

bool MuButtonWvw::keyEvent(rfb::u32 keysym, bool down, wvw::Widget* target) {
  // Only a key press aimed at the button widget itself counts; releases and keys aimed at its
  // children fall through.
  if (!down || target != &widget_ || (keysym != kReturn && keysym != kSpace))
    return false;
  notify(this, 1);
  return true;
}

// Repaints so that paint draws or drops the focus frame, and never claims the event.
bool MuButtonWvw::focusChanged(rfb::u8, wvw::Widget* target) {
  if (target == &widget_)
    repaint();
  return false;
}

// Only a resize of the button widget itself re-lays its children.
bool MuButtonWvw::sizeChanged(wvw::Widget* widget) {
  if (widget == &widget_)
    layoutContent();
  return false;
}

void MuButtonWvw::paint(wvw::WCustom* custom, rfb::WritablePixelBuffer& pb) {
  const int w = custom->width(), h = custom->height();
  const Rect all(0, 0, w, h);
  if (type_ == Hyperlink) {
    // Set before the children paint, so the caption draws in the active-link colour while any
    // state bit is set.
    style_.colours[wvw::WidgetStyle::kText] =
        style_.colours[state_ != 0 ? wvw::WidgetStyle::kActiveLink : wvw::WidgetStyle::kLink];
  } else if (type_ == Custom) {
    if (const rfb::PixelBuffer* face = faceFor(state_))
      tdutil::drawNinePatch(insets_, *face, pb, all, rfb::blendOver);
  } else if (!(buttonFlags_ & kFrameless) && (!(buttonFlags_ & kFlat) || (state_ & kHovered))) {
    int top = wvw::WidgetStyle::kLightEdge, bottom = wvw::WidgetStyle::kFaceShade;
    // A disabled button gets a flat face with one colour at top and bottom; hovered and pressed
    // swaps in darker colours.
    if (getFlags() != 0) {
      bottom = wvw::WidgetStyle::kLightEdge;
    } else if (state_ == (kHovered | kPressed)) {
      top = wvw::WidgetStyle::kFaceShade;
      bottom = wvw::WidgetStyle::kPressedFace;
    }
    // Inset by two pixels on each side, inside the bevel that follows, which is drawn raised
    // except while the button is hovered and pressed.
    rfb::fillGradient(pb, Rect(2, 2, w - 2, h - 2), wvw::colourRGB(style_.colours[top]),
                      wvw::colourRGB(style_.colours[bottom]));
    custom->paintBevel(pb, all, state_ != (kHovered | kPressed), false);
  }
  if (hasFocus())
    custom->paintFrame(pb, all, type_ != Custom);
  // Children paint last, over the face and the frame.
  custom->WLayout::paint(pb);
}

}  // namespace zoz
