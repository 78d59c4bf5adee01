#include "loc/Catalogue.h"

#include "loc/Localize.h"

namespace loc {

void Catalogue::use() {
  if (useCount_.fetch_add(1, std::memory_order_acq_rel) != 0)
    return;
  Localize& store = Localize::instance();
  for (std::size_t i = 0; i < count_; i++)
    store.add(rows_[i].locale, rows_[i].key, rows_[i].text);
}

}  // namespace loc
