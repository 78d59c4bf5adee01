// zoz::MuButtonBar: the row of standard dialog buttons (OK, Cancel, Yes, No,
// Apply, Back, Next, Continue, Save, Open) built from bit flags, in a fixed
// order and pushed to the right, optionally made the dialog's Return and
// Escape elements. It answers which standard button an element is. It is a
// plain object, not an element: the buttons are ordinary MuButton elements
// whose clicks reach the dialog's observers as code 1. Its owner destroys it
// before the dialog.
#pragma once

#include <cstdint>
#include <map>

namespace zoz {

class MuContainer;
class MuDialog;
class MuElement;
class MuFrame;
class MuLayout;
class MuSpacer;

class MuButtonBar {
public:
  // ---- Button flags
  static constexpr uint32_t Ok = 1;
  static constexpr uint32_t Cancel = 2;
  static constexpr uint32_t Apply = 4;
  static constexpr uint32_t Yes = 8;
  static constexpr uint32_t No = 16;
  static constexpr uint32_t Back = 32;
  static constexpr uint32_t Next = 64;
  static constexpr uint32_t Continue = 128;
  static constexpr uint32_t Save = 256;
  static constexpr uint32_t Open = 512;
  // Buttons added one by one with their own name and label.
  static constexpr uint32_t Custom = 0x1000;

  // In parent (a container): when it is the dialog itself, a footer frame
  // "buttons" docked at the bottom holding the row "layout"; otherwise a row
  // "buttons" after the parent's children. Then addButtons(buttons, setKeys).
  // Custom in the set fails "!(buttons & Custom)".
  MuButtonBar(MuElement* parent, uint32_t buttons, bool setKeys);
  // Deletes the footer (or the row) with every button; a deleted button is
  // no longer the dialog's Return or Escape element.
  ~MuButtonBar();
  MuButtonBar(const MuButtonBar&) = delete;
  MuButtonBar& operator=(const MuButtonBar&) = delete;

  // Replaces every button (custom ones too) by those of the set: stretch,
  // Back, Next, gap (with Cancel, Back or Next), Apply, Cancel, No, Save,
  // Open, OK, Yes, Continue. setKeys: setKeys().
  void addButtons(uint32_t buttons, bool setKeys);
  // One standard button (name and label ignored) at the end of the row, or a
  // Custom one left of the previous custom button (left of the stretch at
  // first). Null, creating nothing, for 0 or anything but one flag.
  MuElement* createButton(uint32_t flag, const char* name, const char* label);
  // The flag of one of this bar's buttons; 0 for any other element or null.
  uint32_t getButton(MuElement* element) const;
  // The first button with the flag; for Custom, only one named `name` (two
  // null names are equal). Null when there is none.
  MuElement* getElement(uint32_t flag, const char* name) const;
  // Enables or disables every button.
  void setEnabled(bool enabled);
  // Return: the first of OK, Yes, Continue, Next, Save, Open; Escape: the
  // first of Cancel, No. A key without a candidate keeps its element.
  void setKeys();

  MuDialog* dialog() const { return dialog_; }
  MuFrame* footer() const { return footer_; }
  MuLayout* row() const { return row_; }

private:
  // Builds footer and row; undone by the constructor when it fails.
  void build(uint32_t buttons, bool setKeys);
  // A new stretching spacer at the end of the row, the custom anchor.
  void makeLeadSpacer();

  MuElement* parent_;
  MuDialog* dialog_ = nullptr;
  MuFrame* footer_ = nullptr;
  MuLayout* row_ = nullptr;
  MuSpacer* leadSpacer_ = nullptr;
  MuElement* customAnchor_ = nullptr;
  MuSpacer* gapSpacer_ = nullptr;
  std::map<MuElement*, uint32_t> buttons_;
};

}  // namespace zoz
