// The fight's cost on a bare combat field: one frame of a full fight (30 enemies, 8 heroes,
// 40 projectiles flying at the heroes and hitting them), the same frame swept over enemy and
// projectile counts (a frame should cost in proportion to what is on the field), and a whole
// headless arena fight measured against the game time it simulates.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>

#include "app/arena_runner.h"
#include "combat/entity_manager.h"
#include "combat/fake_entity.h"
#include "combat/popoff_text_manager.h"
#include "combat/skill.h"
#include "engine/app_options.h"
#include "engine/asset_database.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/object_pool.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/process_reset.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace ev {
namespace {

constexpr int kVolley = 5;         // projectiles per turret volley
constexpr int kSettleFrames = 1800;  // 30 game seconds

AssetDatabase& Content() {
  static std::unique_ptr<AssetDatabase> db = [] {
    Log::SetConsoleLevel(3);
    auto d = std::make_unique<AssetDatabase>();
    d->LoadDirectory(ResolveContentDir(std::nullopt));
    // A turret's volley: globs that home in on the turret's target and burst on it.
    d->AddJsonText(R"({"kind": "Skill", "name": "SK_Bench_Volley", "Actions": [
      {"kind": "A_Projectile", "Projectile": "PR_Glob", "TargetType": "AUTO_AIM", "MoveAtConstantSpeed": true,
       "CheckForImpact": true, "ExecuteImpactSkillOnProjectile": true, "SkillOnImpact": "SK_Impact_Glob",
       "TravelSpeed": 2.5, "MaxLifeSpan": 20, "ProjectileCount": 5, "AutoAngle": false, "FixedAngle": 12,
       "AutoAngleTowardsTarget": true}]})");
    d->Resolve();
    return d;
  }();
  return *db;
}

const char* kEnemies[] = {"E_Scrabbler", "E_Shambler", "E_Spitter", "E_Mender", "E_Lobber", "E_Brute",
                          "E_Gunner", "E_Bloater", "E_Broodmother", "E_Hexcaller", "E_Warden", "E_Ravager"};
const char* kHeroes[] = {"H_Vanguard", "H_Ranger", "H_Cleric", "H_Bombardier"};

// A field of enemies against 8 heroes. Everyone has health enough to fight for hours, so the
// frame stays a full fight however long the benchmark runs; turrets among the enemies (helper
// entities nobody targets) keep the asked number of projectiles flying at the heroes.
class Field {
 public:
  Field(int enemies, int projectiles) {
    ProcessReset::ResetAll();
    AssetDatabase& db = Content();
    AssetDatabase::SetCurrent(&db);
    PreferenceStore::SetCurrent(&prefs);
    Random::InitState(3);
    scenePtr = std::make_unique<Scene>("Bench");
    Scene& scene = *scenePtr;
    Physics2D::Of(scene);
    scene.Instantiate(*db.Get<Prefab>("P_EntityManager"));
    scene.CreateNode("PopoffTextManager")->AddComponent<PopoffTextManager>();
    scene.CreateNode("ObjectPool")->AddComponent<ObjectPool>();
    volley = db.Get<Skill>("SK_Bench_Volley");
    auto place = [&](const char* name, Entity::FactionTypes f, Vec2 p) {
      Node* n = scene.Instantiate(*db.Get<Prefab>(name), Vec3{p, 0});
      auto* e = n->GetComponent<Entity>();
      e->SetFaction(f);
      e->AddBonusMaxHealth(1e7f);
      return e;
    };
    // Ten to a row above the heroes, rows further up as the count grows.
    for (int i = 0; i < enemies; ++i)
      place(kEnemies[i % 12], Entity::FactionTypes::ENEMY,
            {-3.6f + 0.8f * static_cast<float>(i % 10), 1.0f + 1.2f * static_cast<float>(i / 10)});
    for (int i = 0; i < 8; ++i) {
      Entity* h = place(kHeroes[i % 4], Entity::FactionTypes::PLAYER, {-3.0f + 0.85f * static_cast<float>(i), -3.0f});
      heroes.emplace_back(h);
      hitCounters.emplace_back(h->OnHealthUpdate, [this](float change) { heroHits += change < 0; });
    }
    for (int i = 0; i < (projectiles + kVolley - 1) / kVolley; ++i) {
      Node* n = scene.Instantiate(*db.Get<Prefab>("FE_AuraProxy"),
                                  Vec3{-3.8f + 0.9f * static_cast<float>(i % 9), 4.0f + 0.5f * static_cast<float>(i / 9), 0});
      auto* t = n->GetComponent<Entity>();
      t->SetFaction(Entity::FactionTypes::ENEMY);
      turrets.push_back({Ref<Entity>(t), {}});
      isTurret.insert(t);
    }
    scene.Tick(1.0 / 60);
    // Volleys start spread over a flight's time so the count in the air stays level.
    for (int frame = 0; frame < 240; ++frame) {
      for (size_t i = 0; i < turrets.size(); ++i)
        if (frame >= static_cast<int>(i * 240 / turrets.size())) Fire(turrets[i], i);
      Frame();
    }
    // The enemies close in and pack around the heroes over the first half minute, and a
    // frame costs more as the crowd gets denser: measure the fight once it has settled, so
    // a figure does not depend on how many frames a run lasts.
    for (int frame = 0; frame < kSettleFrames; ++frame) Frame();
    heroHits = 0;
  }
  ~Field() {
    hitCounters.clear();
    scenePtr.reset();
    PreferenceStore::SetCurrent(nullptr);
    AssetDatabase::SetCurrent(nullptr);
  }

  // One frame of the fight: heroes without a living target take the nearest enemy (what the
  // game's flow does for them), idle turrets fire again, then the scene's frame.
  void Frame() {
    EntityManager* em = EntityManager::Ins();
    for (auto& ref : heroes) {
      Entity* h = ref.Get();
      if (!h) continue;
      Entity* t = h->CurrentTarget();
      if (!t || t->GetCurHealth() <= 0)
        h->SetTarget(em->GetNearestEntityOfType(Entity::FactionTypes::ENEMY, h->Position(), true));
    }
    for (size_t i = 0; i < turrets.size(); ++i)
      if (!scenePtr->Routines().IsRunning(turrets[i].volley)) Fire(turrets[i], i);
    scenePtr->Tick(1.0 / 60);
  }

  void Report(benchmark::State& state) {
    size_t flying = 0, enemies = 0, heroesLeft = 0;
    for (auto* f : scenePtr->FindObjectsOfType<FakeEntity>()) flying += isTurret.count(f) == 0;
    for (Entity* e : EntityManager::Ins()->GetAllEntities()) {
      if (e->GetCurHealth() <= 0) continue;
      (e->Faction == Entity::FactionTypes::ENEMY ? enemies : heroesLeft) += 1;
    }
    state.counters["enemies"] = static_cast<double>(enemies);
    state.counters["heroes"] = static_cast<double>(heroesLeft);
    state.counters["projectiles"] = static_cast<double>(flying);
    const double gameSeconds = static_cast<double>(state.iterations()) / 60.0;
    state.counters["hero_hits_per_game_s"] = gameSeconds > 0 ? static_cast<double>(heroHits) / gameSeconds : 0;
  }

 private:
  struct Turret {
    Ref<Entity> entity;
    RoutineHandle volley;
  };
  void Fire(Turret& t, size_t index) {
    Entity* e = t.entity.Get();
    if (!e || scenePtr->Routines().IsRunning(t.volley)) return;
    Entity* target = heroes[index % heroes.size()].Get();
    if (!target) return;
    e->SetTarget(target);
    t.volley = e->RunSkill(volley);
  }

  MemoryPreferenceStore prefs;
  std::unique_ptr<Scene> scenePtr;
  Skill* volley = nullptr;
  std::vector<Ref<Entity>> heroes;
  std::vector<Subscription> hitCounters;
  std::vector<Turret> turrets;
  std::set<const Entity*> isTurret;
  long heroHits = 0;
};

void BM_FullFightFrame(benchmark::State& state) {
  Field field(30, 40);
  for (auto _ : state) field.Frame();
  field.Report(state);
}
BENCHMARK(BM_FullFightFrame)->Unit(benchmark::kMicrosecond);

// Arguments: enemies, projectiles in flight.
void BM_FightFrameScaling(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) field.Frame();
  field.Report(state);
}
BENCHMARK(BM_FightFrameScaling)
    ->ArgNames({"enemies", "projectiles"})
    ->Args({30, 40})
    ->Args({75, 40})
    ->Args({150, 40})
    ->Args({300, 40})
    ->Args({30, 100})
    ->Args({30, 200})
    ->Args({30, 400})
    ->Unit(benchmark::kMicrosecond);

void BM_ArenaFight(benchmark::State& state) {
  ProcessReset::ResetAll();
  AssetDatabase& db = Content();
  MemoryPreferenceStore prefs;
  PreferenceStore::SetCurrent(&prefs);
  ArenaSetup setup;
  std::string err;
  for (const char* u : {"H_Vanguard:PLAYER", "H_Ranger:PLAYER", "H_Cleric:PLAYER", "H_Bombardier:PLAYER", "E_Shambler:ENEMY:4",
                        "E_Spitter:ENEMY:2", "E_Lobber:ENEMY:2", "E_Brute:ENEMY", "E_Gunner:ENEMY", "E_Warden:ENEMY"}) {
    ArenaUnitOrder order;
    ArenaUnitOrder::Parse(u, order, err);
    setup.units.push_back(order);
  }
  setup.seed = 5;
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    ArenaResult r = RunArenaFight(setup, db);
    simulated += r.seconds;
    wall += r.wallSeconds;
    benchmark::DoNotOptimize(r);
  }
  state.counters["game_s_per_fight"] = simulated / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
  PreferenceStore::SetCurrent(nullptr);
}
BENCHMARK(BM_ArenaFight)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ev
