/*
 * Pins how a wave's enemies are chosen, sized, placed and given ranks and auras, and when they are
 * released. Rule tests query a group or the spawner's static pickers directly. Scene tests create
 * the managers they need, let a Step run their Start, and only then set the wave and release a
 * group by hand or by moving the camera. Random choices are pinned by narrow unit ranges, by
 * chances of 0 or 99 and by caps, so exact counts can be expected. The spawner's running counters
 * carry over between releases within a test, so some tests reset them first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/aura_controller.h"
#include "combat/aura_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "run/area_manager.h"
#include "run/camera_controller.h"
#include "run/run_fixture.h"
#include "run/spawn_group.h"
#include "run/spawn_manager.h"
#include "run/wave_manager.h"

namespace ev::test {
namespace {

// Gives each test the small fixture world plus Group(), which makes throwaway entity groups from
// JSON so that a test spells out just the settings it is about.
class SpawnRules : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    AddAssets(WorldAssets());
  }
  // A fresh entity group over a list of n kinds (defaults otherwise).
  EntityGroupData& Group(int kinds, const std::string& extra = "") {
    // A list of one holds just E_Weak, because the tough kind needs i > 0; Group(3) gives weak,
    // weak, strong.
    std::string entities;
    // The last of several kinds is the tough one.
    for (int i = 0; i < kinds; ++i)
      entities += std::string(i ? "," : "") + (i > 0 && i == kinds - 1 ? R"({"Entity": "E_Strong"})" : R"({"Entity": "E_Weak"})");
    // The counter gives each call its own asset names, so a test can hold several groups at once
    // without one standing in for another.
    const std::string name = "EGD_T" + std::to_string(++made);
    // The extra text is pasted straight after the last field, so it must start with a comma and
    // hold valid JSON members.
    AddAssets(R"([{"kind": "EntityGroup", "name": "EG_)" + name + R"(", "Entities": [)" + entities + R"(]},
                 {"kind": "EntityGroupData", "name": ")" + name + R"(", "EntityListReference": "EG_)" + name + "\"" +
              extra + "}]");
    return *Assets().Get<EntityGroupData>(name);
  }
  int made = 0;
};

TEST_F(SpawnRules, TierBandsAndUnitProgress) {
  EntityGroupData& g = Group(3, R"(, "WavesUntilTierIncrease": 10, "UnitsProgressionThreshold": 0.5,
      "UnitsPerRound": [2, 4], "MaxUnitsPerRound": [6, 10])");
  // Wave 25 has two full bands of 10 behind it, hence bonus 2, and is 5 waves into the next: 5/10
  // over the threshold 0.5 gives full progress.
  auto b25 = g.GetTierBand(25);
  EXPECT_EQ(b25.tierBonus, 2);
  EXPECT_FLOAT_EQ(b25.progress, 1.0f);
  // Two waves into the band: 2/10 over 0.5 is 0.4.
  auto b22 = g.GetTierBand(22);
  EXPECT_EQ(b22.tierBonus, 2);
  EXPECT_NEAR(b22.progress, 0.4f, 1e-6);
  // Each end of the range moves on its own from the base to the maximum: 2 + 0.4 * 4 = 3.6 and 4 +
  // 0.4 * 6 = 6.4.
  const Vec2 r = g.UnitRange(b22.progress);
  EXPECT_NEAR(r.x, 3.6f, 1e-5);
  EXPECT_NEAR(r.y, 6.4f, 1e-5);
  EXPECT_EQ(g.UnitRange(1).x, 6);
  // Growth off: no bonus, no progress.
  EntityGroupData& flat = Group(3, R"(, "WavesUntilTierIncrease": 0)");
  EXPECT_EQ(flat.GetTierBand(99).tierBonus, 0);
  EXPECT_EQ(flat.GetTierBand(99).progress, 0);
}

TEST_F(SpawnRules, EnemyKindWindow) {
  EntityGroupData& g = Group(12);
  struct Case {
    // The end is 5 + wave + shift, held to the 12 kinds, and the start trails it by at most 10.
    // Wave count 4 with shift 2 ends at 11 and so starts at 1; wave count 7 reaches 12 and starts
    // at 2.
    int wave, shift, start, end;
  };
  // Defaults 5 / 10 / 1. The window grows to 10 entries, then slides to the end and stays.
  for (Case c : {Case{0, 0, 0, 5}, Case{3, 0, 0, 8}, Case{5, 0, 0, 10}, Case{7, 0, 2, 12}, Case{29, 0, 2, 12},
                 Case{0, 1, 0, 6}, Case{0, 2, 0, 7}, Case{4, 2, 1, 11}})
    EXPECT_EQ(g.GetWindow(c.wave, c.shift), (std::pair<int, int>{c.start, c.end}))
        << "wave count " << c.wave << " shift " << c.shift;
  EXPECT_EQ(g.GetAvailableEntities(29, 0).size(), 10u);  // wave 30: entries 2-11
  // A list shorter than the window must still yield its one kind, however late the wave or large
  // the shift.
  EntityGroupData& tiny = Group(1);
  EXPECT_EQ(tiny.GetAvailableEntities(50, 2).size(), 1u);
}

TEST_F(SpawnRules, AllowedWavesAndSuperBossWaves) {
  SpawnGroup& late = *Assets().Get<SpawnGroup>("SG_Normal");
  // A bound of -1 leaves that side open, and the bounds themselves are allowed waves: 3 passes
  // here while 2 does not.
  late.AllowedWaves = {3, -1};
  EXPECT_FALSE(late.AllowedAt(1));
  EXPECT_FALSE(late.AllowedAt(2));
  EXPECT_TRUE(late.AllowedAt(3));
  late.AllowedWaves = {-1, 4};
  EXPECT_TRUE(late.AllowedAt(1));
  EXPECT_FALSE(late.AllowedAt(5));
  // Opens the group to all waves again, since the rolls below draw on the same asset.
  late.AllowedWaves = {-1, -1};

  Zones();
  Registry();
  SpawnManager& s = Spawner();
  Assets().Get<SpawnGroup>("SG_Super")->Weight = 7;  // marks the copy so it can be told apart
  Step();
  // Multiples of 5 must bring the marked super-boss group; wave 6 shows that the roll goes back to
  // the ordinary boss afterwards.
  for (int w : {5, 6, 10, 15}) {
    Waves().SetWave(w, 0);
    s.RollEnemiesForWave();
    ASSERT_NE(s.BossGroupOfWave(), nullptr);
    EXPECT_EQ(s.BossGroupOfWave()->Weight == 7, w % 5 == 0) << "wave " << w;
  }
}

TEST_F(SpawnRules, ReleasePositionsByShape) {
  Zones();
  Registry();
  CameraController& cam = Camera();
  SpawnManager& s = Spawner();
  Step();
  Waves().SetWave(1, 0);
  s.ZombiesSpawnedThisWave = 0;  // the wave's first ordinary release came with the start
  const float W = cam.PlayArea[CameraController::RIGHT], H = cam.PlayArea[CameraController::TOP];
  SpawnGroup& G = *Assets().Get<SpawnGroup>("SG_Normal");

  // The count drawn from the range is cut down to a whole number, so [8, 8.5] always means 8
  // units. The maximum repeats the same range so that wave progress cannot change it.
  EntityGroupData& circle = Group(1, R"(, "Shape": "CIRCLE", "SpawnShapeMaxSize": [2, 2], "UnitsPerRound": [8, 8.5],
      "MaxUnitsPerRound": [8, 8.5], "SpawnRangeX": 0.25, "SpawnRangeY": 0.5)");
  const Vec2 o{1, 3};
  // SpawnRangeX is a share of the full width 2 * W. SpawnRangeY is a share of the height left
  // above a 5 unit margin, and that margin is then added back.
  const Vec2 centre{o.x + 2 * W * 0.25f, o.y + 0.5f * (2 * H - 5) + 5};
  auto units = s.SpawnEntityGroup(G, circle, o);
  ASSERT_EQ(units.size(), 8u);
  for (Entity* e : units) EXPECT_NEAR(Vec2::Distance(e->Position(), centre), 2.0f, 1e-4);

  // A shape of size zero collapses onto its centre, which leaves just the 5 unit margin above the
  // origin to be seen.
  EntityGroupData& point = Group(1, R"(, "Shape": "FILLED_CIRCLE", "SpawnShapeMaxSize": [0, 0],
      "UnitsPerRound": [5, 5.5], "MaxUnitsPerRound": [5, 5.5])");
  units = s.SpawnEntityGroup(G, point, o);
  ASSERT_EQ(units.size(), 5u);
  for (Entity* e : units) {
    EXPECT_NEAR(e->Position().x, o.x, 1e-5);
    EXPECT_NEAR(e->Position().y, o.y + 5, 1e-5);
  }

  EntityGroupData& rect = Group(1, R"(, "Shape": "RECT", "SpawnShapeMaxSize": [3, 1], "UnitsPerRound": [20, 20.5],
      "MaxUnitsPerRound": [20, 20.5])");
  units = s.SpawnEntityGroup(G, rect, {0, 0});
  for (Entity* e : units) {
    // The shape's size is a half extent: units may lie up to 3 to either side and up to 1 above or
    // below the centre at height 5.
    EXPECT_LE(std::fabs(e->Position().x), 3.0f + 1e-5);
    EXPECT_LE(std::fabs(e->Position().y - 5), 1.0f + 1e-5);
  }
  // The counter adds up units, not releases: 8 + 5 + 20.
  EXPECT_EQ(s.ZombiesSpawnedThisWave, 33);

  // Anything below 1 is cut down to no units, and the release then returns an empty list.
  EntityGroupData& none = Group(1, R"(, "UnitsPerRound": [0, 0.9], "MaxUnitsPerRound": [0, 0.9])");
  EXPECT_TRUE(s.SpawnEntityGroup(G, none, o).empty());
}

TEST_F(SpawnRules, TierBonusIsAddedToTheUnitsOwnTier) {
  Zones();
  Registry();
  Camera();
  SpawnManager& s = Spawner();
  Step();
  Waves().SetWave(25, 0);
  // Wave 25 with a band of 10 gives bonus 2, on top of a prefab whose own tier is 0.
  EntityGroupData& g = Group(1, R"(, "WavesUntilTierIncrease": 10, "UnitsPerRound": [3, 3.5], "MaxUnitsPerRound": [3, 3.5])");
  auto units = s.SpawnEntityGroup(*Assets().Get<SpawnGroup>("SG_Normal"), g, {0, 0});
  ASSERT_EQ(units.size(), 3u);
  for (Entity* e : units) EXPECT_EQ(e->Tier, 2);
}

// Special units: the kind rule sizes and shifts, the boss roll alone gives the role.
TEST_F(SpawnRules, SpecialUnitsByTheTwoRolls) {
  Zones();
  Registry();
  Camera();
  SpawnManager& s = Spawner();
  Step();
  Waves().SetWave(1, 0);
  SpawnGroup& G = *Assets().Get<SpawnGroup>("SG_Tough");
  EntityGroupData& g = Group(2, R"(, "UnitsPerRound": [4, 4.5], "MaxUnitsPerRound": [4, 4.5], "MinSpread": 1, "MaxSpread": 1)");

  G.ChanceBoss = 99;  // every roll (1..99) hits
  G.ChanceChampion = 99;
  // The boss cap limits the boss kind, not the role. Unit 0 takes the one boss place and also uses
  // up a champion place, so the champion cap of 3 runs out after unit 2.
  G.MaxBossCount = 1;
  G.MaxChampionCount = 3;
  auto units = s.SpawnEntityGroup(G, g, {0, 0});
  ASSERT_EQ(units.size(), 4u);
  // Unit 0: boss by kind; 1 and 2: champion kind, boss role; 3: ordinary.
  EXPECT_TRUE(units[0]->IsBoss());
  EXPECT_FLOAT_EQ(units[0]->GetNode().LocalScale().x, s.BossScale);
  EXPECT_FLOAT_EQ(units[0]->ExtraStatScaling(), G.ExtraStatScalingBoss);
  EXPECT_EQ(units[0]->ID, "E_Strong");  // window shifted by 2 over two kinds: the last one
  for (int i : {1, 2}) {
    EXPECT_TRUE(units[i]->IsBoss());
    EXPECT_FALSE(units[i]->IsChampion());
    EXPECT_FLOAT_EQ(units[i]->GetNode().LocalScale().x, s.ChampionScale);
    EXPECT_EQ(units[i]->ID, "E_Strong");
  }
  EXPECT_FALSE(units[3]->IsBoss());
  EXPECT_FALSE(units[3]->IsChampion());
  EXPECT_FLOAT_EQ(units[3]->GetNode().LocalScale().x, 1.0f);
  EXPECT_EQ(units[3]->ID, "E_Weak");

  G.ChanceBoss = 0;  // only the champion roll hits
  G.ExtraHealthMultChampion = 2;
  units = s.SpawnEntityGroup(G, g, {0, 0});
  // The champion cap of 3 from above still holds. With no boss places taken, units 0 to 2 are
  // champions in both kind and role.
  for (int i : {0, 1, 2}) {
    EXPECT_TRUE(units[i]->IsChampion());
    EXPECT_FLOAT_EQ(units[i]->ExtraStatScaling(), G.ExtraStatScalingChampion);
  }
  EXPECT_FALSE(units[3]->IsChampion());
  Step();  // started: health from the stats with the bonus
  // E_Strong 50 health, x1.3 champion scaling, x2 bonus health.
  EXPECT_NEAR(units[0]->GetMaxHealth(), 50 * 2 * 1.3f, 0.5f);
}

TEST_F(SpawnRules, StatusOverrideFollowsTheKindRule) {
  Zones();
  Registry();
  Camera();
  SpawnManager& s = Spawner();
  Step();
  SpawnGroup& G = *Assets().Get<SpawnGroup>("SG_Tough");
  EntityGroupData& g = Group(2, R"(, "UnitsPerRound": [2, 2.5], "MaxUnitsPerRound": [2, 2.5])");
  G.ChanceBoss = 99;
  // Both units hit the boss roll, but the cap leaves unit 1 without the boss kind, so the custom
  // status must not reach it.
  G.MaxBossCount = 1;
  G.OverrideBossStatus = true;
  G.CustomBossStatus = Entity::StatusTypes::IMMUNE;
  auto units = s.SpawnEntityGroup(G, g, {0, 0});
  ASSERT_EQ(units.size(), 2u);
  EXPECT_TRUE(units[0]->HasStatus(Entity::StatusTypes::IMMUNE));
  EXPECT_FALSE(units[1]->HasStatus(Entity::StatusTypes::IMMUNE));
}

// Adds five auras whose conflicts are written on one side only: A names B and C, D names E, and B,
// C and E name nobody.
class AuraPicks : public SpawnRules {
 protected:
  void SetUp() override {
    SpawnRules::SetUp();
    AddAssets(R"([
      {"kind": "AuraObject", "name": "AU_A", "ConflictingAuras": ["AU_B", "AU_C"]},
      {"kind": "AuraObject", "name": "AU_B"},
      {"kind": "AuraObject", "name": "AU_C"},
      {"kind": "AuraObject", "name": "AU_D", "ConflictingAuras": ["AU_E"]},
      {"kind": "AuraObject", "name": "AU_E"}
    ])");
  }
  AuraObject* A(const char* n) { return Assets().Get<AuraObject>(n); }
  std::vector<AuraObject*> Pool() { return {A("AU_A"), A("AU_B"), A("AU_C"), A("AU_D"), A("AU_E")}; }
};

TEST_F(AuraPicks, NeverRepeatsNorCombinesConflictingAuras) {
  // The fixed seed makes all 200 trials repeatable, so a failure can be reproduced.
  Rng rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    // The forced aura is also in the pool, so a picker that forgot what it already holds would
    // repeat it.
    auto picked = SpawnManager::PickUnitAuras({A("AU_A")}, Pool(), 4, &rng);
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked[0], A("AU_A"));  // forced first
    for (size_t i = 0; i < picked.size(); ++i)
      for (size_t j = i + 1; j < picked.size(); ++j) {
        EXPECT_NE(picked[i], picked[j]);
        EXPECT_FALSE(picked[i]->ConflictsWith(picked[j])) << picked[i]->name << " with " << picked[j]->name;
      }
    // A rules out B and C; of D and E only one fits: A plus one more at most.
    EXPECT_EQ(picked.size(), 2u);
  }
}

TEST_F(AuraPicks, CountStopsWhenThePoolRunsOut) {
  // Three are asked for but the pool holds one: the picker must stop short instead of repeating or
  // looping on.
  auto picked = SpawnManager::PickUnitAuras({}, {A("AU_B")}, 3);
  EXPECT_EQ(picked, std::vector<AuraObject*>{A("AU_B")});
  EXPECT_TRUE(SpawnManager::PickUnitAuras({}, {}, 3).empty());
}

TEST_F(AuraPicks, RequirementCountByTheHighestMatchingMinWave) {
  // Sorted highest MinWave first, as the spawner keeps them.
  std::vector<AuraRequirement> reqs{{20, 3, 3}, {10, 1, 1}, {1, 0, 0}};
  // The first row whose MinWave is not above the wave decides. Wave 25 takes the row for 20, wave
  // 10 just meets its own row, and wave 5 falls through to the last; with no matching row the
  // count is 0.
  EXPECT_EQ(SpawnManager::RandomAuraCount(reqs, 25), 3);
  EXPECT_EQ(SpawnManager::RandomAuraCount(reqs, 10), 1);
  EXPECT_EQ(SpawnManager::RandomAuraCount(reqs, 5), 0);
  EXPECT_EQ(SpawnManager::RandomAuraCount({{10, 1, 1}}, 3), 0);
}

TEST_F(AuraPicks, ABossWithAurasGetsAnAuraController) {
  Zones();
  Registry();
  Camera();
  SpawnManager& s = Spawner();
  s.Auras = {A("AU_B")};
  s.BossAuraRequirements = {{1, 1, 1}};
  Step();
  SpawnGroup& G = *Assets().Get<SpawnGroup>("SG_Boss");
  G.ChanceBoss = 99;
  G.MaxBossCount = 1;
  G.ForcedBossAuras = {A("AU_D")};
  EntityGroupData& g = Group(1, R"(, "UnitsPerRound": [2, 2.5], "MaxUnitsPerRound": [2, 2.5])");
  auto units = s.SpawnEntityGroup(G, g, {0, 0});
  ASSERT_EQ(units.size(), 2u);
  auto* controller = units[0]->GetComponent<AuraController>();
  ASSERT_NE(controller, nullptr);
  // The requirement's one random aura comes on top of the forced one, which does not use up the
  // count, and the forced one stands first.
  ASSERT_EQ(controller->Auras.size(), 2u);
  EXPECT_EQ(controller->Auras[0].Aura, A("AU_D"));
  EXPECT_EQ(controller->Auras[1].Aura, A("AU_B"));
  // Unit 1 is past the boss cap, so it gets no auras and no controller.
  EXPECT_EQ(units[1]->GetComponent<AuraController>(), nullptr);
}

TEST_F(SpawnRules, MaxEnemiesCountsHiddenLivingButNotDead) {
  Zones();
  Registry();
  Camera();
  SpawnManager& s = Spawner();
  s.MaxEnemies = 3;
  // The long delay holds back timed releases during start-up. Once it is cut to 0.01, the cap is
  // what must stop a release.
  s.SpawnDelay = 1000;
  Step(2);  // started: the wave's first release is a living enemy now
  s.SpawnDelay = 0.01f;
  // Clears the first release so that exactly the three enemies spawned below are alive; the dead
  // ones must not take up places.
  for (Entity* e : LivingOf(Entity::FactionTypes::ENEMY)) e->Damage(nullptr, 1e6f, true);
  // Three living enemies, one of them hidden, fill the cap: no release.
  SpawnEnemy("E_Weak", {0, 200}, false);
  SpawnEnemy("E_Weak", {1, 200});
  Entity* third = SpawnEnemy("E_Weak", {2, 200});
  s.RollEnemiesForWave();
  s.ZombiesSpawnedThisWave = 0;
  Step(5);
  EXPECT_EQ(s.ZombiesSpawnedThisWave, 0);
  third->Damage(nullptr, 1000, true);  // one dead: a place is free
  Step(5);
  EXPECT_GT(s.ZombiesSpawnedThisWave, 0);
}

TEST_F(SpawnRules, CheckpointsAtQuartersAndTheBossAtTheEnd) {
  Zones();
  Registry();
  CameraController& cam = Camera();
  SpawnManager& s = Spawner();
  Step();
  // Keeps the camera at the heights this test sets.
  cam.AutoZoom = false;
  s.RollEnemiesForWave();
  int releases = 0;
  // Subscribed after the first Step, so the release that comes with the wave's start is not
  // counted.
  Subscription sub(SpawnManager::OnGroupSpawned(), [&](EntityGroupData*, const std::vector<Entity*>&) { ++releases; });
  std::vector<std::pair<int, int>> seen;  // (height, releases so far)
  // The climb ends at 80, which puts checkpoints at 20, 40 and 60. The heights in between show
  // that each fires once, and 79 that the boss waits for the very end.
  for (int h : {10, 20, 30, 40, 60, 79}) {
    cam.SetHeight(static_cast<float>(h));
    Step(2);
    seen.emplace_back(h, releases);
  }
  EXPECT_FALSE(s.SpawnedEverything());
  cam.SetHeight(80);
  Step(2);
  EXPECT_TRUE(s.SpawnedEverything());
  // Normal releases are far apart (SpawnDelay 1000): only checkpoints move the count.
  EXPECT_EQ(seen[0].second, 0);  // 10
  EXPECT_EQ(seen[1].second, 1);  // 20
  EXPECT_EQ(seen[2].second, 1);  // 30
  EXPECT_EQ(seen[3].second, 2);  // 40
  EXPECT_EQ(seen[4].second, 3);  // 60
  EXPECT_EQ(seen[5].second, 3);  // 79
  // Three checkpoints and the boss.
  EXPECT_EQ(releases, 4);
  EXPECT_FLOAT_EQ(s.FurthestPos, 80);
}

TEST_F(SpawnRules, LossPrediction) {
  SpawnManager& s = Spawner();
  s.EndYLevel = 80;
  s.FurthestPos = 40;
  s.ZombiesSpawnedThisWave = 20;
  // Scales the count by the climb still to come: 20 units at 40 of 80 predicts 20 * 80 / 40 = 40.
  EXPECT_EQ(s.PredictedZombiesSpawnedThisWave(), 40);
  // No height gained yet would mean dividing by zero; the prediction is 0 instead.
  s.FurthestPos = 0;
  EXPECT_EQ(s.PredictedZombiesSpawnedThisWave(), 0);
}

TEST_F(SpawnRules, EmptyListAtAWaveFallsBackWithAWarning) {
  Zones();
  Registry();
  SpawnManager& s = Spawner();
  Step();
  // No wave before 50 is allowed now, so the roll at wave 3 finds no candidate and has to fall
  // back.
  Assets().Get<SpawnGroup>("SG_Normal")->AllowedWaves = {50, -1};
  Waves().SetWave(3, 0);
  LogCapture log;
  s.RollEnemiesForWave();
  EXPECT_TRUE(log.Contains("No normal spawn group is allowed at wave 3"));
  EXPECT_NE(s.NormalGroupOfWave(), nullptr);
  // With no boss groups there is nothing to fall back to: the roll warns and leaves the wave's
  // boss group null, which callers must expect.
  s.BossGroups.clear();
  s.RollEnemiesForWave();
  EXPECT_TRUE(log.Contains("no boss spawn groups"));
  EXPECT_EQ(s.BossGroupOfWave(), nullptr);
}

}  // namespace
}  // namespace ev::test
