/*
 * Turns authored JSON into event assets and does the arithmetic that grows their numbers with
 * wins. Load fills one asset and passes each object in its rank list to ReadRank, which is static
 * so that first-prize tables kept outside an event can be parsed the same way. Scale holds no
 * state: callers hand it a base value, a factor, a mode and a win count.
 */
#include "liveops/event_data.h"

#include "core/helper.h"
#include "research/skill_object.h"

namespace ev {

EV_REGISTER_ASSET(EventData, "EventData");

namespace {
// Only the exact text "FLAT" selects FLAT; a misspelt or lower-case value becomes PERC without a
// warning.
EventData::ScaleTypes ReadScale(const json& f, const char* field) {
  return JsonGet<std::string>(f, field, "PERC") == "FLAT" ? EventData::ScaleTypes::FLAT : EventData::ScaleTypes::PERC;
}
}  // namespace

EventData::RankData EventData::ReadRank(const json& j, AssetDatabase& db, const std::string& owner) {
  RankData r;
  r.PointRequirement = JsonGet<int32_t>(j, "PointRequirement", 0);
  r.GemReward = JsonGet<int32_t>(j, "GemReward", 0);
  r.TokenReward = JsonGet<int32_t>(j, "TokenReward", 0);
  r.Rewards = ResourceData::ListFromJson(j, "Rewards", db, owner);
  // Without a Suit object the rank keeps an empty skill list and SuitIndex -1, so claiming it
  // researches nothing.
  if (auto s = j.find("Suit"); s != j.end() && s->is_object()) {
    r.Suit.SuitIcon = JsonGet<std::string>(*s, "SuitIcon", "");
    r.Suit.SuitIndex = JsonGet<int32_t>(*s, "SuitIndex", -1);
    r.Suit.Skills = db.RefList<SkillObject>(*s, "Skills", owner);
    if (auto info = s->find("Info"); info != s->end() && info->is_array())
      for (const json& line : *info)
        if (line.is_object())
          r.Suit.Info.push_back({JsonGet<std::string>(line, "Icon", ""), JsonGet<std::string>(line, "Text", "")});
  }
  return r;
}

void EventData::Load(const json& f, AssetDatabase& db) {
  id = JsonGet<std::string>(f, "id", name);
  Name = JsonGet<std::string>(f, "Name", name);
  DurationInSeconds = JsonGet<int32_t>(f, "DurationInSeconds", 259200);
  if (DurationInSeconds <= 0) {
    Log::Warning("Event " + id + " ends before it starts (DurationInSeconds " + std::to_string(DurationInSeconds) +
                 "); using 259200");
    DurationInSeconds = 259200;
  }
  MaxWins = JsonGet<int32_t>(f, "MaxWins", -1);
  FirstPrizePoolID = JsonGet<std::string>(f, "FirstPrizePoolID", "");
  PointsPerResource = JsonGet<int32_t>(f, "PointsPerResource", 1);
  ResourceName = JsonGet<std::string>(f, "ResourceName", "");
  ResourceIcon = JsonGet<std::string>(f, "ResourceIcon", "");
  ScaleTypeGems = ReadScale(f, "ScaleTypeGems");
  ScaleTypeTokens = ReadScale(f, "ScaleTypeTokens");
  ScaleTypeRewards = ReadScale(f, "ScaleTypeRewards");
  ScaleTypeScore = ReadScale(f, "ScaleTypeScore");
  ScaleFactorGems = JsonGet<float>(f, "ScaleFactorGems", 0);
  ScaleFactorTokens = JsonGet<float>(f, "ScaleFactorTokens", 0);
  ScaleFactorRewards = JsonGet<float>(f, "ScaleFactorRewards", 0);
  ScaleFactorScore = JsonGet<float>(f, "ScaleFactorScore", 1);
  // Clearing first keeps a repeated Load from appending. File order is kept and matters: ranks are
  // searched from the front and the first threshold reached wins, so the highest must come first.
  Ranks.clear();
  if (auto it = f.find("Ranks"); it != f.end() && it->is_array())
    for (const json& r : *it)
      if (r.is_object()) Ranks.push_back(ReadRank(r, db, name));
}

// With v 100 and 3 wins, PERC at f 1.5 gives 100 * (1 + 3 * 0.5) = 250, and FLAT at f 5 gives 115.
int32_t EventData::Scale(int32_t v, float f, ScaleTypes type, int32_t w) {
  const float value = static_cast<float>(v);
  const float wins = static_cast<float>(w);
  const float scaled = type == ScaleTypes::PERC ? value * (1.0f + wins * (f - 1.0f)) : value + f * wins;
  return static_cast<int32_t>(Helper::RoundHalfEven(scaled));
}

}  // namespace ev
