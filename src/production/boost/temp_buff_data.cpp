/*
 * Reads a buff's settings and, when the buff comes as loot, activates it through the
 * TempBuffManager.
 */
#include "production/boost/temp_buff_data.h"

#include "engine/log.h"
#include "production/boost/temp_buff_manager.h"

namespace ev {

EV_REGISTER_ASSET(TempBuffData, "TempBuffData");

void TempBuffData::Load(const json& f, AssetDatabase& db) {
  // ID must be read first because it is the fallback for Name.
  ID = JsonGet<std::string>(f, "ID", name);
  Name = JsonGet<std::string>(f, "Name", ID);
  Icon = JsonGet<std::string>(f, "Icon", "");
  Stackable = JsonGet<bool>(f, "Stackable", true);
  DisplayOnHUD = JsonGet<bool>(f, "DisplayOnHUD", true);
  DurationInSeconds = JsonGet<int>(f, "DurationInSeconds", 0);
  // Cleared so that loading again without a BonusStat leaves no old bonus; the null type then
  // makes IsValid false.
  BonusStat = Stat{};
  if (auto it = f.find("BonusStat"); it != f.end()) BonusStat = Stat::FromJson(*it, &db, name);
  if (!BonusStat.Type) Log::Warning("Buff " + name + " has no known bonus stat; it is never activated");
  if (DurationInSeconds <= 0) Log::Warning("Buff " + name + " lasts " + std::to_string(DurationInSeconds) + " s");
}

void TempBuffData::Grant(int count) {
  TempBuffManager* tb = TempBuffManager::Ins();
  if (!tb) return Log::Warning("Buff " + ID + " granted without a buff manager; nothing happens");
  // With a count of 3 and a duration of 60 s, a buff not yet active starts at 60 s and is extended
  // twice, to 180 s. A count of zero or less does nothing.
  for (int i = 0; i < count; ++i) tb->ActivateBuff(this, -1, true, true);
}

}  // namespace ev
