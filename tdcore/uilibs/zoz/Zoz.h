// zoz::Zoz: the current back-end instance of the element layer (the widget
// back-end derives from it). It keeps the registry of live dialogs, the
// global observers attached to each of them, and the process-wide metric
// table: eight lengths in eighths of a millimetre, scaled to pixels by the
// "ppmm" parameter, with which every element sizes its margins and gaps.
//
// Beside it stand the nineteen factory hooks: one function pointer per
// element type, filled at start-up with the creators of the chosen back-end
// and called by the static creators of the abstract classes
// (MuLayout::create, MuButton::create, ...).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "plat/ConfigParameter.h"
#include "plat/Exception.h"
#include "ui/AutoHider.h"
#include "ui/Menu.h"
#include "zoz/MuGeometry.h"

namespace plat::Markup {
class LinkCallback;
}

namespace zoz {

class MuAutoHider;
class MuButton;
class MuCheck;
class MuChoice;
class MuContainer;
class MuDialog;
class MuEdit;
class MuElement;
class MuFrame;
class MuImage;
class MuLayout;
class MuLine;
class MuList;
class MuObserver;
class MuPager;
class MuPopupMenu;
class MuScroll;
class MuSlider;
class MuSplitter;
class MuStatic;
class MuSuperbox;
class MuText;
// The optional callback of a list (MuList::Callback names this class).
class MuListCallback;
// The optional key callback of a superbox (MuSuperbox::KeyCallback names it).
class MuSuperboxKeyCallback;

// "_DebugLayout": widgets styled by the widget back-end get a random
// background colour, which shows the extent of every layout.
extern plat::BoolParameter debugLayout;

class Zoz {
public:
  // The indexes of the metric table.
  enum Metric : int {
    LayoutSpacing = 0,  // between the children of a box layout
    LabelGap = 1,       // between a control and its caption
    DialogMargin = 2,   // around a dialog's filling panel
    FrameInset = 3,     // inner margin of frames and pagers
    ButtonMinHeight = 4,
    ButtonMinWidth = 5,
    IconSize = 6,
    CheckIndent = 7,  // indent of a check box's text
    MetricCount = 8
  };
  static constexpr int kDefaultUnits[MetricCount] = {16, 8, 16, 16, 48, 136, 32, 40};

  // Empty registry and observer list; applies the default metric table.
  Zoz();
  virtual ~Zoz();
  Zoz(const Zoz&) = delete;
  Zoz& operator=(const Zoz&) = delete;

  // Makes zoz_ current ("zoz_" fails for null).
  static void setInstance(Zoz* zoz_);
  // The current instance ("zoz" fails when none is set).
  static Zoz* instance();
  // The current instance or null.
  static Zoz* currentOrNull();

  // add: the element gets the next creation number and enters the registry;
  // remove: the first entry holding it leaves. Either way every global
  // observer is then added to or removed from the element.
  void registerElement(MuElement* element, bool add);
  // Adds the observer to (removes it from) every registered element in
  // creation order, then appends it to (removes every occurrence from) the
  // global list.
  void setGlobalObserver(MuObserver* observer, bool add);

  const std::map<int, MuElement*>& registry() const { return registry_; }
  const std::vector<MuObserver*>& globalObservers() const { return globalObservers_; }

  // ---- Metrics (process-wide)

  // Stores the eight values (eighths of a millimetre) and scales each with
  // the current "ppmm".
  static void setUnits(const int units[MetricCount]);
  static const int* getUnits();
  // The scaled metric in pixels.
  static int metric(int index);
  // units × ppmm / 8, rounded to the nearest, halves away from zero.
  static int scale(int units);
  static int scale(int units, int ppmm);

private:
  std::map<int, MuElement*> registry_;
  std::vector<MuObserver*> globalObservers_;
};

// ---- Factory hooks: null until start-up sets them. Each returns a new
// element of the back-end class; the creator adds it to the parent (all but
// dialogs, auto-hiders and popup menus).

using MuAutoHiderFactory = MuAutoHider* (*)(const char* name, Size size, int edge, int margin,
                                            ui::AutoHider::Callback* callback);
using MuButtonFactory = MuButton* (*)(MuContainer* parent, const char* name, const char* label,
                                      uint32_t type, uint32_t flags, uint32_t alignment);
using MuCheckFactory = MuCheck* (*)(MuContainer* parent, const char* name, const char* label,
                                    uint32_t type, MuCheck* groupWith, const char* imageSet);
using MuChoiceFactory = MuChoice* (*)(MuContainer* parent, const char* name, const char* label,
                                      uint32_t flags);
using MuDialogFactory = MuDialog* (*)(const char* name, const char* title, Size size,
                                      uint32_t flags, MuDialog* parentDialog, void* ownerWindow);
using MuEditFactory = MuEdit* (*)(MuContainer* parent, const char* name, const char* label,
                                  uint32_t type, uint32_t flags);
using MuFrameFactory = MuFrame* (*)(MuContainer* parent, const char* name, const char* title,
                                    uint32_t type);
using MuImageFactory = MuImage* (*)(MuContainer* parent, const char* name, const char* imageName,
                                    const Size* size);
using MuLayoutFactory = MuLayout* (*)(MuContainer* parent, const char* name, uint32_t orientation);
using MuLineFactory = MuLine* (*)(MuContainer* parent, const char* name, bool horizontal,
                                  uint32_t etched, uint32_t thickness);
using MuListFactory = MuList* (*)(MuContainer* parent, const char* name, uint32_t flags,
                                  MuListCallback* callback);
using MuPagerFactory = MuPager* (*)(MuContainer* parent, const char* name, uint32_t type);
using MuPopupMenuFactory = MuPopupMenu* (*)(const char* name, ui::Menu::ActionCallback* callback);
using MuScrollFactory = MuScroll* (*)(MuContainer* parent, const char* name, uint32_t style);
using MuSliderFactory = MuSlider* (*)(MuContainer* parent, const char* name, uint32_t type);
using MuSplitterFactory = MuSplitter* (*)(MuContainer* parent, const char* name, bool vertical,
                                          int sashStyle, bool sizeFromCurrent);
using MuStaticFactory = MuStatic* (*)(MuContainer* parent, const char* name, const char* text,
                                      uint32_t type);
using MuSuperboxFactory = MuSuperbox* (*)(MuContainer* parent, const char* name, const char* label,
                                          MuSuperboxKeyCallback* keyCallback, int popupHeight);
using MuTextFactory = MuText* (*)(MuContainer* parent, const char* name, const char* text,
                                  plat::Markup::LinkCallback* callback, bool selectable);

extern MuAutoHiderFactory muAutoHiderFactory;
extern MuButtonFactory muButtonFactory;
extern MuCheckFactory muCheckFactory;
extern MuChoiceFactory muChoiceFactory;
extern MuDialogFactory muDialogFactory;
extern MuEditFactory muEditFactory;
extern MuFrameFactory muFrameFactory;
extern MuImageFactory muImageFactory;
extern MuLayoutFactory muLayoutFactory;
extern MuLineFactory muLineFactory;
extern MuListFactory muListFactory;
extern MuPagerFactory muPagerFactory;
extern MuPopupMenuFactory muPopupMenuFactory;
extern MuScrollFactory muScrollFactory;
extern MuSliderFactory muSliderFactory;
extern MuSplitterFactory muSplitterFactory;
extern MuStaticFactory muStaticFactory;
extern MuSuperboxFactory muSuperboxFactory;
extern MuTextFactory muTextFactory;

// The hook, or an AssertionFail whose text is the hook's name when it is not
// set: `requireHook(muLayoutFactory, "muLayoutFactory")(parent, name, 0)`.
template <typename Hook>
Hook requireHook(Hook hook, const char* hookName) {
  if (!hook) [[unlikely]]
    throw plat::AssertionFail(hookName, __FILE__, __LINE__);
  return hook;
}

// Every hook at once, to save and restore them (tests).
struct MuFactoryHooks {
  MuAutoHiderFactory autoHider;
  MuButtonFactory button;
  MuCheckFactory check;
  MuChoiceFactory choice;
  MuDialogFactory dialog;
  MuEditFactory edit;
  MuFrameFactory frame;
  MuImageFactory image;
  MuLayoutFactory layout;
  MuLineFactory line;
  MuListFactory list;
  MuPagerFactory pager;
  MuPopupMenuFactory popupMenu;
  MuScrollFactory scroll;
  MuSliderFactory slider;
  MuSplitterFactory splitter;
  MuStaticFactory staticText;
  MuSuperboxFactory superbox;
  MuTextFactory text;

  // The hooks as they are now.
  static MuFactoryHooks current();
  // Sets all nineteen.
  void install() const;
};

}  // namespace zoz
