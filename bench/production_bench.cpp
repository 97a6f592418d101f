// Production's cost: one frame of the game scene with 8 working drones and 20 standing piles
// added (logic only, headless), against the same frame without them; and settling a week's
// absence: every station's full queue completed from the wall clock and the earnings away
// computed, in one step (nothing is simulated frame by frame).
#include <benchmark/benchmark.h>

#include "app/game_app.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/time.h"
#include "production/drone.h"
#include "production/processor.h"
#include "production/resource_pile.h"
#include "production/resource_pile_manager.h"
#include "production/time_keeper.h"
#include "production/ui_offline_gains.h"

namespace ev {
namespace {

constexpr double kFrame = 1.0 / 60.0;

std::unique_ptr<GameApp> StartGame() {
  Log::SetConsoleLevel(2);
  AppOptions o;
  o.headless = true;
  o.idle = true;
  o.memoryStore = true;
  o.quiet = true;
  o.seed = 5;
  auto app = std::make_unique<GameApp>(o);
  app->Init();
  for (int i = 0; i < 30; ++i) app->Frame(kFrame);  // every manager started
  return app;
}

// Arg 1: eight drones switched on and twenty piles that never break, all in view; arg 0: none.
void BM_FightFrameWithDronesAndPiles(benchmark::State& state) {
  auto app = StartGame();
  for (int i = 0; i < 600; ++i) app->Frame(kFrame);  // the squad is fighting its first groups
  ResourcePileManager* m = ResourcePileManager::Ins();
  int placed = 0;
  if (state.range(0) == 1 && m) {
    const Prefab* kind = !m->Kinds().empty() ? m->Kinds().front().Template : nullptr;
    for (int i = 0; i < 20; ++i)
      if (ResourcePile* p = m->PlacePile(kind, {-5.0f + (i % 5) * 2.5f, -6.0f + (i / 5) * 3.0f})) {
        p->SetCurHealth(1e9f);  // never breaks
        ++placed;
      }
    for (size_t i = 0; i < m->Drones.size() && i < 8; ++i) m->Drones[i]->GetNode().SetActive(true);
  }
  for (int i = 0; i < 120; ++i) app->Frame(kFrame);  // drones reach their piles
  for (auto _ : state) app->Frame(kFrame);
  state.counters["drones"] = m ? m->ActiveDroneCount() : 0;
  state.counters["piles"] = m ? static_cast<double>(m->CurrentPiles().size()) : 0;
  state.counters["placed"] = placed;
  app->Quit();
}
// 2000 frames: within the first wave, so no transition puts the piles away meanwhile.
BENCHMARK(BM_FightFrameWithDronesAndPiles)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Every station with a full queue of its own runs (limit or, without one, 50 runs), the game
// sent to the background, a week on the clock, then back: the timed part is the return, the
// keeper's settling of every queue (paying each run) and the earnings-away computation.
void BM_SettleAWeekAway(benchmark::State& state) {
  auto app = StartGame();
  TimeKeeper* tk = TimeKeeper::Ins();
  UIOfflineGains* gains = UIOfflineGains::Ins();
  long runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (Processor* p : Processor::All()) {
      const int n = p->MaxAllowedEntries < 0 ? 50 : p->GetMaxAllowedEntries();
      for (int i = 0; i < n; ++i) tk->AddTimer(p->TypeID, p->Duration);
      runs += n;
    }
    PreferenceStore::Current().SetInt(UIOfflineGains::kAcceptedKey, 1);
    tk->OnApplicationPause(true);
    gains->OnApplicationPause(true);
    app->SimClock()->Advance(7 * 86400.0);
    state.ResumeTiming();
    tk->OnApplicationPause(false);
    gains->CheckTimer();
    state.PauseTiming();
    if (!gains->IsOpen || tk->HasDataOfType(Processor::All().front()->TypeID)) state.SkipWithError("not settled");
    gains->Hide();
    PreferenceStore::Current().SetInt(UIOfflineGains::kAcceptedKey, 1);
    state.ResumeTiming();
  }
  state.counters["runs_settled"] = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kAvgIterations);
  app->Quit();
}
BENCHMARK(BM_SettleAWeekAway)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace ev
