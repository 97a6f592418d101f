// Projectiles: fans and angles, aim points, flights, homing, impact checks against factions.
#include <gtest/gtest.h>

#include "combat/actions/a_projectile.h"
#include "combat/combat_fixture.h"
#include "combat/fake_entity.h"
#include "combat/projectile_exit_point_provider.h"

namespace ev::test {
namespace {

using json = nlohmann::json;

// Sets up a stunned shooter at the origin with the hero as its target three units below. Tests
// describe a projectile with Action, run it through LastSkill and watch it with Flying.
class ProjectileTest : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    // The node scale of 0.4 shrinks the collider radius of 0.5 to 0.2. SK_Hit strikes a circle
    // around whoever runs it, so when run on the projectile it hits at the place of impact.
    AddAssets(R"([
      {"kind": "Prefab", "name": "PR_Test", "scale": [0.4, 0.4],
       "components": [{"type": "FakeEntity"}, {"type": "Collider2D", "radius": 0.5}]},
      {"kind": "Prefab", "name": "PR_Homing", "scale": [0.4, 0.4],
       "components": [{"type": "FakeEntityHomingBullet", "HomingSpeed": 4, "HomingIncreaseOverTime": 0.5},
                      {"type": "Collider2D", "radius": 0.5}]},
      {"kind": "Skill", "name": "SK_Hit", "Actions": [{"kind": "A_Attack", "Shape": "CIRCLE", "TargetType": "SELF", "AttackSize": [0.5, 0]}]}
    ])");
    shooter = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100, 10, 1, 0, 100)}}, {0, 0}, 0.3f);
    hero = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {0, -3}, 0.3f);
    Step();
    shooter->State = Entity::StateTypes::STUNNED;  // skills are run by hand
    shooter->SetTarget(hero);
  }
  // Registers a one-action skill under a new number and returns its action, for tests that call
  // the action directly. PR_Test is used unless the fields name another prefab.
  A_Projectile* Action(json fields) {
    fields["kind"] = "A_Projectile";
    if (!fields.contains("Projectile")) fields["Projectile"] = "PR_Test";
    Skill* s = AddSkill("SK_P" + std::to_string(++n), json::array({fields}));
    return dynamic_cast<A_Projectile*>(s->Actions.at(0));
  }
  // Builds the name from the current number, so it needs an earlier call to Action and returns the
  // skill of the latest one.
  Skill* LastSkill() { return Assets().Get<Skill>("SK_P" + std::to_string(n)); }
  // Searches by the FakeEntity type, which also finds homing bullets but leaves out the shooter
  // and the hero. The pointers are good only until the next Step, which may remove a projectile.
  std::vector<Entity*> Flying() {
    std::vector<Entity*> out;
    for (auto* f : GetScene().FindObjectsOfType<FakeEntity>()) out.push_back(f);
    return out;
  }
  Entity* shooter = nullptr;
  Entity* hero = nullptr;
  int n = 0;
};

TEST_F(ProjectileTest, AutoAngleFansOutEvenly) {
  A_Projectile* p = Action({{"ProjectileCount", 3}, {"AutoAngle", true}});
  EXPECT_FLOAT_EQ(p->ProjectileAngle(0, {0, 1}, 0), 0);
  // The full circle is shared out among the projectiles: 360 / 3 = 120 degrees for each index.
  EXPECT_FLOAT_EQ(p->ProjectileAngle(1, {0, 1}, 0), 120);
  EXPECT_FLOAT_EQ(p->ProjectileAngle(2, {0, 1}, 0), 240);
}

TEST_F(ProjectileTest, FixedFanIsCentredOnTheTargetDirection) {
  // Half the fan's width is taken off the target's angle, 3 x 15 / 2 = 22.5, and each index adds
  // 15. For a target on the right the middle shot gets 90 - 22.5 + 15 = 82.5.
  A_Projectile* p = Action({{"ProjectileCount", 3}, {"AutoAngle", false}, {"FixedAngle", 15}, {"AutoAngleTowardsTarget", true}});
  // Target straight up: angle 0; to the right: 90 (0 up, 90 right).
  EXPECT_FLOAT_EQ(p->ProjectileAngle(0, {0, 1}, 0), -22.5f);
  EXPECT_FLOAT_EQ(p->ProjectileAngle(1, {0, 1}, 0), -7.5f);
  EXPECT_FLOAT_EQ(p->ProjectileAngle(2, {0, 1}, 0), 7.5f);
  EXPECT_NEAR(p->ProjectileAngle(1, {1, 0}, 0), 82.5f, 1e-4f);
  EXPECT_NEAR(p->ProjectileAngle(1, {0, -1}, 0), 172.5f, 1e-4f);
}

TEST_F(ProjectileTest, TargetPosFlightEndsOneUnitOutAndRunsTheImpactThere) {
  Action({{"TargetType", "TARGET_POS"}, {"MoveAtConstantSpeed", true}, {"TravelSpeed", 2}, {"AutoAngle", false},
          {"SkillOnImpact", "SK_Hit"}, {"ExecuteImpactSkillOnProjectile", true}, {"UseShootersStats", true}});
  const RoutineHandle h = shooter->RunSkill(LastSkill());
  Step();
  ASSERT_EQ(Flying().size(), 1u);
  Entity* proj = Flying()[0];
  EXPECT_EQ(proj->Faction, Entity::FactionTypes::ENEMY);
  EXPECT_TRUE(proj->HasStatus(Entity::StatusTypes::UNTARGETABLE));
  EXPECT_FALSE(proj->CanAct);
  Vec2 last;
  // One unit at speed 2 takes about 30 frames, and the limit of 40 keeps a flight that never ends
  // from hanging the test. The position is saved before each Step because the projectile is gone
  // after the last one.
  for (int i = 0; i < 40 && !Flying().empty(); ++i) {
    last = Flying()[0]->Position();
    Step();
  }
  EXPECT_TRUE(Flying().empty());
  EXPECT_NEAR(last.x, 0, 0.05f);
  EXPECT_NEAR(last.y, 0.8f, 0.25f) << "aim point is one unit straight up (angle 0)";
  EXPECT_FLOAT_EQ(hero->GetCurHealth(), 100) << "the impact at the aim point is far from the hero";
  // The routine that ran the skill gets one more frame to notice that the flight is over.
  Step();
  EXPECT_FALSE(GetScene().Routines().IsRunning(h)) << "the action ended with the flight";
}

TEST_F(ProjectileTest, AutoAimFollowsTheTargetAndHitsWithTheShootersDamage) {
  Action({{"TargetType", "AUTO_AIM"}, {"MoveAtConstantSpeed", true}, {"TravelSpeed", 6}, {"SkillOnImpact", "SK_Hit"},
          {"ExecuteImpactSkillOnProjectile", true}, {"UseShootersStats", true}});
  shooter->RunSkill(LastSkill());
  Step(5);
  // The hero moves while the shot is under way. A shot aimed at the old place would miss, as the
  // impact reaches only 0.5 around the projectile.
  hero->GetNode().SetPosition(Vec2{2, -3});
  StepSeconds(1.5);
  // The 10 is the shooter's attack damage, taken over through UseShootersStats: 100 - 10 = 90.
  EXPECT_FLOAT_EQ(hero->GetCurHealth(), 90);
  EXPECT_DOUBLE_EQ(shooter->DamageDealt(), 10) << "a projectile's damage counts for its shooter";
}

TEST_F(ProjectileTest, KeepGoingFliesStraightUntilItsLifeEnds) {
  A_Projectile* p = Action({{"TargetType", "TARGET_POS"}, {"MoveAtConstantSpeed", true}, {"TravelSpeed", 2}, {"AutoAngle", false},
                            {"KeepGoingIfTargetDied", true}, {"MaxLifeSpan", 0}});
  EXPECT_FLOAT_EQ(p->LifeSpan(), 5) << "0 reads as 5";
  shooter->RunSkill(LastSkill());
  StepSeconds(4.5);
  ASSERT_EQ(Flying().size(), 1u);
  // After 4.5 s at speed 2 it is about 9 units up, far past the aim point one unit out where a
  // flight without KeepGoingIfTargetDied ends.
  EXPECT_GT(Flying()[0]->Position().y, 8.0f);
  // Brings the total to 5.2 s, just past the life span of 5.
  StepSeconds(0.7);
  EXPECT_TRUE(Flying().empty());
}

TEST_F(ProjectileTest, ImpactChecksFindTheOtherFactionAndNeverTheDead) {
  Entity* ally = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {0, 1}, 0.3f);
  Entity* deadHero = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {1, 1}, 0.3f);
  Step();
  deadHero->Damage(nullptr, 1000, true);
  Entity* enemyShot = Flying().empty() ? nullptr : Flying()[0];
  (void)enemyShot;
  // The projectile is placed by hand, because the check is static and needs just an entity and the
  // faction to look for. It starts right on top of the ally.
  Node* n = GetScene().Instantiate(*Assets().Get<Prefab>("PR_Test"), Vec3{0, 1, 0});
  auto* shot = n->GetComponent<Entity>();
  shot->SetFaction(Entity::FactionTypes::ENEMY);
  EXPECT_EQ(A_Projectile::CheckForCollision(shot, Entity::FactionTypes::PLAYER), nullptr) << "only its own side nearby";
  n->SetPosition(Vec2{1, 1});
  EXPECT_EQ(A_Projectile::CheckForCollision(shot, Entity::FactionTypes::PLAYER), nullptr) << "the dead are not found";
  n->SetPosition(Vec2{0, -2.8f});
  EXPECT_EQ(A_Projectile::CheckForCollision(shot, Entity::FactionTypes::PLAYER), hero);
  A_Projectile* p = Action({});
  EXPECT_EQ(p->OpposingFaction(Entity::FactionTypes::ENEMY), Entity::FactionTypes::PLAYER);
  EXPECT_EQ(p->OpposingFaction(Entity::FactionTypes::PLAYER), Entity::FactionTypes::ENEMY);
  // A neutral shooter has no opposite side of its own and is set against the player.
  EXPECT_EQ(p->OpposingFaction(Entity::FactionTypes::NEUTRAL), Entity::FactionTypes::PLAYER);
  (void)ally;
}

TEST_F(ProjectileTest, CheckedFlightStopsAtTheFirstOpponentInTheWay) {
  // Stands half way to the hero. The hero is 1.5 units further on, outside the 0.5 circle of the
  // impact, so damage to the hero would mean the shot had flown through.
  Entity* blocker = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {0, -1.5f}, 0.3f);
  Step();
  // Set again after the blocker has joined, so the shot is aimed at the hero and meets the blocker
  // only on its way.
  shooter->SetTarget(hero);
  Action({{"TargetType", "AUTO_AIM"}, {"MoveAtConstantSpeed", true}, {"TravelSpeed", 3}, {"CheckForImpact", true},
          {"SkillOnImpact", "SK_Hit"}, {"ExecuteImpactSkillOnProjectile", true}, {"UseShootersStats", true}});
  shooter->RunSkill(LastSkill());
  StepSeconds(2);
  EXPECT_LT(blocker->GetCurHealth(), 100);
  EXPECT_FLOAT_EQ(hero->GetCurHealth(), 100);
}

TEST_F(ProjectileTest, TimedBlendArrivesAfterOneOverSpeedSeconds) {
  // MoveAtConstantSpeed is left out, so TravelSpeed sets the duration and not the speed: 1 / 2 =
  // 0.5 s for any distance. The waits add up to 0.6 s, just past the arrival.
  Action({{"TargetType", "AUTO_AIM"}, {"TravelSpeed", 2}, {"SkillOnImpact", "SK_Hit"}, {"ExecuteImpactSkillOnProjectile", true},
          {"UseShootersStats", true}});
  shooter->RunSkill(LastSkill());
  StepSeconds(0.25);
  ASSERT_EQ(Flying().size(), 1u);
  // Half way after half the time (the flight took its first step when it was fired).
  EXPECT_NEAR(Flying()[0]->Position().y, -1.5f, 0.15f);
  StepSeconds(0.35);
  EXPECT_TRUE(Flying().empty());
  EXPECT_FLOAT_EQ(hero->GetCurHealth(), 90);
}

TEST_F(ProjectileTest, HomingTurnsTowardsAMovingTarget) {
  Action({{"Projectile", "PR_Homing"}, {"TargetType", "AUTO_AIM"}, {"TravelSpeed", 4}, {"SkillOnImpact", "SK_Hit"},
          {"ExecuteImpactSkillOnProjectile", true}, {"UseShootersStats", true}});
  shooter->GetNode().SetLocalRotation(0);  // starts flying up, away from the hero below
  shooter->RunSkill(LastSkill());
  Step(3);
  ASSERT_EQ(Flying().size(), 1u);
  EXPECT_GT(Flying()[0]->Position().y, 0) << "leaves along the exit node's up direction";
  // Moves the hero sideways during the flight, so the bullet has to turn round and also correct
  // its course to score the hit.
  hero->GetNode().SetPosition(Vec2{2.5f, -2});
  StepSeconds(3);
  EXPECT_TRUE(Flying().empty());
  EXPECT_FLOAT_EQ(hero->GetCurHealth(), 90);
}

TEST_F(ProjectileTest, NoTargetFiresNothingAndExitPointsTakeTurns) {
  // The setup gave the shooter a target, which has to be removed to reach this case. The action
  // then creates no projectile, although two are asked for.
  shooter->SetTarget(nullptr);
  Action({{"ProjectileCount", 2}});
  shooter->RunSkill(LastSkill());
  Step();
  EXPECT_TRUE(Flying().empty());

  Node* s = CreateNode("Gun");
  for (int i = 0; i < 3; ++i) CreateNode("P" + std::to_string(i), s)->SetLocalPosition({static_cast<float>(i), 0, 0});
  auto* provider = s->AddComponent<ProjectileExitPointProvider>();
  provider->ExitPointsNormal = {s->Find("P0"), s->Find("P1"), s->Find("P2")};
  // Each call moves on to the next point and the fourth starts over at P0, so the order of these
  // checks matters. The other list was left empty, and asking for it gives null.
  EXPECT_EQ(provider->GetExitPoint(false), s->Find("P0"));
  EXPECT_EQ(provider->GetExitPoint(false), s->Find("P1"));
  EXPECT_EQ(provider->GetExitPoint(false), s->Find("P2"));
  EXPECT_EQ(provider->GetExitPoint(false), s->Find("P0"));
  EXPECT_EQ(provider->GetExitPoint(true), nullptr);
}

TEST_F(ProjectileTest, FanOfThreeLeavesInThreeDirections) {
  // KeepGoingIfTargetDied lets the shots fly on past the aim point, which they reach at about the
  // time of the check. A life span of 1 s keeps them in the scene until then.
  Action({{"TargetType", "TARGET_POS"}, {"MoveAtConstantSpeed", true}, {"TravelSpeed", 2}, {"ProjectileCount", 3}, {"AutoAngle", true},
          {"KeepGoingIfTargetDied", true}, {"MaxLifeSpan", 1}});
  shooter->RunSkill(LastSkill());
  StepSeconds(0.5);
  auto shots = Flying();
  ASSERT_EQ(shots.size(), 3u);
  int up = 0, lowerRight = 0, lowerLeft = 0;
  for (Entity* e : shots) {
    const Vec2 p = e->Position();
    // Each shot is about one unit out, at angles 0, 120 and 240 with 0 up and 90 right: near (0,
    // 1), (0.87, -0.5) and (-0.87, -0.5). The limits of 0.5 tell these apart.
    if (p.y > 0.5f) ++up;
    else if (p.x > 0.5f) ++lowerRight;
    else if (p.x < -0.5f) ++lowerLeft;
  }
  EXPECT_EQ(up, 1);
  EXPECT_EQ(lowerRight, 1);
  EXPECT_EQ(lowerLeft, 1);
}

}  // namespace
}  // namespace ev::test
