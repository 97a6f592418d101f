// The stat combination over a player-sized stat set, and one ledger addition.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "economy/stat.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/scene.h"

namespace ev {
namespace {

// About what a player carries after some hours: 40 stat types, 3 records each in the
// research list, a hero with its own 12 records and a small buff list.
struct StatSet {
  // The stats below point to types obtained from this database. Being declared first, it is
  // destroyed last.
  AssetDatabase db;
  std::vector<StatType*> types;
  BaseStats hero;
  StatList research, buffs, extra;

  StatSet() {
    std::string text = "[";
    for (int i = 0; i < 40; ++i) text += std::string(i ? "," : "") + R"({"kind": "StatType", "name": "ST_)" + std::to_string(i) + "\"}";
    db.AddJsonText(text + "]");
    db.Resolve();
    types = db.All<StatType>();
    for (int i = 0; i < 12; ++i) hero.AddStat(types[i], Stat::ValueTypes::FIXED, 10.0f + i, "own", 1);
    // Each type's three records lie next to each other, 120 in all. Their values are 0.05, 0.10
    // and 0.15, and k % 2 gives them the value types 0, 1 and 0, so a read has to combine two
    // kinds.
    for (size_t t = 0; t < types.size(); ++t)
      for (int k = 0; k < 3; ++k)
        research.push_back(Stat(types[t], 0.05f * (k + 1), 0, static_cast<Stat::ValueTypes>(k % 2), "NODE_" + std::to_string(k)));
    // The buffs land on indices 0, 3, 6 and 9, all within the hero's 12 types, so a third of the
    // hero reads include a multiplier.
    for (int i = 0; i < 4; ++i) buffs.push_back(Stat(types[i * 3], 2.0f, 0, Stat::ValueTypes::PERC_MULTI, "buff"));
  }
};

void BM_HeroStatWithResearchAndBuffs(benchmark::State& state) {
  StatSet s;
  size_t i = 0;
  for (auto _ : state) {
    const StatType* t = s.types[i++ % 12];
    // The extra list is empty but not null, so the call receives three real lists, only two of
    // which hold records.
    benchmark::DoNotOptimize(s.hero.GetStat(t, {nullptr, &s.research, &s.extra, &s.buffs}));
  }
}
BENCHMARK(BM_HeroStatWithResearchAndBuffs);

void BM_PlayerStatOverResearchList(benchmark::State& state) {
  StatSet s;
  BaseStats player;
  player.Stats = s.research;
  size_t i = 0;
  // Reads go over all 40 types, and just 4 of them have a buff, so this mainly measures finding a
  // type's three records among 120.
  for (auto _ : state) benchmark::DoNotOptimize(player.GetStat(s.types[i++ % s.types.size()], {&s.buffs}));
}
BENCHMARK(BM_PlayerStatOverResearchList);

void BM_LedgerAdd(benchmark::State& state) {
  Log::SetConsoleLevel(3);
  MemoryPreferenceStore prefs;
  PreferenceStore::SetCurrent(&prefs);
  SaveManager::ResetState();
  StatisticManager::Unload();
  AssetDatabase db;
  std::string text = "[";
  for (int i = 0; i < 40; ++i)
    text += std::string(i ? "," : "") + R"({"kind": "ResourceType", "name": "RT_)" + std::to_string(i) + "\"}";
  db.AddJsonText(text + "]");
  db.Resolve();
  AssetDatabase::SetCurrent(&db);
  {
    // The inner scope destroys the scene and its ResourceManager before the current database and
    // preference store are cleared below.
    Scene scene("Bench");
    auto* rm = scene.CreateNode("Ledger")->AddComponent<ResourceManager>();
    auto types = db.All<ResourceType>();
    for (ResourceType* t : types) rm->AddResource(t, 1);  // a full ledger, first touched in order
    // Measures the type that was added last, so a ledger searched from front to back would pass
    // the other 39 entries first.
    ResourceType* last = types.back();
    for (auto _ : state) benchmark::DoNotOptimize(rm->AddResource(last, 2.5, true, false, true));
  }
  AssetDatabase::SetCurrent(nullptr);
  PreferenceStore::SetCurrent(nullptr);
  // Save and statistics state is shared by the whole process, so it is reset again here to keep
  // this ledger out of the benchmarks that run afterwards.
  SaveManager::ResetState();
  StatisticManager::Unload();
}
BENCHMARK(BM_LedgerAdd);

}  // namespace
}  // namespace ev
