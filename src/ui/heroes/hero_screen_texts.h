// What the hero screen shows for a hero, as plain values: the token bar and the info box.
//
// Token bar, for n tokens owned and tier t = GetTierForTokens(n - UnlockCost), with S the
// cumulative thresholds: the bar runs from 0 to S(t) - S(t-1) and shows n - S(t-1), less the
// unlock cost once the hero is unlocked, as "{0}/{1}"; at the highest tier it is full and
// shows the count alone. The tier label is t + 1, or "-" while locked. A default hero that
// was given without its unlock cost in tokens shows 0, never a negative count.
#pragma once
#include <string>
#include <vector>

namespace ev {

class HeroManager;
class HeroInfo;

struct HeroTokenBarValues {
  bool locked = true;
  int tier = 0;
  double max = 1, value = 0;
  bool full = false;
  std::string text;
  std::string tierLabel;
  float Fill() const { return max > 0 ? static_cast<float>(value < 0 ? 0 : (value > max ? 1 : value / max)) : 1.0f; }
};

struct HeroInfoBoxTexts {
  std::string name;
  std::string tier;         // "Tier II", or "-" while locked
  std::string globalBonus;  // "Global Unlock Bonus:" and its lines
  std::string statBonus;    // "Stat Bonuses:" and its lines
  std::string excessBonus;  // "Excess Token Bonus:" and its lines
};

struct HeroScreenTexts {
  static HeroTokenBarValues TokenBar(const HeroManager& heroes, const HeroInfo& hero, int tokensOwned);
  // The chest reward line's bar: while the hero is locked it runs to the unlock cost.
  static HeroTokenBarValues RewardBar(const HeroManager& heroes, const HeroInfo& hero, int tokensOwned);
  // tier -1: the hero's current tier.
  static HeroInfoBoxTexts InfoBox(const HeroManager& heroes, const HeroInfo& hero, int tier = -1);
  // "{0}/{1}": tokens owned and the unlock cost.
  static std::string UnlockCostText(const HeroManager& heroes, const HeroInfo& hero);
};

}  // namespace ev
