// wvw::WLabelWithMnemonic: a label whose caption marks its keyboard shortcut
// letter with '&' ("&&" shows one '&'). The markers are removed from the
// shown text, the letter's code point is kept for the owner to match key
// presses against, and the letter is underlined on the first line.
#pragma once

#include "wvw/WLabel.h"

namespace wvw {

class WLabelWithMnemonic : public WLabel {
public:
  static constexpr rfb::u32 kNoMnemonic = 0xffffffff;

  WLabelWithMnemonic(const char* caption, rfb::u32 hAlign);
  ~WLabelWithMnemonic() override;

  // Shows the caption without its markers and takes its mnemonic.
  void setCaption(const char* caption);

  // The code point of the mnemonic letter; 0 without one.
  rfb::u32 mnemonicKey() const { return mnemonicKey_; }
  // Its byte offset in the shown text; kNoMnemonic without one.
  rfb::u32 mnemonicPos() const { return mnemonicPos_; }
  bool showMnemonic() const { return showMnemonic_; }
  void setShowMnemonic(bool show);

  void paint(rfb::WritablePixelBuffer& pb) override;

private:
  rfb::u32 mnemonicKey_ = 0;
  rfb::u32 mnemonicPos_ = kNoMnemonic;
  bool showMnemonic_ = true;
};

}  // namespace wvw
