// Shared pieces of the widget-binding tests: a widget element bound to a
// label or a check box as every binding is (the widget a member, a
// MuCommonWvw on it).
#pragma once

#include <memory>

#include "wvw/WLabel.h"
#include "zoz/MuContainer.h"
#include "zoz/wvw/MuCommonWvw.h"

namespace zoztest {

template <typename W>
class BoundElement : public zoz::MuElement {
public:
  template <typename... Args>
  BoundElement(zoz::MuElement* parent, const char* name, Args&&... args)
      : MuElement(parent, name, nullptr), widget(std::forward<Args>(args)...) {
    setCommon(std::make_unique<zoz::MuCommonWvw>(this, &widget));
  }
  template <typename... Args>
  static BoundElement* add(zoz::MuContainer* parent, const char* name, Args&&... args) {
    return zoz::MuContainer::adopt(
        parent,
        std::make_unique<BoundElement>(parent, name, std::forward<Args>(args)...).release());
  }

  W widget;
};

using LabelElement = BoundElement<wvw::WLabel>;

}  // namespace zoztest
