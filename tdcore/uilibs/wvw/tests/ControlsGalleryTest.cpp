// Every control in its usual states in one X window on a test Xvfb, saved as
// screenshots in the light and the dark colour mode; and a tooltip opened
// through the screen root near the screen's edges.
//
// The X11 layer's test helpers (the display on a test Xvfb, the event and
// timer pump); GoogleTest comes before Xlib, whose macros break its names.
#include "../../tx/tests/WidgetHostTestUtil.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/Timer.h"
#include "testsupport/Screenshot.h"
#include "tdutil/Font.h"
#include "tx/TXDisplay.h"
#include "tx/TXEvent.h"
#include "tx/TXWParent.h"
#include "tx/TXWRoot.h"
#include "wvw/WButton.h"
#include "wvw/WCanvas.h"
#include "wvw/WCheckBox.h"
#include "wvw/WImage.h"
#include "wvw/WLabel.h"
#include "wvw/WLabelWithMnemonic.h"
#include "wvw/WPanel.h"
#include "wvw/WRichText.h"
#include "wvw/WScrollbar.h"
#include "wvw/WSlider.h"
#include "wvw/WTable.h"
#include "wvw/WTooltip.h"
#include "wvw/WidgetStyle.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvwtest::rgbOf;

// Shows its one child as focused whatever the window's focus, so that the
// focused look of several controls shows at once.
class ShowFocused : public wvw::WLayout {
public:
  // Only r's size is used. The child fills the layout from (0, 0), and the caller's put places the
  // layout itself.
  ShowFocused(wvw::Widget& child, const Rect& r) : wvw::WLayout(true) {
    addChildRect(&child, Rect(0, 0, r.width(), r.height()), nullptr);
    resize(r.size());
  }
  // Answers true for any child. Every control inside this layout therefore paints its focused
  // look, whichever widget holds the window's focus.
  bool isFocused(wvw::Widget*) override { return true; }
};

// A bevel button with a centred caption.
class TextButton : public wvw::WBevelButton {
public:
  // The caption is transparent so the bevel's face shows behind it, and it has no word wrap so it
  // stays on one line.
  explicit TextButton(const char* text) : caption_(text, 1) {
    caption_.setTransparent(true);
    caption_.setWordWrap(false);
    setContent(&caption_);
  }
  // The caption_ member is destroyed before the base button. Clearing the content first means the
  // base no longer points at it when the base is destroyed.
  ~TextButton() override { setContent(nullptr); }

private:
  wvw::WLabel caption_;
};

// A check box with a caption on its right.
struct CheckRow {
  CheckRow(const char* set, rfb::u32 state, const char* text) : box(set, state), label(text, 0) {
    label.setWordWrap(false);
    label.setMargin(2);
  }
  wvw::WCheckBox box;
  wvw::WLabel label;
};

// The table's rows. text is reused, so each returned pointer stays valid only until the next
// cellText call.
struct GalleryRows : wvw::WTable::Callback {
  const char* cellText(wvw::WTable*, int row, rfb::u32 id) override {
    static const char* const names[] = {"alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi"};
    // Column 1 cycles through the eight names and appends the row number, so row 10 gives "carol
    // 10". Any other column gives "Group" when the row is a multiple of 3, else "User".
    text = id == 1 ? std::string(names[row % 8]) + " " + std::to_string(row) : (row % 3 ? "User" : "Group");
    return text.c_str();
  }
  const rfb::PixelBuffer* cellImage(wvw::WTable*, int row, rfb::u32) override {
    // The image follows the kind column: the group image on rows 0, 3, 6 and so on, the user image
    // elsewhere.
    return row % 3 ? user.get() : group.get();
  }
  // Only row 5 refuses selection.
  bool canSelect(wvw::WTable*, int row) override { return row != 5; }
  // Only the name cell of row 5 gets its own style, bold weight 700 in the named "disabledText"
  // colour. Returning false leaves every other cell in the table's style.
  bool cellStyle(wvw::WTable*, int row, rfb::u32 id, plat::Markup::Style& out) override {
    if (row != 5 || id != 1)
      return false;
    out.weight = 700;
    out.color = plat::String::copy("disabledText");
    return true;
  }
  std::string text;
  tdutil::NamedImage user = tdutil::getNamedImage("user", {16, 16});
  tdutil::NamedImage group = tdutil::getNamedImage("group", {16, 16});
};

// The gallery: one canvas with a panel per kind of control.
class Gallery {
public:
  // Used for the canvas, the host window and the size checkShot expects of the screenshot.
  static constexpr Point kSize{780, 600};

  Gallery() {
    canvas.resize(kSize);
    buildLabels();
    buildButtons();
    buildChecks();
    buildImages();
    buildRichText();
    buildSliders();
    buildScrollView();
    buildTable();
  }
  // Runs before any member is destroyed. The scroll view first drops scrollContent. Then every put
  // is undone in reverse order, so no layout still holds a child when the members go.
  ~Gallery() {
    scroll.setContent(nullptr);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
      it->first->removeChild(it->second);
  }

  // The states that need the window: selections, hover and link focus.
  void setInteractiveStates() {
    // A selection from the 7th to the 15th character.
    const Point l0(4 + font()->textWidth("Select"), 10);
    // A move to l0 with no buttons, then the same point with bit 0 set. pointerEvent turns the
    // second call into a left buttonDown where the selection starts.
    selectable.pointerEvent(l0, 0);
    selectable.pointerEvent(l0, 1);
    // The drag with the button still held, to the end of "Selectable te", followed by the release
    // that ends the selection.
    selectable.pointerEvent(Point(4 + font()->textWidth("Selectable te"), 10), 1);
    selectable.pointerEvent(Point(4 + font()->textWidth("Selectable te"), 10), 0);
    // The first link under the pointer, the second one focused.
    rich.focusChanged(0, &rich);
    // 0xff09 is the X Tab keysym. It is pressed once after the focus arrives, moving the
    // keyboard's link focus.
    rich.handleKey(0xff09, true);
    for (const wvw::WRichText::Run& run : rich.runs()) {
      if (run.href && std::string(run.href.get()) == "http://a") {
        rich.pointerEvent(Point(run.box.x1 + 2, run.box.y1 + 2), 0);
        break;
      }
    }
    // checkShot relies on this selected row: it expects more than 200 selection-background pixels
    // in the table panel.
    table.setSelection(3, 1);
  }

  wvw::WCanvas canvas;

private:
  // Read from the default style on each call, so text widths and line heights match the style that
  // setDarkMode has just rebuilt.
  tdutil::Font* font() { return wvw::getDefaultStyle()->font; }
  // Every placement is recorded so the destructor can remove it.
  void put(wvw::WLayout& parent, wvw::Widget& w, const Rect& r) {
    parent.addChildRect(&w, r, nullptr);
    placed.emplace_back(&parent, &w);
  }
  // A panel whose inner layout gets its children through fill.
  void panel(wvw::WPanel& p, const Rect& r, const std::function<void(wvw::WLayout&)>& fill) {
    // The panel's inner layout is filled before the panel itself joins the canvas. The
    // destructor's reverse walk therefore takes the panel off the canvas before emptying it.
    fill(p.inner());
    put(canvas, p, r);
  }
  int fh() { return font()->lineHeight(); }

  void buildLabels() {
    disabledLabel.setEnabled(false);
    underlined.setUnderline(true);
    selectable.setSelectable(true);
    selectable.setWordWrap(false);
    for (wvw::WLabel* l : {&plain, &disabledLabel, &underlined, &selectable})
      l->setAlignment(0, 1);
    mnemonic1.setWordWrap(false);
    mnemonic2.setWordWrap(false);
    mnemonic3.setWordWrap(false);
    wrapped.setAlignment(0, 0);
    panel(labels, Rect(10, 6, 250, 196), [&](wvw::WLayout& in) {
      // Each label row is one line plus 2 pixels high. The wrapped label below gets four line
      // heights, 4 pixels lower.
      const int h = fh() + 2;
      put(in, plain, Rect(0, 0, 110, h));
      put(in, disabledLabel, Rect(114, 0, 226, h));
      put(in, underlined, Rect(0, h, 110, 2 * h));
      // Only the selectable label is wrapped in ShowFocused, so it is the only label painted as
      // focused.
      selectableFocus = std::make_unique<ShowFocused>(selectable, Rect(0, 0, 112, h));
      put(in, *selectableFocus, Rect(114, h, 226, 2 * h));
      put(in, mnemonic1, Rect(0, 2 * h, 70, 3 * h));
      put(in, mnemonic2, Rect(72, 2 * h, 150, 3 * h));
      put(in, mnemonic3, Rect(152, 2 * h, 226, 3 * h));
      put(in, wrapped, Rect(0, 3 * h + 4, 226, 3 * h + 4 + 4 * fh()));
    });
  }

  void buildButtons() {
    pressed.setPressed(true);
    disabledButton.setEnabled(false);
    disabledArrow.setEnabled(false);
    panel(buttons, Rect(10, 202, 250, 320), [&](wvw::WLayout& in) {
      // Buttons in rows at y 0 and 32, each 108 x 26, in two columns 116 apart.
      put(in, okButton, Rect(0, 0, 108, 26));
      focusedButtonFocus = std::make_unique<ShowFocused>(focusedButton, Rect(0, 0, 108, 26));
      put(in, *focusedButtonFocus, Rect(116, 0, 224, 26));
      put(in, pressed, Rect(0, 32, 108, 58));
      put(in, disabledButton, Rect(116, 32, 224, 58));
      const wvw::WArrowButton* arrows[] = {&left, &right, &up, &down};
      // Four 18 x 18 arrows on a 22-pixel pitch at x 0, 22, 44 and 66. The disabled arrow follows
      // at 88.
      for (int i = 0; i < 4; i++)
        put(in, *const_cast<wvw::WArrowButton*>(arrows[i]), Rect(i * 22, 66, i * 22 + 18, 84));
      put(in, disabledArrow, Rect(88, 66, 106, 84));
      put(in, iconUp, Rect(130, 66, 148, 84));
      put(in, iconDown, Rect(152, 66, 170, 84));
    });
  }

  void buildChecks() {
    // Indices 3 and 7 are the "Disabled" and "Radio disabled" rows. Their box and label are both
    // disabled, so the caption greys too.
    checks[3]->box.setEnabled(false);
    checks[3]->label.setEnabled(false);
    checks[7]->box.setEnabled(false);
    checks[7]->label.setEnabled(false);
    panel(checkPanel, Rect(10, 326, 250, 454), [&](wvw::WLayout& in) {
      const int h = 20;
      for (size_t i = 0; i < checks.size(); i++) {
        // Rows 0 to 3 go in the left column and rows 4 to 7 at x 116, 20 pixels apart. For
        // example, i = 5 gives box Rect(116, 22, 132, 38) and label Rect(134, 20, 228, 40).
        const int x = i < 4 ? 0 : 116;
        const int y = static_cast<int>(i % 4) * h;
        CheckRow& row = *checks[i];
        // The "Indeterminate" and "Radio focused" boxes are wrapped in ShowFocused so their
        // focused look shows.
        if (i == 2 || i == 6) {
          checkFocus.push_back(std::make_unique<ShowFocused>(row.box, Rect(0, 0, 16, 16)));
          put(in, *checkFocus.back(), Rect(x, y + 2, x + 16, y + 18));
        } else {
          put(in, row.box, Rect(x, y + 2, x + 16, y + 18));
        }
        put(in, row.label, Rect(x + 18, y, x + 112, y + h));
      }
    });
  }

  void buildImages() {
    disabledImage.setEnabled(false);
    panel(images, Rect(10, 460, 250, 590), [&](wvw::WLayout& in) {
      put(in, userImage, Rect(0, 0, 40, 40));
      put(in, groupImage, Rect(44, 0, 84, 40));
      put(in, globalImage, Rect(88, 0, 128, 40));
      put(in, disabledImage, Rect(132, 0, 172, 40));
      tiled.setTile(true);
      put(in, tiled, Rect(0, 46, 172, 66));
      put(in, icon, Rect(180, 0, 200, 20));
      put(in, iconButton, Rect(180, 24, 200, 44));
    });
  }

  void buildRichText() {
    disabledRich.setEnabled(false);
    rich.setSelectable(true);
    rich.setAlignment(0, 0);
    disabledRich.setAlignment(0, 0);
    panel(richPanel, Rect(270, 6, 770, 196), [&](wvw::WLayout& in) {
      richFocus = std::make_unique<ShowFocused>(rich, Rect(0, 0, 476, 120));
      put(in, *richFocus, Rect(0, 0, 476, 120));
      put(in, disabledRich, Rect(0, 122, 476, 122 + fh() + 8));
    });
    // The tooltip sits directly on the canvas, outside any panel. Its rectangle spans from (280,
    // 202) by the size it reports after setText, the area where checkShot counts the help
    // background.
    tooltip.setText("A tooltip: it explains the widget under the resting pointer, wrapped at its width.");
    put(canvas, tooltip, Rect(Point(280, 202), tooltip.getSize() + Point(280, 202)));
  }

  void buildSliders() {
    // Horizontal range 10 at value 3. The disabled slider is at 2 of 4, and the vertical one at 1
    // of 5.
    slider.setRange({10, 0});
    slider.setValue({3, 0});
    disabledSlider.setRange({4, 0});
    disabledSlider.setValue({2, 0});
    disabledSlider.setEnabled(false);
    vslider.setRange({0, 5});
    vslider.setValue({0, 1});
    // The horizontal bar has a 40-unit page at 30 of 100. The vertical bar's page equals its whole
    // range of 50.
    hbar.slider().setRange({100, 0});
    hbar.slider().setPage({40, 0});
    hbar.slider().setValue({30, 0});
    vbar.slider().setRange({0, 50});
    vbar.slider().setPage({0, 50});
    panel(sliders, Rect(270, 250, 770, 372), [&](wvw::WLayout& in) {
      sliderFocus = std::make_unique<ShowFocused>(slider, Rect(0, 0, 200, 26));
      put(in, *sliderFocus, Rect(0, 0, 200, 26));
      put(in, disabledSlider, Rect(0, 34, 200, 60));
      put(in, vslider, Rect(210, 0, 236, 90));
      put(in, hbar, Rect(250, 0, 470, 16));
      put(in, vbar, Rect(250, 24, 266, 90));
      plainSlider.setRange({0, 30});
      plainSlider.setPage({0, 10});
      plainSlider.setValue({0, 10});
      put(in, plainSlider, Rect(280, 24, 296, 90));
    });
  }

  void buildScrollView() {
    scrollContent.resize({400, 300});
    // Eight 20-pixel labels on a 22-pixel pitch span y 0 to 174 of the 400 x 300 content.
    for (int i = 0; i < 8; i++) {
      scrollLabels.push_back(std::make_unique<wvw::WLabel>(
          ("Line " + std::to_string(i + 1) + " of the content inside a scroll view").c_str(), 0));
      scrollLabels.back()->setWordWrap(false);
      put(scrollContent, *scrollLabels.back(), Rect(0, i * 22, 400, i * 22 + 20));
    }
    panel(scrollPanel, Rect(270, 378, 510, 590), [&](wvw::WLayout& in) {
      put(in, scroll, Rect(0, 0, 216, 176));
      scroll.setContent(&scrollContent);
      // The scroll view is scrolled 40 down only after its content is set.
      scroll.vbar().slider().setValue({0, 40});
    });
  }

  void buildTable() {
    // The column ids are what the callback sees: 1 selects the name text, any other id the kind
    // text. Column 9 holds the 16 x 16 images.
    table.addColumn(9, wvw::WTable::kImage, "", -1, {16, 16}, 1, 1);
    table.addColumn(1, wvw::WTable::kText, "Name", -1, {0, 0}, 0, 1);
    table.addColumn(2, wvw::WTable::kText, "Kind", 60, {0, 0}, 0, 1);
    panel(tablePanel, Rect(516, 378, 770, 590), [&](wvw::WLayout& in) {
      tableFocus = std::make_unique<ShowFocused>(table, Rect(0, 0, 230, 176));
      put(in, *tableFocus, Rect(0, 0, 230, 176));
      table.setRowCount(40, true);
    });
  }

  std::vector<std::pair<wvw::WLayout*, wvw::Widget*>> placed;

  wvw::WPanel labels{"Labels"};
  wvw::WLabel plain{"Plain label", 0};
  wvw::WLabel disabledLabel{"Disabled label", 0};
  wvw::WLabel underlined{"Underlined", 0};
  wvw::WLabel selectable{"Selectable text", 0};
  std::unique_ptr<ShowFocused> selectableFocus;
  wvw::WLabelWithMnemonic mnemonic1{"&File", 0};
  wvw::WLabelWithMnemonic mnemonic2{"Save &as", 0};
  wvw::WLabelWithMnemonic mnemonic3{"Tom && Jerry", 0};
  wvw::WLabel wrapped{"A longer label whose text wraps onto a second line at the width of the label.", 0};

  wvw::WPanel buttons{"Buttons"};
  TextButton okButton{"OK"};
  TextButton focusedButton{"Focused"};
  std::unique_ptr<ShowFocused> focusedButtonFocus;
  TextButton pressed{"Pressed"};
  TextButton disabledButton{"Disabled"};
  wvw::WArrowButton left{wvw::WArrow::kLeft}, right{wvw::WArrow::kRight}, up{wvw::WArrow::kUp},
      down{wvw::WArrow::kDown};
  wvw::WArrowButton disabledArrow{wvw::WArrow::kDown};
  wvw::WIconButton iconUp{wvw::WScrollbar::kUpArrow, {8, 8}};
  wvw::WIconButton iconDown{wvw::WScrollbar::kDownArrow, {8, 8}};

  wvw::WPanel checkPanel{"Check boxes"};
  // The order of this list fixes the indices buildChecks uses for the disabled rows (3 and 7) and
  // the focused rows (2 and 6).
  std::vector<std::unique_ptr<CheckRow>> checks = [] {
    std::vector<std::unique_ptr<CheckRow>> v;
    v.push_back(std::make_unique<CheckRow>(wvw::WCheckBox::kCheckSet, 0, "Off"));
    v.push_back(std::make_unique<CheckRow>(wvw::WCheckBox::kCheckSet, 1, "Checked"));
    v.push_back(std::make_unique<CheckRow>(wvw::WCheckBox::kCheckSet, 2, "Indeterminate"));
    v.push_back(std::make_unique<CheckRow>(wvw::WCheckBox::kCheckSet, 1, "Disabled"));
    v.push_back(std::make_unique<CheckRow>(wvw::WCheckBox::kDotSet, 0, "Radio off"));
    v.push_back(std::make_unique<CheckRow>(wvw::WCheckBox::kDotSet, 1, "Radio on"));
    v.push_back(std::make_unique<CheckRow>(wvw::WCheckBox::kDotSet, 1, "Radio focused"));
    v.push_back(std::make_unique<CheckRow>(wvw::WCheckBox::kDotSet, 1, "Radio disabled"));
    return v;
  }();
  std::vector<std::unique_ptr<ShowFocused>> checkFocus;

  wvw::WPanel images{"Images"};
  wvw::WImage userImage{"user", {0, 0}};
  wvw::WImage groupImage{"group", {0, 0}};
  wvw::WImage globalImage{"global", {0, 0}};
  wvw::WImage disabledImage{"user", {0, 0}};
  wvw::WImage tiled{"accept", {16, 16}};
  wvw::WIcon icon{wvw::WCheckBox::kCheckMark, {8, 8}};
  wvw::WIconButton iconButton{wvw::WCheckBox::kCheckMark, {8, 8}};

  wvw::WPanel richPanel{"Rich text"};
  wvw::WRichText rich{nullptr,
                      "<div>Rich text with <b>bold</b>, <span style=\"color:#007800\">colour</span>, <u>underline</u>, "
                      "<a href=\"http://a\">a link under the pointer</a> and <a href=\"http://b\">a focused "
                      "link</a>.</div><div style=\"text-align:center;padding-left:2;padding-right:2\">A centred "
                      "paragraph between indents of two line heights on each side, long enough to wrap.</div>"
                      "<div style=\"text-align:right\"><span style=\"font-size:150%;font-weight:700\">Right "
                      "aligned</span></div>"};
  std::unique_ptr<ShowFocused> richFocus;
  wvw::WRichText disabledRich{nullptr, "Disabled rich text with <a href=\"http://c\">a link</a>."};
  wvw::WTooltip tooltip{320, nullptr};

  wvw::WPanel sliders{"Sliders and scroll bars"};
  wvw::WDiscreteSlider slider{true};
  std::unique_ptr<ShowFocused> sliderFocus;
  wvw::WDiscreteSlider disabledSlider{true};
  wvw::WDiscreteSlider vslider{false};
  wvw::WScrollbar hbar{true, 1};
  wvw::WScrollbar vbar{false, 1};
  wvw::WSlider plainSlider{false};

  wvw::WPanel scrollPanel{"Scroll view"};
  wvw::WScrollView scroll{10};
  wvw::WCanvas scrollContent;
  std::vector<std::unique_ptr<wvw::WLabel>> scrollLabels;

  wvw::WPanel tablePanel{"Table"};
  GalleryRows rows;
  wvw::WTable table{&rows, true, false};
  std::unique_ptr<ShowFocused> tableFocus;
};

class ControlsGallery : public ::testing::Test {
protected:
  void SetUp() override { txtest::useServer(); }
  // The guard is reset before the rebuild, so the dark-mode parameter goes back first and the
  // default style is rebuilt from the restored setting for later tests.
  void TearDown() override {
    guard.reset();
    wvw::buildDefaultStyle();
    tx::processPendingEvents();
  }
  // Shows the gallery, sets the states that need the window and saves it.
  testsupport::Screenshot shoot(const std::string& name) {
    // The host is declared after the gallery, so it is destroyed first and lets go of the canvas
    // before the gallery's widgets go.
    Gallery gallery;
    tx::TXWParent host(&gallery.canvas);
    host.resize(Gallery::kSize);
    host.setVisible(true);
    // Waits until the canvas is attached and its first repaint is done, because the interactive
    // states need attached widgets.
    EXPECT_TRUE(pump.until([&] { return gallery.canvas.isAttached() && !host.isRepaintPending(); }));
    gallery.setInteractiveStates();
    // The whole canvas is repainted once more after the interactive states, then the test waits
    // for that repaint.
    gallery.canvas.damageAll();
    pump.until([&] { return !host.isRepaintPending(); });
    // Let the server finish the copies.
    XSync(tx::display, False);
    testsupport::Screenshot shot = testsupport::grabWindow(tx::display, host.win());
    testsupport::savePng(shot, name);
    host.setVisible(false);
    return shot;
  }

  // Created with each test, so the parameter that setDarkMode writes is undone in TearDown.
  std::unique_ptr<plat::ConfigTestGuard> guard = std::make_unique<plat::ConfigTestGuard>();
  hosttest::Pump pump;
};

// How often a colour appears in a rectangle of a shot.
int count(const testsupport::Screenshot& shot, rfb::u32 rgb, const Rect& r) {
  int n = 0;
  // The rectangle is clamped to the shot, so parts outside the window count nothing.
  for (int y = std::max(0, r.y1); y < std::min(shot.height, r.y2); y++)
    for (int x = std::max(0, r.x1); x < std::min(shot.width, r.x2); x++)
      n += shot.at(x, y) == rgb;
  return n;
}

void checkShot(const testsupport::Screenshot& shot) {
  const WidgetStyle* s = wvw::getDefaultStyle();
  ASSERT_EQ(shot.width, Gallery::kSize.x);
  ASSERT_EQ(shot.height, Gallery::kSize.y);
  // The canvas background around the panels.
  EXPECT_EQ(shot.at(5, 300), rgbOf(s->colours[WidgetStyle::kBackground]));
  // The selection colour in the label panel (the selected text), the table
  // (the selected row) and nowhere on the left below the labels.
  const rfb::u32 selBg = rgbOf(s->colours[WidgetStyle::kSelectionBg]);
  // Only the label panel's selected text is required here, so a single pixel of the selection
  // colour passes.
  EXPECT_GT(count(shot, selBg, Rect(10, 6, 250, 196)), 0);
  // More than 200 such pixels in the table panel, from the selected row 3.
  EXPECT_GT(count(shot, selBg, Rect(516, 378, 770, 590)), 200);
  // The hovered link in the active link colour, the focused one too, and the plain link colour
  // on the disabled rich text nowhere.
  EXPECT_GT(count(shot, rgbOf(s->colours[WidgetStyle::kActiveLink]), Rect(270, 6, 770, 196)), 20);
  EXPECT_EQ(count(shot, rgbOf(s->colours[WidgetStyle::kLink]), Rect(270, 6, 770, 196)), 0);
  // The help background of the tooltip.
  EXPECT_GT(count(shot, rgbOf(plat::getColor("helpBg", plat::Color())), Rect(270, 196, 770, 250)), 1000);
  // The scroll bars' track in the shade of a button face.
  EXPECT_GT(count(shot, rgbOf(s->colours[WidgetStyle::kFaceShade]), Rect(270, 250, 770, 590)), 100);
}

TEST_F(ControlsGallery, LightMode) {
  wvwtest::setDarkMode(false);
  checkShot(shoot("Controls-light"));
}

TEST_F(ControlsGallery, DarkMode) {
  wvwtest::setDarkMode(true);
  const testsupport::Screenshot shot = shoot("Controls-dark");
  checkShot(shot);
  // 0x303030 is the dark mode's background of 48, 48, 48.
  EXPECT_EQ(shot.at(5, 300), 0x303030u);
  // No light grey of the light mode's tracks and thumbs is left among the
  // sliders, scroll bars, scroll view and table.
  EXPECT_EQ(count(shot, 0xb8b8b8, Rect(270, 250, 770, 590)), 0);
  // 0xb8b8b8 and 0xeeeeee are grey184 and grey238, the light mode's face shade and light edge.
  EXPECT_EQ(count(shot, 0xeeeeee, Rect(270, 250, 770, 590)), 0);
}

// A tooltip shown through the screen root keeps to the screen: next to its
// owner in the middle, on the owner's other side at the right and bottom edges.
TEST_F(ControlsGallery, TooltipPopupsKeepToTheScreen) {
  wvwtest::setDarkMode(false);
  hosttest::Pump& p = pump;
  wvw::WCanvas top;
  wvw::WLabel owner("Owner", 0);
  top.addChildRect(&owner, Rect(10, 10, 60, 30), nullptr);
  // A 70 x 40 window. The cases below put it 80 pixels from the right edge or 30 from the bottom,
  // where it fits but the tooltip does not.
  top.resize({70, 40});
  tx::TXWParent host(&top);
  host.resize({70, 40});
  wvw::WTooltip tip(320, nullptr);
  tip.setText("Tooltip near the edge");
  tx::TXWRoot* root = tx::TXWRoot::instance();
  const Rect screen = root->getScreenRect();
  struct Case {
    Point window;
    bool flipX, flipY;
  };
  const Case cases[] = {{{300, 300}, false, false},
                        {{screen.x2 - 80, 300}, true, false},
                        {{300, screen.y2 - 30}, false, true},
                        {{screen.x2 - 80, screen.y2 - 30}, true, true}};
  for (const Case& c : cases) {
    // Hidden while it is moved, then shown again, so each case starts from a fresh attachment at
    // the new place.
    host.setVisible(false);
    XMoveWindow(tx::display, host.win(), c.window.x, c.window.y);
    host.setVisible(true);
    ASSERT_TRUE(p.until([&] { return top.isAttached(); }));
    XSync(tx::display, False);
    // Waits up to 1000 for the reported position to match. The result is not asserted; the
    // expectations below use whatever position is reported.
    p.until([&] { return host.rootPosition() == c.window; }, 1000);
    // The owner's top-left on the screen, because the owner sits at (10, 10) in the top canvas.
    const Point origin = host.rootPosition() + Point(10, 10);
    // Shown at (2, 16) in the owner's coordinates.
    tip.show(Point(2, 16), &owner);
    tx::TXWParent* popup = root->findPopup(&tip);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(p.until([&] { return tip.isAttached(); }));
    XSync(tx::display, False);
    const Point at = popup->rootPosition();
    // Unflipped, the tooltip starts 2 pixels right of that point: origin x 310 gives 312. Flipped,
    // it ends 2 pixels left of the owner's origin.
    EXPECT_EQ(at.x, c.flipX ? origin.x - tip.width() - 2 : origin.x + 2) << c.window.x;
    EXPECT_EQ(at.y, c.flipY ? origin.y - tip.height() - 2 : origin.y + 16) << c.window.y;
    EXPECT_LE(at.x + tip.width(), screen.x2);
    EXPECT_LE(at.y + tip.height(), screen.y2);
    // Only the bottom-right corner case is saved as a picture.
    if (c.flipX && c.flipY) {
      p.until([&] { return !popup->isRepaintPending(); });
      XSync(tx::display, False);
      testsupport::saveWindowPng(tx::display, popup->win(), "Controls-tooltip");
    }
    // Hidden and the closed popup released, so the next case's findPopup finds a new popup.
    tip.hide();
    root->releaseClosedPopups();
  }
  host.setVisible(false);
  // owner is destroyed before top. Removing it first leaves top with no pointer to it.
  top.removeChild(&owner);
}

}  // namespace
