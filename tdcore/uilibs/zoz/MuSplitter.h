// zoz::MuSplitter: a container that places its children, the panes, one
// after another along one axis (side by side, or stacked when vertical),
// separated by sashes that the user drags to move space from one pane to the
// next. Each pane has a minimum and a current size along the axis; the last
// shown pane takes what is left. Sizes given to the panes are never negative.
#pragma once

#include <memory>
#include <vector>

#include "zoz/MuContainer.h"

namespace zoz {

class MuSplitter : public MuContainer {
public:
  // The look of the sashes.
  static constexpr int SashSolid = 0;  // 5 pixels, solid
  static constexpr int SashThin = 1;   // 3 pixels, solid
  static constexpr int SashLine = 2;   // 3 pixels, a line in the middle of background

  MuSplitter(MuElement* parent, const char* name, bool vertical, int sashStyle,
             bool sizeFromCurrent);
  // Deletes the panes.
  ~MuSplitter() override;

  // Through muSplitterFactory; added to the parent.
  static MuSplitter* create(MuContainer* parent, const char* name, bool vertical, int sashStyle,
                            bool sizeFromCurrent);

  // ---- Panes (sizes in pixels along the axis)

  // Stores the minimum, current = max(current, minimum); code 0; layout.
  void setPaneSizes(int index, int minimum, int current);
  // current = max(current, the minimum); layout; code 0.
  void setPaneSize(int current, int index);
  // Per pane its current size, 0 for a hidden pane.
  std::vector<int> currentSizes();
  // Per sash the running total of the shown panes' current sizes and the
  // sash widths up to its end; empty with fewer than two panes.
  std::vector<int> sashOffsets();
  // Where the sash after pane index begins: the pane's position, plus its
  // size when it is shown. 0 <= index < count - 1.
  int sashPosition(int index);
  // sashThickness() after a shown pane, else 0. 0 <= index < count - 1.
  int sashWidth(int index);
  // Over the shown panes after index: their minimum sizes and one sash each.
  int sizeAfter(int index);
  // The sash at the coordinate along the axis; -1 when none.
  int sashAt(int coordinate);
  // The nearest shown pane before index; -1 when none.
  int lastShownBefore(int index);
  // Appends and measures a pane; code 0 and layout, twice. "element" fails for null.
  void addPane(MuElement* child);
  // Takes the pane out and deletes it; code 0; layout. "i != panes.end()"
  // fails for an element that is not a pane.
  void removePane(MuElement* child);

  int getPaneMinimum(int index) const { return pane(index).minimum; }
  int getPaneCurrent(int index) const { return pane(index).current; }
  bool isVertical() const { return vertical_; }
  int getSashStyle() const { return sashStyle_; }
  bool isDragging() const { return dragging_; }
  int getDragIndex() const { return dragIndex_; }

  // ---- Element and container operations

  const char* typeName() const override;
  // The element dump, then "element Splitter\n\n".
  std::string dump() override;
  // The panes' sizes along the axis (current or minimum ones) and the
  // largest natural size across, each with the sashes added; 0 without panes.
  int preferredWidth(int height) override;
  int preferredHeight(int width) override;
  // Sash dragging: a press on a sash starts it, moves resize the pane before
  // the sash, the release ends it.
  bool mouseEvent(const wvw::WidgetEvent* event) override;
  MuElement* getChild(int index) override;
  int getChildCount() override;
  // Measures every pane again, lays out, then the parent's relayoutUp.
  void relayoutUp() override;
  void layout() override;
  void deleteAllChildren() override;

  // ---- Own operations

  // 5 for solid sashes, 3 for the others.
  virtual int sashThickness();
  // The pane's shown state, then layout.
  virtual void setPaneShown(bool shown, int index);
  // Hooks around dragging: nothing here.
  virtual void dragStarted();
  virtual void dragEnded();
  virtual void pointerOverSash(Point position);

protected:
  struct Pane {
    int minimum = 0;
    int current = 0;
    std::unique_ptr<MuElement> element;
  };

  // "index >= 0", "index < (int)panes.size()".
  const Pane& pane(int index) const;
  Pane& pane(int index);
  // The pane holding child; "i != panes.end()" fails for an element that is
  // not a pane.
  std::vector<Pane>::iterator findPane(MuElement* child);
  // "index >= 0", then upperText unless index < count - 1.
  static void checkSashIndex(int index, int count, const char* upperText);
  // The child's natural size along the axis for the splitter's size across.
  int measure(MuElement* child);
  // The coordinate along the axis.
  int along(const Point& p) const { return vertical_ ? p.y : p.x; }

  std::vector<Pane> panes_;

private:
  // The preferred size along (sum of sizes) or across (largest pane).
  int naturalAlong();
  int naturalAcross();
  bool dragTo(int coordinate);

  bool dragging_ = false;
  int dragIndex_ = -1;
  int dragStartCoordinate_ = 0;
  int dragStartSize_ = 0;
  bool vertical_;
  int sashStyle_;
  bool sizeFromCurrent_;
};

}  // namespace zoz
