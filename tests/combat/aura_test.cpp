// Auras: stats in place before the first read, status overrides, periodic skills from the
// carrier or a proxy, the stop at death, and picks that never combine conflicting auras.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/aura_controller.h"
#include "combat/combat_fixture.h"

namespace ev::test {
namespace {

using json = nlohmann::json;

class AuraTest : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    // AU_Steady names AU_Immune as conflicting, but AU_Immune lists nothing back. That one-sided
    // entry is what the picking test relies on.
    AddAssets(R"([
      {"kind": "Prefab", "name": "FE_Proxy", "components": [{"type": "FakeEntity"}, {"type": "Collider2D", "radius": 0.05}]},
      {"kind": "Skill", "name": "SK_Pulse", "Actions": [{"kind": "A_Attack", "Shape": "CIRCLE", "TargetType": "SELF", "AttackSize": [1.5, 0]}]},
      {"kind": "AuraObject", "name": "AU_Double", "ExtraStats": [{"Type": "ST_Health", "ValueType": 3, "Value": 2}]},
      {"kind": "AuraObject", "name": "AU_Immune", "OverrideStatus": true, "CustomStatus": "IMMUNE"},
      {"kind": "AuraObject", "name": "AU_Steady", "OverrideStatus": true, "CustomStatus": ["PUSHABLE", "UNINTERRUPTIBLE"],
       "ConflictingAuras": ["AU_Immune"]},
      {"kind": "AuraObject", "name": "AU_Pulse", "AuraSkill": "SK_Pulse", "MaxCooldown": 1, "UseFakeEntity": false},
      {"kind": "AuraObject", "name": "AU_ProxyPulse", "AuraSkill": "SK_Pulse", "MaxCooldown": 1, "FakeEntityPtr": "FE_Proxy"}
    ])");
  }
  AuraObject* A(const std::string& n) { return Assets().Get<AuraObject>(n); }
  // The carrier has 100 health and 10 attack damage, so one pulse is expected to take 10 from a
  // target. No faction is given here, yet the proxy test expects ENEMY.
  Entity* Carrier(Vec2 p = {0, 0}) {
    return MakeUnit({{"type", "Zombie"}, {"Stats", BasicStats(100, 10)}, {"Status", "PUSHABLE"}}, p, 0.3f);
  }
  Entity* Hero(Vec2 p) { return MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(1000)}}, p, 0.3f); }
};

TEST_F(AuraTest, ExtraStatsApplyBeforeTheFirstStatRead) {
  Entity* c = Carrier();
  // The aura is added before the first Step, because MakeUnit's units start there. Health must
  // then begin at the changed maximum: 100 doubled is 200, for both the maximum and the current
  // value.
  c->GetNode().AddComponent<AuraController>()->AddAuras({A("AU_Double")});
  Step();
  EXPECT_FLOAT_EQ(c->GetMaxHealth(), 200);
  EXPECT_FLOAT_EQ(c->GetCurHealth(), 200) << "the carrier starts at full doubled health";
}

TEST_F(AuraTest, TheLastStatusOverrideWins) {
  Entity* c = Carrier();
  c->GetNode().AddComponent<AuraController>()->AddAuras({A("AU_Immune"), A("AU_Steady")});
  // Status is read without a Step, so the override has to take effect during AddAuras. The two
  // names in AU_Steady's list combine into one flag value, 1 | 16. AddAuras is also given two
  // conflicting auras here and lets the later one win; the conflict check belongs to PickAuras.
  EXPECT_EQ(c->Status, static_cast<Entity::StatusTypes>(1 | 16));
  Entity* d = Carrier({1, 1});
  d->GetNode().AddComponent<AuraController>()->AddAuras({A("AU_Steady"), A("AU_Immune")});
  EXPECT_EQ(d->Status, Entity::StatusTypes::IMMUNE);
}

TEST_F(AuraTest, SkillFiresEveryPeriodFromTheCarrier) {
  Entity* c = Carrier();
  Entity* h = Hero({0.8f, 0});
  auto* ctrl = c->GetNode().AddComponent<AuraController>();
  // AU_Double changes health only, so the pulse still deals 10 while both auras are attached.
  ctrl->AddAuras({A("AU_Pulse"), A("AU_Double")});
  Step();
  // The checks sit about 0.1 s either side of the 1 s period, so a frame of rounding cannot decide
  // them: no pulse at 0.9 s, one by 1.1 s, two by 2.1 s.
  StepSeconds(0.9);
  EXPECT_FLOAT_EQ(h->GetCurHealth(), 1000) << "the first pulse comes one period after the spawn";
  StepSeconds(0.2);
  EXPECT_FLOAT_EQ(h->GetCurHealth(), 990);
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(h->GetCurHealth(), 980);
}

TEST_F(AuraTest, ProxyFiresWithTheCarriersStatsAndFollowsIt) {
  Entity* c = Carrier();
  // The hero is 3.3 away from the carrier's first position, beyond the 1.5 attack size plus its
  // own 0.3 radius. After the carrier moves to x = 2 the gap is 1.3, so a hit proves that the
  // proxy moved too.
  Entity* h = Hero({3.3f, 0});
  auto* ctrl = c->GetNode().AddComponent<AuraController>();
  ctrl->AddAuras({A("AU_ProxyPulse")});
  ASSERT_EQ(ctrl->Proxies().size(), 1u);
  Node* proxy = ctrl->Proxies()[0].Get();
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->GetComponent<Entity>()->Faction, Entity::FactionTypes::ENEMY);
  c->GetNode().SetPosition(Vec2{2, 0});
  Step();
  StepSeconds(1.1);
  EXPECT_NEAR(proxy->Position2D().x, 2, 1e-4f);
  EXPECT_FLOAT_EQ(h->GetCurHealth(), 990) << "the proxy hits with the carrier's damage, where the carrier stands";
  // The damage is credited to the carrier, although the proxy runs the skill.
  EXPECT_DOUBLE_EQ(c->DamageDealt(), 10);
  // The Ref is taken while the proxy still exists. It turns false once the node is destroyed,
  // whereas the raw pointer could no longer be used.
  Ref<Node> p(proxy);
  c->Damage(nullptr, 1000, true);
  Step(2);
  EXPECT_FALSE(p) << "the proxy goes with the controller";
  // Two seconds would hold further pulses at a 1 s period, so unchanged health shows that the
  // firing has ended.
  StepSeconds(2);
  EXPECT_FLOAT_EQ(h->GetCurHealth(), 990) << "a dead carrier's auras stop";
}

TEST_F(AuraTest, DeadCarrierStopsInTheFrameItDies) {
  Entity* c = Carrier();
  Entity* h = Hero({0.8f, 0});
  auto* ctrl = c->GetNode().AddComponent<AuraController>();
  ctrl->AddAuras({A("AU_Pulse")});
  Step();
  StepSeconds(0.9);  // the pulse is due at 1 s
  c->Damage(nullptr, 1000, true);
  StepSeconds(0.5);
  EXPECT_TRUE(ctrl->Stopped());
  EXPECT_FLOAT_EQ(h->GetCurHealth(), 1000);
}

TEST_F(AuraTest, AuraWithoutSkillNeverFires) {
  Entity* c = Carrier();
  auto* ctrl = c->GetNode().AddComponent<AuraController>();
  ctrl->AddAuras({A("AU_Double")});
  ctrl->AddAuras({});  // an empty list changes nothing
  Step();
  StepSeconds(3);
  ASSERT_EQ(ctrl->Auras.size(), 1u);
  // The cooldown must still be 0 after 3 s, so an aura without a skill is not even timed.
  EXPECT_FLOAT_EQ(ctrl->Auras[0].currentCooldown, 0);
}

TEST_F(AuraTest, PicksNeverCombineConflictingAuras) {
  std::vector<AuraObject*> pool{A("AU_Immune"), A("AU_Steady"), A("AU_Double"), A("AU_Pulse")};
  EXPECT_TRUE(A("AU_Immune")->ConflictsWith(A("AU_Steady"))) << "listed on one side is enough";
  Rng rng(5);
  for (int i = 0; i < 200; ++i) {
    // Three is the most this pool allows: AU_Double, AU_Pulse and one of the conflicting pair.
    // Each draw must therefore fill the request without taking both; asking for four returns a
    // shorter list instead of breaking the rule.
    auto picked = AuraController::PickAuras(pool, 3, &rng);
    ASSERT_EQ(picked.size(), 3u);
    const bool immune = std::count(picked.begin(), picked.end(), A("AU_Immune")) > 0;
    const bool steady = std::count(picked.begin(), picked.end(), A("AU_Steady")) > 0;
    EXPECT_FALSE(immune && steady);
  }
  EXPECT_EQ(AuraController::PickAuras(pool, 4, &rng).size(), 3u) << "a fourth would conflict";
}

}  // namespace
}  // namespace ev::test
