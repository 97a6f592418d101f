// Store items bought again and again for in-game resources: a buff (RP_Buff) or a time skip
// (RP_TimeSkip). The price is the MultiResourceCost part; the store button takes it and then
// calls Purchase. A time skip can also come out of a chest (it is a loot grant).
#pragma once
#include <string>

#include "economy/loot.h"
#include "economy/multi_resource_cost.h"

namespace ev {

class TempBuffData;

class RepeatablePurchase : public MultiResourceCost {
 public:
  std::string Name;
  std::string Description;
  std::string Icon;
  virtual void Purchase() = 0;
  virtual bool CanPurchase() const { return true; }
  void Load(const json& fields, AssetDatabase& db) override;
};

class RP_Buff : public RepeatablePurchase {
 public:
  TempBuffData* BuffData = nullptr;
  void Purchase() override;
  void Load(const json& fields, AssetDatabase& db) override;
};

class RP_TimeSkip : public RepeatablePurchase, public ILootGrant {
 public:
  int32_t TimeReducedInSeconds = 0;
  // Every timed queue and the generator skip ahead, the last moment played moves back by
  // the same time and the offline earnings open for it, without their cap.
  void Purchase() override;
  void Load(const json& fields, AssetDatabase& db) override;

  std::string GrantName() const override { return Name; }
  std::string GrantIcon() const override { return Icon; }
  void Grant(int count) override;

  // showHud: back to the game screen, as the store item does (a chest's skip stays in the chest screen).
  static void SkipTime(double seconds, bool showHud = true);
};

}  // namespace ev
