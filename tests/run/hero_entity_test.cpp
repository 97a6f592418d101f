#include <gtest/gtest.h>

#include "engine/prefab.h"
#include "research/skill_manager.h"
#include "run/camera_controller.h"
#include "run/game_manager.h"
#include "run/hero.h"
#include "run/hero_manager.h"
#include "run/run_fixture.h"
#include "run/spawn_manager.h"

namespace ev::test {
namespace {

class HeroEntity : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    AddAssets(WorldAssets());
  }
  Hero* Make(const std::string& prefab, Vec2 at) {
    Node* n = GetScene().Instantiate(*Assets().Get<Prefab>(prefab), Vec3{at, 0});
    return n->GetComponent<Hero>();
  }
  StatType* ST(const char* n) { return Assets().Get<StatType>(n); }
};

TEST_F(HeroEntity, StatsJoinResearchAndTheTierFromTheRoster) {
  HeroManager& hm = Heroes();
  Registry();
  Step();
  hm.UnlockHero("H_TWO");
  SetAmount("RT_Token_Two", 35);  // tier 2
  hm.CalculateHeroTier("H_TWO");
  Hero* h = Make("HT_Two", {0, 0});
  EXPECT_EQ(h->Faction, Entity::FactionTypes::PLAYER);
  EXPECT_TRUE(h->IsHero());
  Step();
  EXPECT_EQ(h->Tier, 2);
  // 80 health + 20 % per tier.
  EXPECT_NEAR(h->GetMaxHealth(), 80 * 1.4f, 1e-3);
  // Research: exemplar's first-equip perk (1) and H_TWO's tier-0 perk (2; the jump from tier 0
  // to 2 grants entry 2 only, which the fixture does not author). The hero has no damage of
  // its own, so its damage is the research total, scaled by its tier.
  EXPECT_NEAR(Research().GetStat(ST("ST_AttackDamage")), 3, 1e-5);
  EXPECT_NEAR(h->GetStat(ST("ST_AttackDamage"), nullptr, true), 3 * 1.4f, 1e-4);
}

TEST_F(HeroEntity, IdleStepChasesAVisibleEnemyOrWalksUp) {
  Registry();
  CameraController& cam = Camera();
  SpawnManager& spm = Spawner();
  spm.EndYLevel = 80;
  Step();
  cam.AutoZoom = false;
  Hero* h = Make("HT_Ex", {0, -5});
  Step(3);
  ASSERT_FALSE(h->IsDead());
  // Nothing to fight: it walks straight up.
  EXPECT_EQ(h->GetMoveDir().y, 1.0f);
  EXPECT_EQ(h->MoveType, Entity::MoveTypes::IDLE);
  // An enemy on screen: it gives chase.
  Entity* e = SpawnEnemy("E_Weak", {0, 2});
  Step(3);
  EXPECT_EQ(h->CurrentTarget(), e);
  EXPECT_NE(h->MoveType, Entity::MoveTypes::IDLE);
  // Past the end level and nothing in reach: it stands.
  e->Damage(nullptr, 1e6f, true);
  cam.SetHeight(95);
  h->GetNode().SetPosition(Vec2{0, 90});
  h->MoveType = Entity::MoveTypes::IDLE;
  Step(3);
  EXPECT_EQ(h->GetMoveDir().y, 0.0f);
}

TEST_F(HeroEntity, AWaveTransitionDropsTargetAndRestartsTheBehaviour) {
  Registry();
  Camera();
  Step();
  Hero* h = Make("HT_Ex", {0, -5});
  Entity* e = SpawnEnemy("E_Weak", {0, 2});
  Step(3);
  ASSERT_EQ(h->CurrentTarget(), e);
  Registry().SetEntityCanAct(false);  // as during a result: the fresh behaviour waits
  GameManager::OnWaveTransition().Raise();
  EXPECT_EQ(h->CurrentTarget(), nullptr);
  EXPECT_EQ(h->MoveType, Entity::MoveTypes::IDLE);
}

}  // namespace
}  // namespace ev::test
