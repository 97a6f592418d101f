/*
 * Supplies the change counts that decide whether a cached stat value still stands, and manages the
 * cache's slots. A listener on each type raises its count; Set stores the count beside the value,
 * so a later change makes Find miss until Set runs again. Inline slots fill first, and the
 * overflow lists hold entries only while those are full.
 */
#include "combat/stat_cache.h"

#include <memory>
#include <unordered_map>

#include "economy/stat_type.h"
#include "engine/event.h"

namespace ev {

namespace {
struct Watch {
  uint32_t version = 0;
  std::weak_ptr<const void> life;  // the watched event's; expired when that type is gone
  Subscription listener;
};
}  // namespace

const uint32_t* StatVersions::Of(StatType* type) {
  static std::unordered_map<const StatType*, std::unique_ptr<Watch>> watches;
  // Held by unique_ptr so the Watch stays put when the map rehashes; the returned pointer and the
  // listener both keep its address.
  std::unique_ptr<Watch>& w = watches[type];
  if (!w) w = std::make_unique<Watch>();
  if (w->life.expired()) {  // first use, or a new type where a gone one lived
    // Raised before listening anew, so values cached for a gone type at this address stop
    // matching.
    ++w->version;
    w->life = type->OnStatUpdated.Life();
    uint32_t* count = &w->version;
    w->listener = Subscription(type->OnStatUpdated, [count](StatType*) { ++*count; });
  }
  return &w->version;
}

void StatCache::Set(const StatType* type, float value, const uint32_t* version) {
  // version must not be null, as it is read here.
  const Value v{value, *version, version};
  for (uint32_t i = 0; i < count; ++i)
    if (types[i] == type) {
      inlineValues[i] = v;
      return;
    }
  for (size_t i = 0; i < moreTypes.size(); ++i)
    if (moreTypes[i] == type) {
      moreValues[i] = v;
      return;
    }
  if (count < kInline) {
    types[count] = type;
    inlineValues[count] = v;
    ++count;
    return;
  }
  moreTypes.push_back(type);
  moreValues.push_back(v);
}

void StatCache::Erase(const StatType* type) {
  for (uint32_t i = 0; i < count; ++i)
    if (types[i] == type) {
      // The last inline entry fills the hole, so order is not kept. With 16 inline and 2 overflow
      // entries, erasing slot 3 moves slot 15 there, and the last overflow entry takes slot 15.
      --count;
      types[i] = types[count];
      inlineValues[i] = inlineValues[count];
      if (!moreTypes.empty()) {  // one from the overflow takes the freed place
        types[count] = moreTypes.back();
        inlineValues[count] = moreValues.back();
        moreTypes.pop_back();
        moreValues.pop_back();
        ++count;
      }
      return;
    }
  for (size_t i = 0; i < moreTypes.size(); ++i)
    if (moreTypes[i] == type) {
      moreTypes[i] = moreTypes.back();
      moreValues[i] = moreValues.back();
      moreTypes.pop_back();
      moreValues.pop_back();
      return;
    }
}

}  // namespace ev
