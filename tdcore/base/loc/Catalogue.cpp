/*
 * Registers a catalogue with the translation store on its first use.
 */
#include "loc/Catalogue.h"

#include "loc/Localize.h"

namespace loc {

void Catalogue::use() {
  if (useCount_.fetch_add(1, std::memory_order_acq_rel) != 0)
    return;
  Localize::instance().addCatalogue(*this);
}

}  // namespace loc
