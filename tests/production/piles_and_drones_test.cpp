/*
 * Exercises resource piles, the manager that places and finds them, and the drones that mine them,
 * in a small scene stepped by hand. Each test puts piles at chosen points through Manager(), then
 * either taps them directly or raises ST_Drone_Count and calls UpdateDroneCount so that drones do
 * the hitting. Results are read from the ledger, the mined statistics and the state of the piles
 * and drones. Stats have to be set before UpdateDroneCount, and frames stepped after it, before
 * the drones can be checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "combat/tapping/tap_manager.h"
#include "engine/object_pool.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/presentation/sprite.h"
#include "engine/prefab.h"
#include "production/drone.h"
#include "production/production_fixture.h"
#include "production/resource_pile.h"
#include "production/resource_pile_manager.h"
#include "research/skill_manager.h"
#include "run/camera_controller.h"

namespace ev::test {

namespace {
// Both ends of every HealthRange are equal, so a pile's health is fixed and hits can be counted
// exactly. PilesPerEncounter is [0, 0] so that the manager adds no piles of its own. P_Pile has no
// SpriteHarvested and no GiveResourcePerTap, while P_PileOnce sets both; the two prefabs cover the
// two ways of paying and of looking when broken.
const char* kAssets = R"([
  {"kind": "StatType", "name": "ST_Drone_Count"}, {"kind": "StatType", "name": "ST_Drone_Mining_Speed"},
  {"kind": "StatType", "name": "ST_Drone_Mining_Damage"}, {"kind": "StatType", "name": "ST_Drone_Movement_Speed"},
  {"kind": "StatType", "name": "ST_Drone_Tap_Damage"},
  {"kind": "ResourceType", "name": "RT_Ore"}, {"kind": "ResourceType", "name": "RT_MineEXP"},
  {"kind": "SkillType", "name": "SKT_Mine", "RT_EXP": "RT_MineEXP"},
  {"kind": "SkillManagerSettings", "name": "SkillManager", "SKT_Mining": "SKT_Mine"},
  {"kind": "Prefab", "name": "P_Pile", "components": [
    {"type": "ResourcePile", "Name": "Ore pile", "HealthRange": [3, 3],
     "Resources": [{"Type": "RT_Ore", "Amount": 5}, {"Type": "RT_MineEXP", "Amount": 2}]},
    {"type": "Collider2D", "shape": "Circle", "radius": 0.5}],
   "children": [{"name": "Sprite", "components": [{"type": "Sprite", "sprite": "pile_copper"}]}]},
  {"kind": "Prefab", "name": "P_PileOnce", "components": [
    {"type": "ResourcePile", "HealthRange": [2, 2], "GiveResourcePerTap": false, "SpriteHarvested": "pile_rubble",
     "Resources": [{"Type": "RT_Ore", "Amount": 7}]},
    {"type": "Collider2D", "shape": "Circle", "radius": 0.5}],
   "children": [{"name": "Sprite", "components": [{"type": "Sprite", "sprite": "pile_copper"}]}]},
  {"kind": "Prefab", "name": "P_Drone", "components": [
    {"type": "Drone", "Stats": [{"Type": "ST_Drone_Mining_Speed", "Value": 2}, {"Type": "ST_Drone_Mining_Damage", "Value": 1},
                                {"Type": "ST_Drone_Movement_Speed", "Value": 50}, {"Type": "ST_Drone_Tap_Damage", "Value": 2}]}]},
  {"kind": "Prefab", "name": "P_Piles", "components": [{"type": "ResourcePileManager",
    "ST_Drone_Mining_Speed": "ST_Drone_Mining_Speed", "ST_Drone_Mining_Damage": "ST_Drone_Mining_Damage",
    "ST_Drone_Movement_Speed": "ST_Drone_Movement_Speed", "ST_Drone_Tap_Damage": "ST_Drone_Tap_Damage",
    "ST_Drone_Count": "ST_Drone_Count", "DronePrefab": "P_Drone", "DroneSlots": 4, "PilesPerEncounter": [0, 0]}]}
])";

class PilesTest : public ProductionFixture {
 protected:
  // The assets come first because the SkillManager is built from settings looked up among them.
  // The stat source is set after that manager exists, so the values given through SetStat are the
  // ones in force.
  void SetUp() override {
    ProductionFixture::SetUp();
    AddAssets(kAssets);
    ledger = CreateNode("Ledger")->AddComponent<ResourceManager>();
    CreateNode("Research")->AddComponent<SkillManager>(Assets().Get<SkillManagerSettings>("SkillManager"),
                                                      std::vector<SkillObject*>{});
    PlayerStatSource::Set(&stats);  // hand-set player stats over the research manager's
    CreateNode("Pool")->AddComponent<ObjectPool>();
    camera = CreateNode("Camera")->AddComponent<CameraController>();
    camera->AutoZoom = false;  // view (-5.6, -8) to (5.6, 8)
    // Without drones, tests that tap by hand see no hits but their own.
    SetStat("ST_Drone_Count", 0);
  }
  // Creates the manager on first use and returns the same one afterwards. A test can therefore set
  // stats before the manager starts, and the wave window test never builds one.
  ResourcePileManager& Manager() {
    if (!manager) {
      manager = GetScene().Instantiate(*Assets().Get<Prefab>("P_Piles"))->GetComponent<ResourcePileManager>();
      Step();  // its start places the zone's piles (none here) before a test places its own
    }
    return *manager;
  }
  ResourcePile* Place(Vec2 at, const std::string& kind = "P_Pile") {
    return Manager().PlacePile(Assets().Get<Prefab>(kind), at);
  }
  double Amount(const std::string& n) { return ledger->GetAmount(Assets().Get<ResourceType>(n)); }
  double Mined(const std::string& key) {
    return StatisticManager::GetStatistic(StatisticManager::StatisticTypes::MINED, key);
  }
  // Drones in the manager's list may be switched off, so only those whose node is active count as
  // out working.
  std::vector<Drone*> ActiveDrones() {
    std::vector<Drone*> out;
    for (Drone* d : Manager().Drones)
      if (d->GetNode().ActiveSelf()) out.push_back(d);
    return out;
  }

  ResourceManager* ledger = nullptr;
  CameraController* camera = nullptr;
  // Null until the first call of Manager(); go through that method instead of reading the field.
  ResourcePileManager* manager = nullptr;
};

// x and y are the two ends of the wave window handed to WaveAllowed.
struct WindowCase {
  int x, y, wave;
  bool allowed;
};
// Expected number of active drones for a stat value; it cannot pass the four DroneSlots of
// P_Piles.
struct CountCase {
  float stat;
  int active;
};
}  // namespace

// The start is included and the end is not: {5, 10} admits waves 5 and 9 but refuses 4 and 10. An
// end of -1 is open, so {-1, 3} admits wave 2 and {7, -1} has no upper limit.
TEST_F(PilesTest, WaveWindowAdmitsFromItsStartToJustBeforeItsEnd) {
  for (const WindowCase c : {WindowCase{5, 10, 4, false}, WindowCase{5, 10, 5, true}, WindowCase{5, 10, 9, true},
                             WindowCase{5, 10, 10, false}, WindowCase{-1, -1, 1, true}, WindowCase{-1, -1, 999, true},
                             WindowCase{-1, 3, 2, true}, WindowCase{-1, 3, 3, false}, WindowCase{7, -1, 7, true}})
    EXPECT_EQ(ResourcePile::WaveAllowed({c.x, c.y}, c.wave), c.allowed) << c.x << ", " << c.y << " at " << c.wave;
}

// With health 3, the first two hits pay 5 ore and 2 experience each, giving 10 and 4. The mined
// statistic takes a single portion of 5 at the break, not the 10 ore that was paid.
TEST_F(PilesTest, PerTapPileShakesAndPaysEveryHitButTheLastAndCountsOneMinedWhenItBreaks) {
  ResourcePile* p = Place({0, 0});
  p->Tap(1);
  EXPECT_TRUE(p->IsShaking());
  p->Tap(1);
  EXPECT_EQ(Amount("RT_Ore"), 10);
  EXPECT_EQ(Mined("all"), 0);
  p->Tap(1);  // breaks: no more pay, counted once (experience left out)
  p->Tap(1);
  EXPECT_EQ(Amount("RT_Ore"), 10);
  EXPECT_EQ(Amount("RT_MineEXP"), 4);
  EXPECT_EQ(Mined("all"), 5);
  EXPECT_EQ(Mined("RT_Ore"), 5);
  EXPECT_EQ(Mined("RT_MineEXP"), 0);
  EXPECT_FALSE(p->GetNode().ActiveSelf()) << "no harvested picture: hidden";
}

// Health is 2, so the first hit pays nothing and the second pays the whole 7. Having a harvested
// picture keeps the node active, which is why CanTap, and not the active flag, tells that the pile
// is used up.
TEST_F(PilesTest, OneTimePileAsRubblePaysOnlyOnTheBreakingHit) {
  ResourcePile* p = Place({0, 0}, "P_PileOnce");
  p->Tap(1);
  EXPECT_EQ(Amount("RT_Ore"), 0);
  p->Tap(1);
  EXPECT_EQ(Amount("RT_Ore"), 7);
  EXPECT_TRUE(p->GetNode().ActiveSelf());
  EXPECT_EQ(p->GetNode().Find("Sprite")->GetComponent<Sprite>()->spriteId, "pile_rubble");
  EXPECT_FALSE(p->CanTap());
}

// A per-tap pile pays for hits it survives, so if damage were not looked at, these five hits would
// bring 25 ore and could go on without end.
TEST_F(PilesTest, ZeroDamageHitsNeitherBreakNorPay) {
  ResourcePile* p = Place({0, 0});
  for (int i = 0; i < 5; ++i) p->Tap(0);
  EXPECT_EQ(Amount("RT_Ore"), 0);
  EXPECT_TRUE(p->Standing());
}

TEST_F(PilesTest, NearestPileOnScreenSkipsClaimedOnesUnlessAskedAndFirstPlacedWinsATie) {
  ResourcePile* far = Place({4, 6});
  ResourcePile* tieA = Place({-2, 0});
  ResourcePile* tieB = Place({2, 0});
  Place({0, 30});                          // off screen
  ResourcePile* edge = Place({5.625f, -8});  // on the corner: inside
  EXPECT_EQ(Manager().GetNearestResourcePile({0, 0}, false), tieA);
  tieA->BeingMined = true;
  EXPECT_EQ(Manager().GetNearestResourcePile({0, 0}, false), tieB);
  tieB->BeingMined = true;
  // Asked from near the corner because from the origin the pile at (4, 6), about 7.2 away, would
  // beat this one at about 9.8.
  EXPECT_EQ(Manager().GetNearestResourcePile({5, -7}, false), edge);
  edge->BeingMined = true;
  EXPECT_EQ(Manager().GetNearestResourcePile({0, 0}, false), far);
  far->BeingMined = true;
  // The pile at (0, 30) is still unclaimed here, so null shows that distance alone does not make a
  // pile eligible; it must be in view.
  EXPECT_EQ(Manager().GetNearestResourcePile({0, 0}, false), nullptr);
  EXPECT_EQ(Manager().GetNearestResourcePile({1.9f, 0}, true), tieB);
}

// Fractions are dropped, so 2.9 gives 2 and 0.5 gives none; 9 stops at the four slots, and NaN and
// negatives give none. One manager serves every case, so the count is also seen going down, as
// from 4 to 0 at the NaN case.
TEST_F(PilesTest, DroneCountIsTheStatCutToAnInteger) {
  for (const CountCase c : {CountCase{2.9f, 2}, CountCase{0.5f, 0}, CountCase{4, 4}, CountCase{9, 4},
                            CountCase{std::numeric_limits<float>::quiet_NaN(), 0}, CountCase{-3, 0}}) {
    SetStat("ST_Drone_Count", c.stat);
    Manager().UpdateDroneCount();
    Step(8);
    EXPECT_EQ(static_cast<int>(ActiveDrones().size()), c.active) << c.stat;
  }
}

TEST_F(PilesTest, TwoDronesShareTheOnePileAndBreakIt) {
  ResourcePile* p = Place({3, 3});
  SetStat("ST_Drone_Count", 2);
  Manager().UpdateDroneCount();
  Step(4);
  // Kept for the rest of the test, so the hit counts after the break come from the same two
  // drones.
  auto drones = ActiveDrones();
  ASSERT_EQ(drones.size(), 2u);
  Step(10);
  EXPECT_EQ(drones[0]->Pile(), p);
  EXPECT_EQ(drones[1]->Pile(), p);
  StepSeconds(2);  // two hits a second each, health 3
  EXPECT_FALSE(p->Standing());
  // Together the drones could land four hits in the first second. A sum of exactly 3 shows that no
  // hit is counted once the pile has broken.
  EXPECT_EQ(drones[0]->HitsMade() + drones[1]->HitsMade(), 3);
  EXPECT_EQ(Mined("all"), 5);
  Step(2);
  EXPECT_TRUE(drones[0]->IsParked());
}

TEST_F(PilesTest, APileAtTheViewsEdgeIsMinedOnlyWhileWithinAUnitOfTheView) {
  ResourcePile* p = Place({5.5f, 0});
  SetStat("ST_Drone_Count", 1);
  Manager().UpdateDroneCount();
  Step(20);
  Drone* d = ActiveDrones().at(0);
  ASSERT_TRUE(d->IsInRange());
  camera->SetHeight(-8.5f);  // the pile is 0.5 above the view now: still mined
  StepSeconds(0.6);
  EXPECT_EQ(d->HitsMade(), 1);
  camera->SetHeight(-9.5f);  // 1.5 above: the hit already waited for lands, then it is left alone
  StepSeconds(0.6);
  const int hits = d->HitsMade();
  EXPECT_LE(hits, 2);
  StepSeconds(2);
  EXPECT_FALSE(d->IsInRange());
  EXPECT_EQ(d->HitsMade(), hits);
  EXPECT_TRUE(p->Standing());
}

TEST_F(PilesTest, EveryTapHitsEachWorkingDronesPile) {
  ResourcePile* p = Place({1, 1});
  // Enough health to outlast the drones' own mining while they get into range.
  p->SetCurHealth(50);
  SetStat("ST_Drone_Count", 2);
  Manager().UpdateDroneCount();
  Step(12);
  for (Drone* d : ActiveDrones()) ASSERT_TRUE(d->IsInRange());
  // Read with no step before the taps, so regular mining hits cannot mix into the difference. Each
  // drone's Tap(1) takes 2, its tap damage in P_Drone, and two drones make 4.
  const float before = p->GetCurHealth();
  for (Drone* d : ActiveDrones()) d->Tap(1);  // the tap manager hands one tap to every drone
  EXPECT_FLOAT_EQ(p->GetCurHealth(), before - 4);
}

// ReadKinds drops unusable prefabs with a warning for each instead of failing the whole list.
// P_Pile gives no Weight and is still kept, so a missing weight does not count as 0.
TEST_F(PilesTest, PileKindsWithoutResourcesOrWeightAreNeverPlaced) {
  AddAssets(R"([
    {"kind": "Prefab", "name": "P_Empty", "components": [{"type": "ResourcePile", "Resources": []}]},
    {"kind": "Prefab", "name": "P_Weightless", "components": [{"type": "ResourcePile", "Weight": 0,
      "Resources": [{"Type": "RT_Ore", "Amount": 1}]}]},
    {"kind": "Prefab", "name": "P_Plain", "components": [{"type": "Sprite"}]}
  ])");
  // Has to exist before ReadKinds runs, or the warnings would not be captured.
  LogCapture log;
  auto kinds = ResourcePileManager::ReadKinds({Assets().Get<Prefab>("P_Empty"), Assets().Get<Prefab>("P_Weightless"),
                                               Assets().Get<Prefab>("P_Plain"), Assets().Get<Prefab>("P_Pile")});
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds[0].Template->name, "P_Pile");
  EXPECT_TRUE(log.Contains("Pile kind P_Empty pays no resources"));
  EXPECT_TRUE(log.Contains("Pile kind P_Weightless has weight 0"));
  EXPECT_TRUE(log.Contains("Pile kind P_Plain has no ResourcePile component"));
}

}  // namespace ev::test
