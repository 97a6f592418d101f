/*
 * Reads growth rules and reward records from JSON and does the arithmetic on them. A non-object
 * gives a default record, and an unknown rule kind falls back to the base price with a warning.
 * Grow folds a rule list into one price; RollAmount draws from a reward's range without applying
 * its drop chance or multiplier.
 */
#include "economy/resource_scale.h"

#include <cmath>

#include "core/helper.h"
#include "engine/log.h"
#include "engine/random.h"

namespace ev {

ResourceScale ResourceScale::FromJson(const json& j, const std::string& owner) {
  ResourceScale r;
  if (!j.is_object()) return r;
  // The index is cast to ScaleTypes, so the order must match the enum.
  static const char* names[] = {"LINEAR", "MULTIPLICATIVE", "EXPONENTIONAL", "STATIC", "MANUAL"};
  if (auto it = j.find("ScaleType"); it != j.end() && !it->is_null()) {
    int v = -1;
    if (it->is_string()) {
      for (int i = 0; i < 5; ++i)
        if (*it == names[i]) v = i;
    } else if (it->is_number_integer()) {
      v = it->get<int>();
    }
    if (v < 0 || v > 4) {
      Log::Warning("Unknown price rule in " + owner + "; the price stays at its base");
      v = static_cast<int>(ScaleTypes::STATIC);
    }
    r.ScaleType = static_cast<ScaleTypes>(v);
  }
  r.StartLevel = JsonGet<int>(j, "StartLevel", 1);
  r.ScaleFactor = JsonGet<float>(j, "ScaleFactor", 1.0f);
  return r;
}

// LINEAR adds to the running amount; MULTIPLICATIVE, EXPONENTIONAL and MANUAL replace it. With b =
// 10 at level 5, LINEAR from 1 then MULTIPLICATIVE from 4 with factor 2 gives 10 * min(5, 4) = 40,
// then 10 * 2^4 = 160.
double ResourceScale::Grow(double b, int level, const std::vector<ResourceScale>& rules) {
  double amount = 0;
  double remaining = level;
  for (size_t i = 0; i < rules.size(); ++i) {
    const ResourceScale& r = rules[i];
    // Ends the walk instead of skipping, so a rule listed after one with a higher StartLevel may
    // never be reached.
    if (level < r.StartLevel) break;
    switch (r.ScaleType) {
      case ScaleTypes::LINEAR:
        if (i + 1 == rules.size()) amount += b * remaining;
        else amount += b * std::min(remaining, static_cast<double>(rules[i + 1].StartLevel));
        break;
      case ScaleTypes::MULTIPLICATIVE:
        if (level < 2) {
          amount = b;
        } else {
          amount = b;
          for (int n = 1; n < level; ++n) amount *= r.ScaleFactor;
        }
        break;
      case ScaleTypes::EXPONENTIONAL:
        amount = Helper::RoundHalfAwayFromZero(b * std::exp(static_cast<double>(r.ScaleFactor)));
        break;
      case ScaleTypes::STATIC: break;
      case ScaleTypes::MANUAL: amount = r.ScaleFactor; break;
    }
    remaining -= r.StartLevel;
  }
  // Covers an empty list, a level below the first rule and STATIC alone.
  if (amount == 0) amount = b;
  return amount;
}

double ScaledResourceData::RollAmount() const {
  const int x = AmountRange.first, y = AmountRange.second;
  if (y < x) return x;  // broken range: its lower end
  return Random::Range(x, y + 1);
}

ScaledResourceData ScaledResourceData::FromJson(const json& j, AssetDatabase& db, const std::string& owner) {
  ScaledResourceData r;
  if (!j.is_object()) return r;
  static_cast<ResourceData&>(r) = ResourceData::FromJson(j, db, owner);
  if (auto it = j.find("AmountRange"); it != j.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() &&
                                       (*it)[1].is_number())
    r.AmountRange = {(*it)[0].get<int>(), (*it)[1].get<int>()};
  r.Multiplier = JsonGet<float>(j, "Multiplier", 0.0f);
  r.DropChance = JsonGet<int>(j, "DropChance", 100);
  return r;
}

}  // namespace ev
