// A busy fight in the real game scene, shared by the benchmarks that measure it: the whole
// game (flow, spawner, camera, HUD, overlays, every screen built) with every hero unlocked and
// the squad full, at a later wave, played in simulated time until the wave's enemies have
// come; the field is then topped up to kFullField enemies (a wave's spawner keeps only a few
// on the field at once), placed above the squad as the spawner would. From then on every
// fighter on the field has health enough (and is healed to it) to fight for hours, so each
// measured frame is a frame of that fight and never a wave result.
#pragma once
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>

#include "app/game_app.h"
#include "combat/entity_manager.h"
#include "combat/fake_entity.h"
#include "engine/asset_database.h"
#include "engine/input.h"
#include "engine/prefab.h"
#include "engine/log.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "run/wave_manager.h"

namespace ev::bench {

struct FightCount {
  size_t enemies = 0, heroes = 0, projectiles = 0;
};

inline FightCount CountFight(Scene& scene) {
  FightCount c;
  if (auto* em = EntityManager::Ins())
    for (Entity* e : em->GetAllEntities()) {
      if (e->GetCurHealth() <= 0) continue;
      if (e->Faction == Entity::FactionTypes::ENEMY) ++c.enemies;
      if (e->Faction == Entity::FactionTypes::PLAYER) ++c.heroes;
    }
  // Helpers are projectiles, bombs and aura proxies; only projectiles fly with a target.
  for (FakeEntity* f : scene.FindObjectsOfType<FakeEntity>()) c.projectiles += f->CurrentTarget() != nullptr;
  return c;
}

class GameFight {
 public:
  static constexpr size_t kFullField = 35;

  // Window size only matters to the interface's layout; the scene is headless.
  explicit GameFight(int wave = 12) {
    Log::SetConsoleLevel(2);
    AppOptions o;
    o.headless = true;
    o.quiet = true;  // no result lines
    o.memoryStore = true;
    o.seed = 5;
    o.startScene = "Main";
    o.width = 540;
    o.height = 960;
    o.contentDir = ResolveContentDir(std::nullopt);
    app = std::make_unique<GameApp>(o);
    app->Init();
    if (HeroManager* hm = HeroManager::Ins())
      for (HeroInfo* h : hm->Roster()) hm->UnlockHero(h->ID);  // equips while the squad has room
    if (WaveManager* w = WaveManager::Ins()) w->SetWave(wave, 0);
    // Until the squad is out and the enemies have come (or two game minutes have passed).
    for (int frame = 0; frame < 60 * 120; ++frame) {
      Frame();
      FightCount c = CountFight(app->GetScene());
      const size_t squad = HeroManager::Ins() ? HeroManager::Ins()->GetEquippedHeroIDs().size() : 1;
      if (frame > 60 * 5 && c.heroes >= squad && c.enemies >= 4) break;
    }
    TopUp();
    if (auto* em = EntityManager::Ins())
      for (Entity* e : em->GetAllEntities()) {
        e->AddBonusMaxHealth(1e7f);
        e->SetCurHealth(e->GetMaxHealth());
      }
    // A second of the fight so projectiles are in the air.
    for (int frame = 0; frame < 60; ++frame) Frame();
  }

  void Frame() {
    Input::BeginFrame();
    app->Frame(1.0 / 60);
  }

  void Report(benchmark::State& state) {
    FightCount c = CountFight(app->GetScene());
    state.counters["enemies"] = static_cast<double>(c.enemies);
    state.counters["heroes"] = static_cast<double>(c.heroes);
    state.counters["projectiles"] = static_cast<double>(c.projectiles);
    state.counters["nodes"] = static_cast<double>(app->GetScene().NodeCount());
    if (HeroManager* hm = HeroManager::Ins()) state.counters["squad"] = static_cast<double>(hm->GetEquippedHeroIDs().size());
  }

  GameApp& App() { return *app; }

 private:
  // Enemies of the first zone in rows above the squad until the field holds kFullField.
  void TopUp() {
    static const char* kKinds[] = {"E_Scrabbler", "E_Shambler", "E_Spitter", "E_Mender", "E_Lobber", "E_Brute",
                                   "E_Gunner",    "E_Bloater",  "E_Hexcaller", "E_Warden"};
    EntityManager* em = EntityManager::Ins();
    AssetDatabase* db = AssetDatabase::Current();
    if (!em || !db) return;
    Vec2 squad{0, 0};
    size_t heroes = 0;
    for (Entity* e : em->GetAllEntities())
      if (e->Faction == Entity::FactionTypes::PLAYER && e->GetCurHealth() > 0) squad += e->Position(), ++heroes;
    if (heroes > 0) squad = squad / static_cast<float>(heroes);
    const size_t have = CountFight(app->GetScene()).enemies;
    for (size_t i = have; i < kFullField; ++i) {
      const Prefab* kind = db->Get<Prefab>(kKinds[i % std::size(kKinds)]);
      if (!kind) continue;
      const size_t k = i - have;
      const Vec2 at = squad + Vec2{-3.2f + 0.8f * static_cast<float>(k % 9), 3.0f + 0.9f * static_cast<float>(k / 9)};
      Node* n = app->GetScene().Instantiate(*kind, Vec3{at, 0});
      if (auto* e = n->GetComponent<Entity>()) e->SetFaction(Entity::FactionTypes::ENEMY);
    }
  }

  std::unique_ptr<GameApp> app;
};

}  // namespace ev::bench
