// zoz::MuSuperbox: a labelled one-line text entry with a popup dialog of its
// own that opens directly under the entry and exactly as wide, for
// suggestions or a pick list that the owner puts into it. The popup is an
// override-redirect dialog named "<root dialog>_<path>_popup" (dots become
// underscores), made hidden with the superbox and deleted with it.
//
// Keys pressed in the entry go first to the optional key callback; Tab,
// Return and Escape close the popup (Escape counts as handled only when the
// popup was open). User edits and the "settext" action notify code 0; the
// program's setText does not.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zoz/MuDialog.h"
#include "zoz/MuElement.h"

namespace zoz {

class MuSuperbox;

// Asked first for every key pressed in a superbox's entry; true: handled.
class MuSuperboxKeyCallback {
public:
  virtual ~MuSuperboxKeyCallback() = default;
  virtual bool handleKey(MuSuperbox* superbox, uint32_t keysym) = 0;
};

class MuSuperbox : public MuElement {
public:
  using KeyCallback = MuSuperboxKeyCallback;

  // Makes the hidden popup (size (1, popupHeight), margin 0) through
  // muDialogFactory, with the root dialog as its parent dialog. "element"
  // fails without a parent.
  MuSuperbox(MuElement* parent, const char* name, const char* label, KeyCallback* keyCallback,
             int popupHeight);
  // Deletes the popup.
  ~MuSuperbox() override;

  // Through muSuperboxFactory; added to the parent.
  static MuSuperbox* create(MuContainer* parent, const char* name, const char* label,
                            KeyCallback* keyCallback, int popupHeight);

  // ---- Element operations

  const char* typeName() const override;
  // The element dump, then "element Superbox\nvalue %s\npopup-dialogid %s\n"
  // (the text escaped).
  std::string dump() override;
  // Refused while disabled or locked. "settext" with an argument: setText,
  // then code 0. "pressenter": the key rules with Return, answering theirs.
  bool action(const char* name, const char* argument) override;

  // ---- Superbox operations

  // The superbox itself for 0, null for any other index.
  virtual MuElement* getElement(int index);
  // Showing places the popup under the entry, as wide as it, and shows it.
  virtual void setPopupShown(bool show) = 0;
  // The entry's text.
  virtual const char* getText() = 0;
  // Silent; the whole new text is selected.
  virtual void setText(const char* text) = 0;
  // The text shown in the disabled-text colour while the entry is empty.
  virtual void setPlaceholder(const char* text) = 0;
  // The entry's rectangle inside the superbox's widget.
  virtual Rect getEditRect() = 0;

  MuDialog* getPopup() const { return popup_.get(); }
  bool isPopupShown() const { return popup_->isShown(); }
  KeyCallback* getKeyCallback() const { return keyCallback_; }

  // The key rules for a key pressed in the entry: the key callback first
  // (with the canonical keysym), then Tab, Return and Escape close the
  // popup; only Escape with the popup open, or a key the callback took,
  // counts as handled.
  bool keyPressed(uint32_t keysym);

private:
  // "%s_%s_popup" of the root's name (empty without one) and this element's
  // path, every "." turned into "_"; "element" fails without a parent.
  std::string makePopupName();

  KeyCallback* keyCallback_;
  std::unique_ptr<MuDialog> popup_;
};

}  // namespace zoz
