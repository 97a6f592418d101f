/*
 * Loads a weighted reward table from prefab fields and, while the component is enabled, draws one
 * reward from it at each OnWaveChanged event. ResourceManager scales the drawn reward by the wave,
 * and the result stays in lastPaid until the next draw. Malformed table data is skipped or warned
 * about, so loading carries on.
 */
#include "run/wave_reward_manager.h"

#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "run/wave_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(WaveRewardManager, "WaveRewardManager");

void WaveRewardManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  WaveRewards.clear();
  auto it = f.find("WaveRewards");
  if (it == f.end() || !it->is_array()) {
    Log::Warning("WaveRewardManager has no wave rewards; a new wave pays nothing");
    return;
  }
  for (const auto& r : *it) {
    if (!r.is_object()) continue;
    WaveReward reward;
    reward.Weight = JsonGet<int32_t>(r, "Weight", 1);
    // An explicit empty list is the "no bonus this time" draw; a missing list, or one whose
    // every entry names nothing payable, is a content fault that would pay nothing unnoticed.
    auto list = r.find("Rewards");
    if (list == r.end() || !list->is_array()) {
      Log::Warning("A wave reward of WaveRewardManager has no Rewards list; it pays nothing");
    } else {
      for (const auto& e : *list) {
        ScaledResourceData d = ScaledResourceData::FromJson(e, db, "WaveRewardManager");
        // Entries without a resolved Type are dropped one by one; the warning below comes only
        // when a non-empty list loses all of them.
        if (d.Type) reward.Rewards.push_back(d);
      }
      if (reward.Rewards.empty() && !list->empty())
        Log::Warning("No entry of a wave reward of WaveRewardManager names a resource; it pays nothing");
    }
    // -1 is kept as it is, while 0 and anything lower than -1, say -5, is stored as 0; the reward
    // stays in the table either way.
    if (reward.Weight < -1 || reward.Weight == 0) {
      Log::Warning("A wave reward of WaveRewardManager has weight " + std::to_string(reward.Weight) + "; it is never drawn");
      reward.Weight = 0;
    }
    WaveRewards.push_back(std::move(reward));
  }
  if (WaveRewards.empty()) Log::Warning("WaveRewardManager has no wave rewards; a new wave pays nothing");
}

void WaveRewardManager::Awake() { SetIns(this); }
void WaveRewardManager::OnDestroy() {
  // Another instance may have registered since, and its registration must survive.
  if (Ins() == this) SetIns(nullptr);
}

void WaveRewardManager::OnEnable() {
  if (subscribed) return;
  // The callback captures this, so OnDisable has to reset the token.
  token = Subscription(WaveManager::OnWaveChanged(), [this] { AwardReward(); });
  subscribed = true;
}

void WaveRewardManager::OnDisable() {
  if (!subscribed) return;
  token.Reset();
  subscribed = false;
}

std::vector<ResourceData> WaveRewardManager::AwardReward() {
  // Cleared first, so an early return reports an empty payout, not the previous one.
  lastPaid.clear();
  std::vector<const WaveReward*> items;
  for (const WaveReward& r : WaveRewards) items.push_back(&r);
  const WaveReward* pick = Helper::GetWeightedItem(items);
  ResourceManager* rm = ResourceManager::Ins();
  if (!pick || !rm) return lastPaid;
  WaveManager* wm = WaveManager::Ins();
  // Without a WaveManager the reward is scaled as for wave 1.
  const float wave = static_cast<float>(wm ? wm->GetWaveCurrent() : 1);
  lastPaid = rm->ScaleResources(pick->Rewards, wave, true, false);
  return lastPaid;
}

}  // namespace ev
