#include "engine/presentation/deferred_looks.h"

#include "engine/presentation/live_list.h"

namespace ev {

void DeferredLooks::PlaceAll() {
  // Index loop: placing only moves sprites, but a listed component must not be skipped if one
  // is listed meanwhile.
  const auto& all = LiveList<DeferredLooks>::All();
  for (size_t i = 0; i < all.size(); ++i) all[i]->PlaceLooks();
}

void DeferredLooks::List(DeferredLooks* d) { LiveList<DeferredLooks>::Add(d); }
void DeferredLooks::Unlist(DeferredLooks* d) { LiveList<DeferredLooks>::Remove(d); }

}  // namespace ev
