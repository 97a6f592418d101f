// One authored mining event: its length, point thresholds per place with their gems,
// tokens and suit upgrades, and how thresholds and rewards grow with the wins in it.
#pragma once
#include <string>
#include <vector>

#include "economy/resource_data.h"
#include "engine/asset_database.h"

namespace ev {

class SkillObject;

class EventData : public Asset {
 public:
  enum class ScaleTypes : int32_t { PERC = 0, FLAT = 1 };

  struct SuitInfoLine {
    std::string Icon;
    std::string Text;
  };
  struct SuitData {
    std::string SuitIcon;
    int32_t SuitIndex = -1;
    std::vector<SkillObject*> Skills;
    std::vector<SuitInfoLine> Info;
  };
  struct RankData {
    int32_t PointRequirement = 0;
    int32_t GemReward = 0;
    int32_t TokenReward = 0;
    std::vector<ResourceData> Rewards;  // authored, not paid out
    SuitData Suit;
  };

  std::string id;
  std::string Name;
  int32_t DurationInSeconds = 259200;
  int32_t MaxWins = -1;
  std::string FirstPrizePoolID;
  int32_t PointsPerResource = 1;
  std::string ResourceName, ResourceIcon;
  ScaleTypes ScaleTypeGems = ScaleTypes::PERC, ScaleTypeTokens = ScaleTypes::PERC, ScaleTypeRewards = ScaleTypes::PERC,
             ScaleTypeScore = ScaleTypes::PERC;
  float ScaleFactorGems = 0, ScaleFactorTokens = 0, ScaleFactorRewards = 0, ScaleFactorScore = 1;
  std::vector<RankData> Ranks;

  void Load(const json& fields, AssetDatabase& db) override;
  static RankData ReadRank(const json& j, AssetDatabase& db, const std::string& owner);
  // v scaled by w wins: PERC v * (1 + w * (f - 1)), FLAT v + f * w; single precision, halves to even.
  static int32_t Scale(int32_t v, float f, ScaleTypes type, int32_t w);
};

}  // namespace ev
