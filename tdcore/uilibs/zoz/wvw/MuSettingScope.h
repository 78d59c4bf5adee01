// zoz::MuSettingScope: raises a binding's "setting" flag for the life of the
// object, so that the widget's reports caused by a silent setter are not
// notified; the flag goes back to what it was, also when the setter throws.
#pragma once

namespace zoz {

class MuSettingScope {
public:
  explicit MuSettingScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~MuSettingScope() { flag_ = saved_; }
  MuSettingScope(const MuSettingScope&) = delete;
  MuSettingScope& operator=(const MuSettingScope&) = delete;

private:
  bool& flag_;
  bool saved_;
};

}  // namespace zoz
