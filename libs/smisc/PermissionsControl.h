// The `Permissions` parameter: the principal list the tool edits, and a
// change callback bound to it.
#pragma once

#include "plat/ConfigParameter.h"
#include "plat/String.h"
#include "smisc/SmiscCatalogue.h"

namespace smisc {

// "Permissions": string, default empty, in the global configuration.
plat::StringParameter& permissionsParam();

// Follows changes of the Permissions parameter for its own lifetime.
class PermissionsControl : public plat::ParameterChangedCallback {
public:
  class Listener {
  public:
    virtual ~Listener() = default;
    virtual void permissionsChanged() {}
  };

  PermissionsControl();
  ~PermissionsControl() override;
  PermissionsControl(const PermissionsControl&) = delete;
  PermissionsControl& operator=(const PermissionsControl&) = delete;

  void paramChanged(plat::ConfigParameter* param, int priority) override;
  // The current value; an empty text, never null, for the default.
  plat::String getValue() const;

  Listener* listener = nullptr;
};

}  // namespace smisc
