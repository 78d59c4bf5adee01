// wvw::WEditMenu: the right-click popup of text widgets with up to three
// entries, Copy, Paste and Select All, shown as a root menu at the pointer.
// The chosen entry comes back to the owning widget through its Callback.
#pragma once

namespace wvw {

class WEditMenu {
public:
  // The owner's side: told which entry was chosen.
  class Callback {
  public:
    virtual void editMenuAction(int action) = 0;
    virtual ~Callback() = default;
  };

  // Entry bits and the actions reported for them.
  static constexpr int kCopy = 1;
  static constexpr int kPaste = 2;
  static constexpr int kSelectAll = 4;
};

}  // namespace wvw
