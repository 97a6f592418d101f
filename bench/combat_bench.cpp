// The fight's cost: one frame of a full fight (30 enemies, 8 heroes, 40 projectiles in
// flight), and a whole headless arena fight measured against the game time it simulates.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/app_options.h"
#include "app/arena_runner.h"
#include "combat/entity_manager.h"
#include "combat/fake_entity.h"
#include "combat/popoff_text_manager.h"
#include "combat/skill.h"
#include "engine/object_pool.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace ev {
namespace {

AssetDatabase& Content() {
  static std::unique_ptr<AssetDatabase> db = [] {
    Log::SetConsoleLevel(3);
    auto d = std::make_unique<AssetDatabase>();
    d->LoadDirectory(ResolveContentDir(std::nullopt));
    // A volley that keeps 40 slow projectiles in the air, checking for impacts all along.
    d->AddJsonText(R"({"kind": "Skill", "name": "SK_Bench_Volley", "Actions": [
      {"kind": "A_Projectile", "Projectile": "PR_Glob", "TargetType": "TARGET_POS", "MoveAtConstantSpeed": true,
       "CheckForImpact": true, "KeepGoingIfTargetDied": true, "TravelSpeed": 0.01, "MaxLifeSpan": 100000,
       "ProjectileCount": 40, "AutoAngle": false, "FixedAngle": 0}]})");
    d->Resolve();
    return d;
  }();
  return *db;
}

const char* kEnemies[] = {"E_Scrabbler", "E_Shambler", "E_Spitter", "E_Mender", "E_Lobber", "E_Brute",
                          "E_Gunner", "E_Bloater", "E_Broodmother", "E_Hexcaller", "E_Warden", "E_Ravager"};
const char* kHeroes[] = {"H_Vanguard", "H_Ranger", "H_Cleric", "H_Bombardier"};

void BM_FullFightFrame(benchmark::State& state) {
  AssetDatabase& db = Content();
  AssetDatabase::SetCurrent(&db);
  MemoryPreferenceStore prefs;
  PreferenceStore::SetCurrent(&prefs);
  Random::InitState(3);
  {
    Scene scene("Bench");
    Time::Reset();
    Physics2D::Of(scene);
    scene.Instantiate(*db.Get<Prefab>("P_EntityManager"));
    scene.CreateNode("PopoffTextManager")->AddComponent<PopoffTextManager>();
    scene.CreateNode("ObjectPool")->AddComponent<ObjectPool>();
    // Nobody dies: the frame stays a full fight however long the benchmark runs.
    auto place = [&](const char* name, Entity::FactionTypes f, Vec2 p) {
      Node* n = scene.Instantiate(*db.Get<Prefab>(name), Vec3{p, 0});
      auto* e = n->GetComponent<Entity>();
      e->SetFaction(f);
      e->AddBonusMaxHealth(100000);
      return e;
    };
    for (int i = 0; i < 30; ++i)
      place(kEnemies[i % 12], Entity::FactionTypes::ENEMY, {-3.6f + 0.8f * (i % 10), 1.0f + 1.2f * static_cast<float>(i / 10)});
    std::vector<Entity*> heroes;
    for (int i = 0; i < 8; ++i)
      heroes.push_back(place(kHeroes[i % 4], Entity::FactionTypes::PLAYER, {-3.0f + 0.85f * i, -3.0f}));
    scene.Tick(1.0 / 60);
    // A neutral turret above the field keeps 40 projectiles drifting up; they look for
    // heroes every check interval and never find one up there.
    Entity* turret = scene.Instantiate(*db.Get<Prefab>("FE_AuraProxy"), Vec3{0, 7.5f, 0})->GetComponent<Entity>();
    turret->SetFaction(Entity::FactionTypes::NEUTRAL);
    scene.Tick(1.0 / 60);
    turret->SetTarget(heroes[0]);
    turret->RunSkill(db.Get<Skill>("SK_Bench_Volley"));
    // Spread over a band above the fight, as a volley would be in mid-flight.
    int k = 0;
    for (auto* f : scene.FindObjectsOfType<FakeEntity>()) {
      if (f == turret) continue;
      f->GetNode().SetPosition(Vec2{-4.0f + 0.85f * static_cast<float>(k % 10), 5.2f + 0.8f * static_cast<float>(k / 10)});
      ++k;
    }
    for (int i = 0; i < 30; ++i) scene.Tick(1.0 / 60);  // let the fight start
    for (auto _ : state) {
      for (Entity* h : heroes) {
        Entity* t = h->CurrentTarget();
        if (!t || t->GetCurHealth() <= 0)
          h->SetTarget(EntityManager::Ins()->GetNearestEntityOfType(Entity::FactionTypes::ENEMY, h->Position(), true));
      }
      scene.Tick(1.0 / 60);
    }
    size_t flying = 0, fighters = 0;
    for (auto* f : scene.FindObjectsOfType<FakeEntity>()) flying += f != turret;
    for (Entity* e : EntityManager::Ins()->GetAllEntities()) fighters += !e->HasStatus(Entity::StatusTypes::UNTARGETABLE) && e->GetCurHealth() > 0;
    state.counters["fighters"] = static_cast<double>(fighters);
    state.counters["projectiles"] = static_cast<double>(flying);
  }
  PreferenceStore::SetCurrent(nullptr);
  AssetDatabase::SetCurrent(nullptr);
}
BENCHMARK(BM_FullFightFrame)->Unit(benchmark::kMicrosecond);

void BM_ArenaFight(benchmark::State& state) {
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
