// How amounts grow as the game advances: ResourceScale is one growth rule of a price
// (research costs), ScaledResourceData a reward with a random range, a drop chance and
// a growth per wave (kill drops, wave rewards).
#pragma once
#include <utility>
#include <vector>

#include "economy/resource_data.h"

namespace ev {

struct ResourceScale {
  enum class ScaleTypes : int32_t { LINEAR = 0, MULTIPLICATIVE = 1, EXPONENTIONAL = 2, STATIC = 3, MANUAL = 4 };

  ScaleTypes ScaleType = ScaleTypes::LINEAR;
  int StartLevel = 1;
  float ScaleFactor = 1;

  // Authored form {"ScaleType": "LINEAR" | 0..4, "StartLevel": n, "ScaleFactor": f}.
  // An unknown rule kind warns and reads as STATIC (the price stays at its base).
  static ResourceScale FromJson(const json& j, const std::string& owner);

  // Price of one base cost b at level L, the rules walked in list order. A rule whose
  // StartLevel is above L ends the walk; an amount that comes out as exactly 0 is b.
  static double Grow(double base, int level, const std::vector<ResourceScale>& rules);
};

struct ScaledResourceData : ResourceData {
  std::pair<int, int> AmountRange{0, 0};  // X..Y inclusive
  float Multiplier = 0;                   // growth per unit of the modifier (the wave)
  int DropChance = 100;                   // percent

  // A fresh uniform whole number from X to Y inclusive (the record's Amount as read).
  double RollAmount() const;

  // {"Type": "RT_...", "AmountRange": [x, y], "Multiplier": f, "DropChance": n}
  static ScaledResourceData FromJson(const json& j, AssetDatabase& db, const std::string& owner);
};

}  // namespace ev
