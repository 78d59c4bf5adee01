/*
 * Gives the observer its default behaviour: onEvent maps a notification code to one of four
 * virtual handlers, each empty here. A subclass therefore overrides only the events it needs, and
 * every other event is dropped.
 */
#include "zoz/MuObserver.h"

#include "zoz/MuDialog.h"
#include "zoz/MuElement.h"

namespace zoz {

MuObserver::~MuObserver() = default;

void MuObserver::onEvent(MuElement* source, int code) {
  switch (code) {
    case kNotifyClicked:
      onClick(source);
      break;
    case kNotifyChanged:
      onChange(source);
      break;
    case kNotifyDialogClosed:
      onDialogClosed(dynamic_cast<MuDialog*>(MuElement::getRoot(source)));
      break;
    case kNotifyDialogLaidOut:
      onDialogLayout(dynamic_cast<MuDialog*>(MuElement::getRoot(source)));
      break;
    default:
      break;
  }
}

void MuObserver::onClick(MuElement*) {}
void MuObserver::onChange(MuElement*) {}
void MuObserver::onDialogClosed(MuDialog*) {}
void MuObserver::onDialogLayout(MuDialog*) {}

}  // namespace zoz
