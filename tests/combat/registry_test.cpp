// The entity registry: registration, the spawn cap, targeting queries with priority,
// killing a faction, kill drops scaled by the wave, and the global "can act" switch.
#include <gtest/gtest.h>

#include "combat/combat_context.h"
#include "combat/combat_fixture.h"
#include "economy/resource_manager.h"

namespace ev::test {
namespace {

using F = Entity::FactionTypes;
using json = nlohmann::json;

// Checks the entity manager as the shared list of units: who is in it, what its target queries
// return, how factions are killed and what enemies pay. Units enter the list as they are built and
// stepped, and leave it when they die or are removed. Queries and drops then read the list, the
// visibility flags and the wave and currency providers set on CombatContext. Spawn and death
// events are shared, so tests clear their handlers at the end.
class RegistryTest : public CombatFixture {
 protected:
  // Anything other than PLAYER becomes an enemy, so this helper cannot build neutral units.
  Entity* Unit(F f, Vec2 p, int priority = 0) {
    Entity* e = MakeUnit({{"Faction", f == F::PLAYER ? "PLAYER" : "ENEMY"}, {"Stats", BasicStats(100)}, {"Priority", priority}}, p, 0.2f);
    return e;
  }
};

TEST_F(RegistryTest, RegisteringTwiceKeepsOneEntry) {
  Entity* e = Unit(F::ENEMY, {0, 0});
  Step();
  int spawns = 0;
  // Subscribed after the first Step, so the unit's own spawn is not counted and only a repeated
  // one would show.
  EntityManager::OnEntitySpawn().Subscribe([&] { ++spawns; });
  EXPECT_FALSE(Manager().RegisterEntity(e));
  EXPECT_EQ(spawns, 0);
  EXPECT_EQ(Manager().GetAllEntities().size(), 1u);
  EXPECT_FALSE(Manager().UnregisterEntity(nullptr));
  EntityManager::OnEntitySpawn().Clear();
}

TEST_F(RegistryTest, ThirtyEntitiesOfAnyFactionStopSpawning) {
  // The factions alternate, so a limit kept per faction would not be reached by the thirtieth
  // unit.
  for (int i = 0; i < 29; ++i) Unit(i % 2 ? F::PLAYER : F::ENEMY, {-4 + 0.25f * i, 0});
  Step();
  EXPECT_TRUE(Manager().AllowedToSpawn());
  Unit(F::ENEMY, {0, 3});
  Step();
  EXPECT_FALSE(Manager().AllowedToSpawn());
}

TEST_F(RegistryTest, NearestPrefersPriorityAndSkipsTheInvisible) {
  Entity* close = Unit(F::ENEMY, {3, 0});
  Entity* tough = Unit(F::ENEMY, {12, 0}, 2);
  Step(2);
  // Visibility is set by hand, because this unit stands far out and the query skips units that are
  // not visible.
  tough->SetVisibleForTesting(true);
  EXPECT_EQ(Manager().GetNearestEntityOfType(F::ENEMY, {0, 0}, false), close);
  EXPECT_EQ(Manager().GetNearestEntityOfType(F::ENEMY, {0, 0}, true), tough) << "12 - 2 x 5 = 2 beats 3";
  close->SetVisibleForTesting(false);
  tough->SetVisibleForTesting(false);
  EXPECT_EQ(Manager().GetNearestEntityOfType(F::ENEMY, {0, 0}, false), nullptr);
  EXPECT_EQ(Manager().GetNearestEntityOfType(F::PLAYER, {0, 0}, false), nullptr) << "a faction that never had a list";
  // No player was ever registered, so the result is an empty optional, which differs from a list
  // with no entries.
  EXPECT_FALSE(Manager().GetAllEntitiesOfType(F::PLAYER, true, true).has_value());
}

TEST_F(RegistryTest, FarthestTakesAPositivePriorityOverAFartherOne) {
  Entity* far = Unit(F::ENEMY, {8, 0});
  Entity* prio = Unit(F::ENEMY, {4, 0}, 1);
  Entity* negative = Unit(F::ENEMY, {-9, 0}, -1);
  Step(2);
  for (Entity* e : {far, prio, negative}) e->SetVisibleForTesting(true);
  // Priority 1 at distance 4 wins over priority 0 at distance 8, whatever the last argument says.
  EXPECT_EQ(Manager().GetFarthestEntityOfType(F::ENEMY, {0, 0}, false), prio);
  EXPECT_EQ(Manager().GetFarthestEntityOfType(F::ENEMY, {0, 0}, true), prio);
  prio->Priority = 0;
  // With the priority gone, distance decides: 8 beats 4, while the unit at distance 9 is passed
  // over for its -1.
  EXPECT_EQ(Manager().GetFarthestEntityOfType(F::ENEMY, {0, 0}, false), far) << "negative priorities never win";
}

TEST_F(RegistryTest, QueriesSkipTheDeadAndTheUntargetable) {
  Entity* a = Unit(F::ENEMY, {1, 0});
  Entity* b = Unit(F::ENEMY, {2, 0});
  Step(2);
  a->AddStatus(Entity::StatusTypes::UNTARGETABLE);
  EXPECT_EQ(Manager().GetNearestEntityOfType(F::ENEMY, {0, 0}, false), b);
  b->Damage(nullptr, 500, true);
  EXPECT_EQ(Manager().GetNearestEntityOfType(F::ENEMY, {0, 0}, false), nullptr);
  // One unit is untargetable and the other dead. The enemy list still exists, so the optional may
  // be dereferenced.
  EXPECT_EQ(Manager().GetAllEntitiesOfType(F::ENEMY, true, true)->size(), 0u) << "the dead unregister";
}

TEST_F(RegistryTest, KillAllDamagesOrRemovesAtOnce) {
  Entity* a = Unit(F::ENEMY, {1, 0});
  Entity* b = Unit(F::ENEMY, {2, 0});
  Entity* hero = Unit(F::PLAYER, {0, -2});
  Step();
  int deaths = 0;
  EntityManager::OnEntityDeath().Subscribe([&] { ++deaths; });
  // With false the units die the normal way, each raising the shared death event within this call.
  Manager().KillAllEntities(F::ENEMY, false);
  EXPECT_TRUE(a->IsDead());
  EXPECT_TRUE(b->IsDead());
  EXPECT_EQ(deaths, 2);
  Ref<Entity> h(hero);
  int removed = 0;
  hero->OnDeath.Subscribe([&] { ++removed; });
  Manager().KillAllEntities(F::PLAYER, true);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(deaths, 2) << "instant removal raises no death event";
  // Checked before the next Step: instant removal destroys the unit inside the call.
  EXPECT_FALSE(h);
  Step();
  EXPECT_EQ(Manager().GetAllEntities().size(), 0u);
  EntityManager::OnEntityDeath().Clear();
}

TEST_F(RegistryTest, EntitiesCanActFreezesTheBrain) {
  Entity* hero = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100, 10, 1, 2, 0.1f)}}, {0, -3}, 0.3f);
  Entity* foe = Unit(F::ENEMY, {0, 3});
  Step();
  hero->SetTarget(foe);
  Manager().SetEntityCanAct(false);
  StepSeconds(0.5);
  // The hero has a target and a move speed of 2, so only the switch can hold it in place.
  EXPECT_NEAR(hero->Position().y, -3, 1e-4f);
  Manager().SetEntityCanAct(true);
  StepSeconds(0.5);
  EXPECT_GT(hero->Position().y, -2.8f) << "walks towards its target";
}

TEST_F(RegistryTest, GoldDropsScaleByWaveAndChampionBeatsBoss) {
  AddAssets(R"([{"kind": "ResourceType", "name": "RT_Gold"}, {"kind": "ResourceType", "name": "RT_Exp"}])");
  auto& em = Manager();
  // Equal range ends take the chance out of the amount, which allows exact comparisons.
  em.EnemyGoldDrop = ScaledResourceData::FromJson(json{{"Type", "RT_Gold"}, {"AmountRange", {10, 10}}, {"Multiplier", 0.5}}, Assets(), "t");
  em.EnemyEXPDrop = ScaledResourceData::FromJson(json{{"Type", "RT_Exp"}, {"AmountRange", {4, 4}}, {"Multiplier", 0}}, Assets(), "t");
  CombatContext::SetWaveProvider([] { return 4; });
  const double base = em.GetEnemyGoldDrop(false, false, true).Amount;
  EXPECT_DOUBLE_EQ(base, 10 + 20) << "10 + round(0.5 x 4 x 10)";
  // A boss pays ten times the base, 300. With both flags set the champion's factor of 5 is used,
  // 150.
  EXPECT_DOUBLE_EQ(em.GetEnemyGoldDrop(false, true, false).Amount, 10 * base);
  EXPECT_DOUBLE_EQ(em.GetEnemyGoldDrop(true, true, false).Amount, 5 * base) << "a champion boss counts as a champion";
  // The experience multiplier is 0, so the wave adds nothing: 4 x 10 for the boss.
  EXPECT_DOUBLE_EQ(em.GetEXPGoldDrop(false, true).Amount, 40);
  // The zone's soft currency replaces the authored type.
  ResourceType* zoneGold = Assets().Get<ResourceType>("RT_Exp");
  CombatContext::SetZoneCurrencyProvider([zoneGold] { return zoneGold; });
  // Tells the manager that the zone has changed, so that it takes up the new currency.
  CombatContext::OnZoneChanged().Raise();
  EXPECT_EQ(em.GetEnemyGoldDrop(false, false, false).Type, zoneGold);
}

TEST_F(RegistryTest, AZoneCurrencyProviderInstalledAfterTheRegistryIsRead) {
  AddAssets(R"([{"kind": "ResourceType", "name": "RT_Gold"}, {"kind": "ResourceType", "name": "RT_Silver"}])");
  auto& em = Manager();
  em.EnemyGoldDrop = ScaledResourceData::FromJson(json{{"Type", "RT_Gold"}, {"AmountRange", {10, 10}}}, Assets(), "t");
  // This read happens before any provider exists; the authored type it returns must not be
  // remembered for later reads.
  ASSERT_EQ(em.GetEnemyGoldDrop(false, false, false).Type, Assets().Get<ResourceType>("RT_Gold"));
  ResourceType* silver = Assets().Get<ResourceType>("RT_Silver");
  CombatContext::SetZoneCurrencyProvider([silver] { return silver; });  // the zone list starts later
  // No zone change was raised here, so the manager has to find the provider by itself.
  EXPECT_EQ(em.GetEnemyGoldDrop(false, false, false).Type, silver);
}

TEST_F(RegistryTest, KilledEnemiesPayTheLedger) {
  AddAssets(R"([{"kind": "ResourceType", "name": "RT_Gold"}, {"kind": "ResourceType", "name": "RT_Exp"}])");
  // The ledger has to be in the scene before the kills, since it is what receives the drops.
  CreateNode("Ledger")->AddComponent<ResourceManager>();
  auto& em = Manager();
  em.EnemyGoldDrop = ScaledResourceData::FromJson(json{{"Type", "RT_Gold"}, {"AmountRange", {3, 3}}}, Assets(), "t");
  em.EnemyEXPDrop = ScaledResourceData::FromJson(json{{"Type", "RT_Exp"}, {"AmountRange", {1, 1}}}, Assets(), "t");
  Entity* a = Unit(F::ENEMY, {1, 0});
  Entity* b = Unit(F::ENEMY, {2, 0});
  Entity* hero = Unit(F::PLAYER, {0, -2});
  Step();
  b->SetBoss();
  a->Damage(hero, 500, true);
  b->Damage(hero, 500, true);
  hero->Damage(a, 500, true);  // a dead hero pays nothing
  auto* rm = ResourceManager::Ins();
  ASSERT_NE(rm, nullptr);
  // The normal enemy pays 3 and the boss 3 x 10. No Step has run since the hits, so payment is
  // part of the death itself.
  EXPECT_DOUBLE_EQ(rm->GetAmount(Assets().Get<ResourceType>("RT_Gold")), 3 + 30);
  EXPECT_DOUBLE_EQ(rm->GetAmount(Assets().Get<ResourceType>("RT_Exp")), 1 + 10);
  // Both enemies are already dead, so clearing the faction afterwards must not pay for them again.
  Manager().KillAllEntities(F::ENEMY, true);
  EXPECT_DOUBLE_EQ(rm->GetAmount(Assets().Get<ResourceType>("RT_Gold")), 33);
}

}  // namespace
}  // namespace ev::test
