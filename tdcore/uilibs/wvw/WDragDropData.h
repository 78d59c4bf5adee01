// wvw::WDragDropData: the payload of a drag inside the widget set: a type
// name, compared as a plain string, and a byte buffer that is zeroed before
// release when its wipe flag is set.
#pragma once

#include "plat/String.h"
#include "tdutil/DragDropData.h"

namespace wvw {

class WDragDropData : public tdutil::DragDropData {
public:
  explicit WDragDropData(const char* typeName);
  ~WDragDropData() override;

  bool copyTo(tdutil::DragBytes& out) override;
  void setData(int size, const void* bytes) override;
  bool hasData() override;

  const char* getTypeName() const { return typeName_.get(); }
  int size() const { return bytes_.length(); }
  const unsigned char* bytes() const { return bytes_.data(); }
  bool getWipe() const { return bytes_.secure(); }
  void setWipe(bool wipe) { bytes_.setSecure(wipe); }

  // Puts n bytes into buf: its storage is kept when n is at most its size
  // and at least half of it, or when its size is below 128 (with the wipe
  // flag, the tail left over is zeroed); otherwise new storage of exactly n
  // bytes replaces it.
  static void store(tdutil::DragBytes& buf, const void* bytes, int n);

private:
  plat::String typeName_;
  tdutil::DragBytes bytes_;
};

}  // namespace wvw
