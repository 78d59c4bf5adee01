// zoz::MuElement: the base of every named element of a declared dialog. An
// element has a name (its step in element paths), an optional label, a
// parent, the disabled and locked flags, an optional text style, an ordered
// list of observers and, for elements that draw, a back-end link (MuCommon).
// notify() delivers an event code to the element's observers, then to each
// ancestor's; delivery stays safe when observers are added or removed, or the
// element is deleted, while it runs. dump() and action() make every element
// inspectable and drivable by text from a test.
//
// Programming errors throw plat::AssertionFail with the failed condition as
// text ("parent", "element", ...).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/Markup.h"
#include "plat/String.h"
#include "tdutil/MouseCallback.h"
#include "zoz/MuCommon.h"
#include "zoz/MuGeometry.h"
#include "zoz/MuObserver.h"

namespace zoz {

class MuContainer;
class MuDialog;

// Receives the findings of MuElement::checkLayout.
class MuLayoutReporter {
public:
  virtual ~MuLayoutReporter();
  virtual void report(MuElement* element, const char* message) = 0;
};

class MuElement : public MuObserver, public tdutil::MouseCallback {
public:
  // The flag bits.
  static constexpr uint32_t kDisabled = 1;
  static constexpr uint32_t kLocked = 2;

  // Copies both texts (null stays null). Does not add the element to the
  // parent: the creators do (MuContainer::addChild).
  MuElement(MuElement* parent, const char* name, const char* label);
  // Ends every delivery running on this element (nothing more is delivered
  // by them, the parents are not told), deletes the back-end link. Does not
  // detach from the parent.
  ~MuElement() override;
  MuElement(const MuElement&) = delete;
  MuElement& operator=(const MuElement&) = delete;

  // ---- Virtual operations (in addition to MuObserver's)

  virtual void setShown(bool show);
  // The back-end's answer; false without back-end.
  virtual bool isShown();
  virtual bool isLocked();
  // The back-end's setFocus, then the root dialog's setFocusElement(this).
  virtual void setFocus();
  virtual bool hasFocus();
  // This element when it has the focus, else null (containers search).
  virtual MuElement* findFocus();
  virtual void setTooltip(const char* text);
  virtual void setSize(const Size& size);
  // (0,0) without back-end.
  virtual Size getSize();
  // Position inside the parent.
  virtual void setPos(const Point& pos);
  virtual Point getPos();
  // getPos plus the parent's getAbsolutePos; "parent" fails at the top.
  virtual Point getAbsolutePos();
  // 0 without back-end.
  virtual int preferredWidth(int height);
  virtual int preferredHeight(int width);
  // Copies the record into the element's own style (created when needed;
  // colour names copied only when they differ), then applyFont.
  virtual void setFont(const plat::Markup::Style& style);
  virtual void applyFont();
  // Scrolls the element into view.
  virtual void makeVisible();
  virtual void damage(const Rect& rect);
  // Labelled controls forward to their widget; nothing here.
  virtual void setLabelWidths(int captionWidth, int controlWidth);
  // preferredWidth(1) here; labelled controls answer their caption's width.
  virtual int captionWidth();
  // The element type word ("element", "button", "layout", ...).
  virtual const char* typeName() const;
  // The element dump: "shown %d\nenabled %d\nlocked %d\npos %d,%d\nsize %d,%d\n"
  // then "label %s\n" (escaped) when there is a label. Each class appends its
  // own block after its base's.
  virtual std::string dump();
  // Empty here; lists, choices and pagers list their items.
  virtual std::string dumpItems();
  // This element for a null path, else null (containers search).
  virtual MuElement* find(const char* path);
  // Nothing here; containers lay out again.
  virtual void relayout();
  // A text action ("click", "select", "settext", "pressenter"); false when the
  // element does not know the word or cannot perform it.
  virtual bool action(const char* name, const char* argument);
  // Forwards to the mouse delegate; false without one.
  virtual bool mouseEvent(const wvw::WidgetEvent* event);
  // Reports "Overflowing by %d units" when the preferred height for the
  // current width exceeds the height.
  virtual void checkLayout(MuLayoutReporter& reporter);
  // Called after the flags changed.
  virtual void stateChanged();

  // tdutil::MouseCallback: the widget's pointer reports go to mouseEvent.
  bool widgetEvent(const wvw::WidgetEvent* event) override;

  // ---- Notification

  // Delivers code to this element's observers in list order, then to its
  // parent's, up to the top. An observer removed during the delivery is not
  // called later in it; one added is not called by it; when the element being
  // delivered is deleted, delivery ends at once. An exception from an
  // observer ends the delivery and reaches the caller.
  void notify(MuElement* source, int code);
  // add appends (duplicates allowed); remove takes out every occurrence, also
  // from the deliveries running on this element.
  void setObserver(MuObserver* observer, bool add);
  // The observers in list order (entries removed during a running delivery
  // stay as null until it ends).
  const std::vector<MuObserver*>& observers() const { return observers_; }

  // ---- State

  // Clears (enable) or sets (disable) the disabled flag; the widget is
  // sensitive exactly when neither flag is set; then stateChanged.
  void setEnabled(bool enabled);
  void setLocked(bool locked);
  bool isEnabled() const { return (flags_ & kDisabled) == 0; }
  // This element and every ancestor answer isShown.
  bool isVisible();

  // ---- Text style

  // The own style of the nearest element, this one first, that has one;
  // "parent" fails when none has.
  const plat::Markup::Style& getFont() const;
  // The same style, or null when no element up the tree has one.
  const plat::Markup::Style* findFont() const;
  // This element's own record, created as {0, 120, 400, null, null}.
  plat::Markup::Style& fontRecord();
  bool hasOwnFont() const { return style_ != nullptr; }
  // Each sets the field of the own record (names copied, unchanged when
  // equal), then applyFont.
  void setBackgroundColor(const char* name);
  void setTextColor(const char* name);
  void setFontSize(int size);

  // ---- Tree

  // Names joined with "." from below the top ancestor; unnamed elements add
  // nothing, the top ancestor's name is never part of it.
  std::string getPath() const;
  // The top ancestor ("element" fails for a null element).
  static MuElement* getRoot(MuElement* element);
  MuElement* getRoot() { return getRoot(this); }
  // The top ancestor as a dialog; null when it is not one.
  MuDialog* getRootDialog();

  const char* getName() const { return name_.get(); }
  const char* getLabel() const { return label_.get(); }
  MuElement* getParent() const { return parent_; }
  uint32_t getFlags() const { return flags_; }

  // ---- Back-end and pointer input

  MuCommon* getCommon() const { return common_.get(); }
  // Takes ownership of the back-end link (replacing and deleting one set before).
  void setCommon(std::unique_ptr<MuCommon> common);
  tdutil::MouseCallback* getMouseDelegate() const { return mouseDelegate_; }
  void setMouseDelegate(tdutil::MouseCallback* delegate) { mouseDelegate_ = delegate; }

  // ---- Layout caches

  // The natural size of this element may have changed (shown state, text,
  // font, children): every box layout from here to the top measures again
  // and places its children again at its next layout. Elements whose
  // natural size changes call it; relayout() calls it too.
  void sizeHintsChanged();

protected:
  // Drops what this element remembered of its own natural size and
  // placement; nothing here (box layouts keep caches).
  virtual void dropSizeCache();
  // Writes the label line of the dump, escaped.
  static void appendLabelLine(std::string& out, const char* label);

  // Replaces the label text (copied).
  void setLabelText(const char* label);

private:
  // One running notify() on this element.
  struct Delivery {
    Delivery* next = nullptr;
    size_t pos = 0;
    size_t end = 0;
    bool destroyed = false;
  };
  // Calls the observers of one level; false when the element was destroyed.
  bool deliverLevel(MuElement* source, int code);
  // Drops the null entries left by removals during deliveries.
  void compactObservers();

  std::unique_ptr<MuCommon> common_;
  std::vector<MuObserver*> observers_;
  Delivery* deliveries_ = nullptr;
  bool observersHaveGaps_ = false;
  plat::String label_;
  plat::String name_;
  MuElement* parent_;
  uint32_t flags_ = 0;
  std::unique_ptr<plat::Markup::Style> style_;
  tdutil::MouseCallback* mouseDelegate_ = nullptr;
};

// Appends printf-formatted text to a dump.
void dumpf(std::string& out, const char* format, ...) PLAT_PRINTF(2, 3);

}  // namespace zoz
