// A small random bonus on every change of the wave counter (wins, drops after a loss,
// resets, prestige): one reward picked by weight, each of its entries paid with its drop
// chance and scaled by the current wave, straight into the ledger.
//
// Prefab component "WaveRewardManager", field WaveRewards [{Weight, Rewards: [scaled
// resource records]}].
#pragma once
#include <cstdint>
#include <vector>

#include "core/helper.h"
#include "economy/resource_scale.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

struct WaveReward : IWeightedItem {
  int32_t Weight = 1;
  std::vector<ScaledResourceData> Rewards;
  int GetWeight() const override { return Weight; }
};

class WaveRewardManager : public Singleton<WaveRewardManager> {
 public:
  std::vector<WaveReward> WaveRewards;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;

  // Returns what was paid (empty when nothing was picked or every entry missed).
  std::vector<ResourceData> AwardReward();
  const std::vector<ResourceData>& LastPaid() const { return lastPaid; }

 private:
  std::vector<ResourceData> lastPaid;
  Subscription token;
  bool subscribed = false;
};

}  // namespace ev
