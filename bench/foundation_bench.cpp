// Costs of the foundation: resuming routines at scale, and one save pass of ten records
// on the memory store and on the SQLite store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/preference_store.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace ev {

struct BenchEntry {
  std::string ID;
  double Value = 0;
  int Level = 0;
  std::string Until;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(BenchEntry, ID, Value, Level, Until)
struct BenchRecord {
  std::vector<BenchEntry> entries;
  bool Enabled = true;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(BenchRecord, entries, Enabled)

namespace {

struct Host : Component {};

Routine EveryFrame(long* resumes) {
  for (;;) {
    co_await NextFrame();
    ++*resumes;
  }
}

// 10,000 live routines, each waiting for the next frame; one iteration is one frame.
void BM_ResumeRoutines(benchmark::State& state) {
  const int routines = static_cast<int>(state.range(0));
  Scene scene("Bench");
  std::vector<Host*> hosts;
  for (int i = 0; i < 100; ++i) hosts.push_back(scene.CreateNode("H" + std::to_string(i))->AddComponent<Host>());
  long resumes = 0;
  for (int i = 0; i < routines; ++i) hosts[i % hosts.size()]->StartRoutine(EveryFrame(&resumes));
  for (auto _ : state) scene.Tick(1.0 / 60);
  if (resumes != static_cast<long>(routines) * static_cast<long>(state.iterations()))
    state.SkipWithError("not every routine resumed once per frame");
  state.SetItemsProcessed(resumes);
  // Seconds per resumed routine (shown with a unit prefix, e.g. 25n = 25 ns).
  state.counters["per_resume"] =
      benchmark::Counter(static_cast<double>(resumes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A manager's record of a realistic size: 40 entries, about 3 KB of JSON.
struct BenchSaveable : ISaveable {
  explicit BenchSaveable(std::string i) : id(std::move(i)) {
    for (int k = 0; k < 40; ++k)
      record.entries.push_back({"RT_Resource_" + std::to_string(k), 1234567.25 * k, k, "2026-01-01T00:00:00.000Z"});
  }
  void Save() override {
    record.entries[0].Value += 1;  // every pass writes something new
    SaveManager::Save(id, record);
  }
  void RegisterSaveable() override { SaveManager::RegisterSaveable(this, id); }
  std::string id;
  BenchRecord record;
};

void SavePass(benchmark::State& state, PreferenceStore& store) {
  PreferenceStore::SetCurrent(&store);
  SaveManager::ResetState();
  std::vector<std::unique_ptr<BenchSaveable>> saveables;
  for (int i = 0; i < 10; ++i) {
    saveables.push_back(std::make_unique<BenchSaveable>("bench_" + std::to_string(i)));
    saveables.back()->RegisterSaveable();
    SaveManager::Load<BenchRecord>(saveables.back()->id);
  }
  for (auto _ : state) SaveManager::RequestSave();
  state.counters["record_bytes"] = static_cast<double>(nlohmann::json(saveables[0]->record).dump().size());
  SaveManager::ResetState();
  PreferenceStore::SetCurrent(nullptr);
}

void BM_SavePassMemory(benchmark::State& state) {
  MemoryPreferenceStore store;
  SavePass(state, store);
}
BENCHMARK(BM_SavePassMemory)->Unit(benchmark::kMicrosecond);

void BM_SavePassSqlite(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("ev_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    SqlitePreferenceStore store(dir / "prefs.sqlite");
    if (!store.IsPersistent()) state.SkipWithError("the SQLite store could not be opened");
    SavePass(state, store);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SavePassSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ev
