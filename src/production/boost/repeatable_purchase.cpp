/*
 * Loads the store items and carries out what they give. RP_Buff hands its buff to the
 * TempBuffManager, while a bought or looted time skip ends up in SkipTime. That moves the timed
 * queues and the generator first, then shifts the stored dates, and calls the earnings check last
 * so that it finds the dates already moved.
 */
#include "production/boost/repeatable_purchase.h"

#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/wall_clock.h"
#include "production/boost/generator_manager.h"
#include "production/boost/temp_buff_data.h"
#include "production/boost/temp_buff_manager.h"
#include "production/time_keeper.h"
#include "production/ui_offline_gains.h"
#include "run/run_links.h"

namespace ev {

EV_REGISTER_ASSET(RP_Buff, "RP_Buff");
EV_REGISTER_ASSET(RP_TimeSkip, "RP_TimeSkip");

void RepeatablePurchase::Load(const json& f, AssetDatabase& db) {
  MultiResourceCost::Load(f, db);
  Name = JsonGet<std::string>(f, "Name", name);
  Description = JsonGet<std::string>(f, "Description", "");
  Icon = JsonGet<std::string>(f, "Icon", "");
}

void RP_Buff::Load(const json& f, AssetDatabase& db) {
  RepeatablePurchase::Load(f, db);
  BuffData = db.Ref<TempBuffData>(f, "BuffData", name);
}

void RP_Buff::Purchase() {
  if (TempBuffManager* tb = TempBuffManager::Ins()) tb->ActivateBuff(BuffData, -1, true, true);
}

void RP_TimeSkip::Load(const json& f, AssetDatabase& db) {
  RepeatablePurchase::Load(f, db);
  TimeReducedInSeconds = JsonGet<int32_t>(f, "TimeReducedInSeconds", 0);
  if (TimeReducedInSeconds <= 0) Log::Warning("Time skip " + name + " skips no time");
}

void RP_TimeSkip::Purchase() { SkipTime(TimeReducedInSeconds); }

// One skip covers the whole count. The product is taken as a double because 86400 s times 30000
// would already exceed a 32-bit integer.
void RP_TimeSkip::Grant(int count) { SkipTime(static_cast<double>(TimeReducedInSeconds) * count, false); }

void RP_TimeSkip::SkipTime(double s, bool showHud) {
  // Written as a negated test so that NaN is refused along with zero and negative times.
  if (!(s > 0)) return;
  if (TimeKeeper* keeper = TimeKeeper::Ins()) keeper->ReduceTime(static_cast<float>(s));
  if (GeneratorManager* g = GeneratorManager::Ins()) g->SkipTime(s);
  // The moment of leaving moves back by the skipped time (from now when none is stored), and
  // so does the moment earnings were last counted up to, so the skipped time is counted once.
  PreferenceStore& prefs = PreferenceStore::Current();
  for (const char* key : {UIOfflineGains::kLastTimePlayedKey, UIOfflineGains::kCountedUntilKey}) {
    // A stored date that does not parse is treated like a missing one.
    const std::optional<UtcTime> stored = prefs.HasKey(key) ? ParseUtc(prefs.GetString(key)) : std::nullopt;
    // A missing counted-until date stays missing; only the last-played date is created, so a 3600
    // s skip writes it as one hour ago. The std::string makes this compare the text and not the
    // pointers.
    if (!stored && key == std::string(UIOfflineGains::kCountedUntilKey)) continue;
    prefs.SetString(key, FormatUtc(AddSeconds(stored ? *stored : WallClock::Current().UtcNow(), -s)));
  }
  if (UIOfflineGains* gains = UIOfflineGains::Ins()) gains->CheckTimer(true);
  if (showHud) RunLinks::ShowPanel("[Panel] Game HUD");
}

}  // namespace ev
