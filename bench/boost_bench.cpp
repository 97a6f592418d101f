// Stat reads through the temporary-buff layer: the player total (research plus buffs) and a
// hero's read (own records, research, buffs), with no buff active and with 20, over a
// player-sized research set. The buff layer may not make a read more than twice as slow.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "production/boost/temp_buff_data.h"
#include "production/boost/temp_buff_manager.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"

namespace ev {
namespace {

// 40 stat types with 3 starter records each (what research adds after some hours of play),
// and 20 buffs on 20 different stat types.
struct BuffWorld {
  MemoryPreferenceStore prefs;
  // The hero and the type list hold pointers to assets obtained from this database, so it must
  // outlive every use of them.
  AssetDatabase db;
  std::unique_ptr<Scene> scene;
  SkillManager* research = nullptr;
  TempBuffManager* buffs = nullptr;
  std::vector<StatType*> types;
  BaseStats hero;

  // Builds all content as one JSON array in memory, then the scene, then the buffs. activeBuffs
  // may be at most 20, since only TB_0 to TB_19 are defined.
  explicit BuffWorld(int activeBuffs) {
    Log::SetConsoleLevel(3);
    PreferenceStore::SetCurrent(&prefs);
    SaveManager::ResetState();
    StatisticManager::Unload();
    std::string text = "[";
    for (int i = 0; i < 40; ++i) text += std::string(i ? "," : "") + R"({"kind": "StatType", "name": "ST_)" + std::to_string(i) + "\"}";
    std::string starters;
    // Gives 120 records, with the values 1, 2 and 3 for each stat type.
    for (int i = 0; i < 40; ++i)
      for (int k = 0; k < 3; ++k)
        starters += std::string(starters.empty() ? "" : ",") + R"({"Type": "ST_)" + std::to_string(i) + R"(", "Value": )" +
                    std::to_string(1 + k) + "}";
    text += R"(,{"kind": "SkillManagerSettings", "name": "SkillManager", "StarterStats": [)" + starters + "]}";
    // Buff b goes to type ST_(2b), so the 20 buffs cover the even-numbered types up to ST_38. Odd
    // b gives a percentage and even b a fixed bonus: TB_3 is a percentage on ST_6.
    for (int b = 0; b < 20; ++b)
      text += R"(,{"kind": "TempBuffData", "name": "TB_)" + std::to_string(b) + R"(", "ID": "b)" + std::to_string(b) +
              R"(", "DurationInSeconds": 3600, "BonusStat": {"Type": "ST_)" + std::to_string(b * 2) +
              R"(", "ValueType": ")" + (b % 2 ? "PERCENTAGE" : "FIXED") + R"(", "Value": 0.5}})";
    db.AddJsonText(text + "]");
    db.Resolve();
    AssetDatabase::SetCurrent(&db);
    types = db.All<StatType>();
    scene = std::make_unique<Scene>("Bench");
    research = scene->CreateNode("SkillManager")
                   ->AddComponent<SkillManager>(db.Get<SkillManagerSettings>("SkillManager"), db.All<SkillObject>());
    buffs = scene->CreateNode("TempBuffManager")->AddComponent<TempBuffManager>();
    scene->Tick(1.0 / 60);
    for (int b = 0; b < activeBuffs; ++b) buffs->ActivateBuff(db.Get<TempBuffData>("TB_" + std::to_string(b)));
    // The hero's 12 records sit on every third entry of types, from index 0 to 33, with values 10
    // to 21. BM_HeroStatRead steps through the same indices.
    for (int i = 0; i < 12; ++i) hero.AddStat(types[i * 3], Stat::ValueTypes::FIXED, 10.0f + i, "own", 1);
  }
  // The scene goes first, while the database and preference store are still current, so components
  // being destroyed can still reach them. The pointers are then cleared because both objects die
  // with this one.
  ~BuffWorld() {
    scene.reset();
    AssetDatabase::SetCurrent(nullptr);
    PreferenceStore::SetCurrent(nullptr);
  }
};

void BM_PlayerStatRead(benchmark::State& state) {
  BuffWorld w(static_cast<int>(state.range(0)));
  size_t i = 0;
  // Cycling over all 40 types means that with 20 buffs active half of the reads are of a buffed
  // stat, so the result is an average of both cases.
  for (auto _ : state) benchmark::DoNotOptimize(w.research->GetStat(w.types[i++ % w.types.size()]));
  state.counters["reads/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The run with 0 buffs is the baseline to compare the run with 20 against.
BENCHMARK(BM_PlayerStatRead)->Arg(0)->Arg(20);

void BM_HeroStatRead(benchmark::State& state) {
  BuffWorld w(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    // Visits only types the hero has a record for: i = 13 gives (13 % 12) * 3 = index 3.
    const StatType* t = w.types[(i++ % 12) * 3];
    benchmark::DoNotOptimize(
        w.hero.GetStat(t, {nullptr, &w.research->GetStats(), nullptr, SkillManager::TemporaryBuffStats()}));
  }
  state.counters["reads/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeroStatRead)->Arg(0)->Arg(20);

}  // namespace
}  // namespace ev
