// wvw::WEditUnsignedNumberFilter: an edit filter that lets through only an
// empty text or a decimal number from 0 to 2147483647.
#pragma once

#include "wvw/WEdit.h"

namespace wvw {

class WEditUnsignedNumberFilter : public WEdit::Filter {
public:
  // The one shared instance, made on first use.
  static WEditUnsignedNumberFilter* instance();

  bool accept(WEdit* edit, const char* candidate, unsigned codePoint) override;
};

}  // namespace wvw
