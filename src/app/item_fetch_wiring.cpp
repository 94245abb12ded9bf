#include "app/item_fetch_wiring.h"

namespace qm {

ItemFetch makeItemFetch(ProcessState&, ProgressRows&) {
  return [](const std::string&, int) { return ProductRecord{}; };
}

}  // namespace qm
