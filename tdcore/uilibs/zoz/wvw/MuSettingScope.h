// zoz::MuSettingScope: raises a binding's "setting" flag for the life of the
// object, so that the widget's reports caused by a silent setter are not
// notified; the flag comes down again also when the setter throws.
#pragma once

namespace zoz {

class MuSettingScope {
public:
  explicit MuSettingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~MuSettingScope() { flag_ = false; }
  MuSettingScope(const MuSettingScope&) = delete;
  MuSettingScope& operator=(const MuSettingScope&) = delete;

private:
  bool& flag_;
};

}  // namespace zoz
