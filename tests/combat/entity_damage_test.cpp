// Damage, critical hits, healing, immunity, dead targets and the kill statistic.
#include <gtest/gtest.h>


#include "combat/combat_fixture.h"
#include "core/statistic_manager.h"
#include "engine/log.h"
#include "engine/presentation/deferred_looks.h"
#include "engine/random.h"

namespace ev::test {
namespace {

// A seed whose first whole-number roll in [0, 101) is `roll`.
uint64_t SeedForRoll(int roll) {
  // Seeds are tried from 0 up, and each try restarts the generator, so the state left behind has
  // already used up the roll. Callers must call InitState with the returned seed again before the
  // code under test draws its number.
  for (uint64_t s = 0; s < 100000; ++s) {
    Random::InitState(s);
    if (Random::Range(0, 101) == roll) return s;
  }
  ADD_FAILURE() << "no seed rolls " << roll;
  return 0;
}

class EntityDamageTest : public CombatFixture {
 protected:
  // critDamage is a factor: 2 turns a hit of 10 into 20. The crit stats are added here because
  // BasicStats has none.
  Entity* Attacker(float critChance, float critDamage, float superCrit = 0) {
    auto stats = BasicStats(100);
    stats.push_back(S("ST_CritChance", critChance));
    stats.push_back(S("ST_CritDamage", critDamage));
    stats.push_back(S("ST_SuperCritChance", superCrit));
    return MakeUnit({{"Faction", "PLAYER"}, {"Stats", stats}}, {-3, 0});
  }
  Entity* Victim(float hp = 1000, const char* status = "PUSHABLE") {
    return MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(hp)}, {"Status", status}}, {3, 0});
  }
};

TEST_F(EntityDamageTest, CritChanceMustExceedTheRoll) {
  // Chance 100 crits on a roll of 99 and not on 100; the roll includes 100.
  struct Case {
    int roll;
    float chance;
    float expectedLoss;
  } cases[] = {{99, 100, 20}, {100, 100, 10}, {0, 0.5f, 20}, {0, 0, 10}, {50, 50, 10}, {50, 51, 20}};
  for (const Case& c : cases) {
    Entity* a = Attacker(c.chance, 2.0f);
    Entity* v = Victim();
    Step();
    const uint64_t seed = SeedForRoll(c.roll);
    // Reseeded right before the hit, with no Step between, so that the crit roll is the first
    // number drawn. A chance of 0.5 still beats a roll of 0, while 50 against 50 does not.
    Random::InitState(seed);
    v->Damage(a, 10, true);
    EXPECT_FLOAT_EQ(1000 - v->GetCurHealth(), c.expectedLoss) << "roll " << c.roll << " chance " << c.chance;
  }
}

TEST_F(EntityDamageTest, DamageRoundsHalvesToEven) {
  Entity* v = Victim();
  Step();
  float last = 0;
  v->OnHealthUpdate.Subscribe([&](float d) { last = d; });
  // 10.5 goes down to 10 and 11.5 up to 12, each to the even neighbour; rounding halves up would
  // take 11 first. The event carries the rounded loss with a minus sign.
  v->Damage(nullptr, 10.5f, true);
  EXPECT_FLOAT_EQ(v->GetCurHealth(), 990);
  EXPECT_FLOAT_EQ(last, -10);
  v->Damage(nullptr, 11.5f, true);
  EXPECT_FLOAT_EQ(v->GetCurHealth(), 978);
  EXPECT_FLOAT_EQ(last, -12);
}

TEST_F(EntityDamageTest, CritFactorRoundsThenSuperCritDoubles) {
  Entity* crit = Attacker(100, 1.5f, 0);
  Entity* super = Attacker(100, 1.5f, 100);
  Entity* v = Victim();
  Step();
  Random::InitState(SeedForRoll(3));
  v->Damage(crit, 5, true);  // 7.5 -> 8
  EXPECT_FLOAT_EQ(1000 - v->GetCurHealth(), 8);
  Random::InitState(SeedForRoll(3));
  // The crit is rounded before it is doubled: 5 x 1.5 = 7.5, then 8, then 16. Doubling first would
  // give 15.
  v->Damage(super, 5, true);  // 2 x 8
  EXPECT_FLOAT_EQ(1000 - 8 - v->GetCurHealth(), 16);
}

TEST_F(EntityDamageTest, ImmuneTakesNothingAndRaisesNothing) {
  Entity* v = Victim(100, "IMMUNE");
  Step();
  int events = 0;
  v->OnHealthUpdate.Subscribe([&](float) { ++events; });
  v->Damage(nullptr, 50, false);
  // Victims are PUSHABLE by default; here the push is refused too, which shows in the state
  // staying NORMAL.
  v->Push({5, 0}, true);
  EXPECT_FLOAT_EQ(v->GetCurHealth(), 100);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(v->State, Entity::StateTypes::NORMAL);
}

TEST_F(EntityDamageTest, DeadTargetKeepsHealthButStillReportsTheRoundedHit) {
  Entity* v = Victim(10);
  Step();
  v->Damage(nullptr, 50, true);
  ASSERT_TRUE(v->IsDead());
  std::vector<float> seen;
  // Subscribed after the killing blow, so seen holds only what a dead unit reports.
  v->OnHealthUpdate.Subscribe([&](float d) { seen.push_back(d); });
  v->Damage(nullptr, 7.5f, true);
  EXPECT_FLOAT_EQ(v->GetCurHealth(), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FLOAT_EQ(seen[0], -8);
  v->Heal(nullptr, 20, true);  // a corpse is not healed but the event still goes out
  EXPECT_FLOAT_EQ(v->GetCurHealth(), 0);
  EXPECT_FLOAT_EQ(seen.back(), 20);
}

TEST_F(EntityDamageTest, OnlyPlayerKillsCountTowardsKilled) {
  Entity* player = Attacker(0, 1);
  Entity* enemy = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(10)}}, {0, 2});
  Entity* a = Victim(5), *b = Victim(5), *c = Victim(5);
  b->SetFaction(Entity::FactionTypes::PLAYER);
  Step();
  const auto killed = [] { return StatisticManager::GetStatistic(StatisticManager::StatisticTypes::KILLED, "all"); };
  // Counted as a difference, since the statistic may already hold kills from before this test.
  const double before = killed();
  a->Damage(player, 10, true);
  EXPECT_DOUBLE_EQ(killed(), before + 1);
  b->Damage(enemy, 10, true);
  c->Damage(nullptr, 10, true);
  EXPECT_DOUBLE_EQ(killed(), before + 1);
}

TEST_F(EntityDamageTest, DamageNumbersCarryTheCritMark) {
  Entity* a = Attacker(100, 2, 0);
  Entity* v = Victim();
  Step();
  Random::InitState(SeedForRoll(0));
  v->Damage(a, 10, false);
  auto* pm = PopoffTextManager::Ins();
  ASSERT_NE(pm, nullptr);
  ASSERT_EQ(pm->ActiveCount(), 1u);
  // A roll of 0 against a chance of 100 crits, and 10 x 2 gives the 20. No Step runs between the
  // calls, so no number has run out when they are counted.
  EXPECT_EQ(pm->Numbers()[0]->Text(), "-20!");
  EXPECT_EQ(pm->Numbers()[0]->TextColor(), Manager().ColorCrit);
  v->Heal(v, 4, false);
  EXPECT_EQ(pm->Numbers()[1]->Text(), "+4");
  // PLAYER entities show nothing without a hero bar icon.
  a->Damage(nullptr, 3, false);
  EXPECT_EQ(pm->ActiveCount(), 2u);
}

TEST_F(EntityDamageTest, DamageNumberRisesFadesAndFreesItself) {
  Entity* v = Victim();
  Step();
  v->Damage(nullptr, 3, false);
  UIDamageNumber* n = PopoffTextManager::Ins()->Numbers().at(0);
  const Vec2 start = n->ScreenPosition();
  Step(10);
  EXPECT_GT(n->ScreenPosition().y, start.y);
  EXPECT_FLOAT_EQ(n->Alpha(), 1);
  StepSeconds(0.6);  // life 0.75 s: past 0.75 of it the number fades, at 1 it is free
  EXPECT_TRUE(n->IsFree());
  v->Damage(nullptr, 3, false);
  EXPECT_EQ(PopoffTextManager::Ins()->Numbers().size(), 1u) << "a free number is reused";
  PopoffTextManager::ShowDamageNumbers = false;
  // This second lets the number from the hit before run out, so the count of 0 speaks for the next
  // hit alone.
  StepSeconds(1);
  v->Damage(nullptr, 3, false);
  EXPECT_EQ(PopoffTextManager::Ins()->ActiveCount(), 0u);
}

// Numbers that end at different times: a new one always takes the first free number in the
// list, and a new number is made only when none is free.
TEST_F(EntityDamageTest, ANewNumberTakesTheFirstFreeOne) {
  Step();
  auto* pm = PopoffTextManager::Ins();
  ASSERT_NE(pm, nullptr);
  auto show = [&](const char* text, float life) {
    return pm->ShowText(text, {100, 100}, Color::White(), 0, life, 1, 1);
  };
  UIDamageNumber* first = show("a", 0.1f);
  UIDamageNumber* second = show("b", 2.0f);
  UIDamageNumber* third = show("c", 0.2f);
  UIDamageNumber* fourth = show("d", 2.0f);
  // After 0.5 seconds a and c are over and b and d still run. e and f take the places of a and c
  // in list order, and g, finding none free, becomes the fifth number.
  StepSeconds(0.5);
  ASSERT_TRUE(first->IsFree());
  ASSERT_TRUE(third->IsFree());
  ASSERT_FALSE(second->IsFree());
  EXPECT_EQ(show("e", 0.1f), first);
  EXPECT_EQ(show("f", 2.0f), third);
  UIDamageNumber* fifth = show("g", 2.0f);
  EXPECT_NE(fifth, first);
  EXPECT_NE(fifth, second);
  EXPECT_NE(fifth, third);
  EXPECT_NE(fifth, fourth);
  EXPECT_EQ(pm->Numbers().size(), 5u);
  // e had 0.1 seconds and is over, while b, d, f and g live 2 seconds; with h that makes 5 active.
  StepSeconds(0.5);  // "e" ends: the first is free once more
  EXPECT_EQ(show("h", 1.0f), first);
  EXPECT_EQ(first->Text(), "h");
  EXPECT_EQ(pm->ActiveCount(), 5u);
}

// Only the picture reads a number's node: whenever something draws, the node stands at the
// number's screen position, through its motion, a nudge and a restart, under a keeper that
// has been moved and scaled.
TEST_F(EntityDamageTest, ANumbersNodeStandsAtItsScreenPositionWhenDrawn) {
  Step();
  auto* pm = PopoffTextManager::Ins();
  ASSERT_NE(pm, nullptr);
  pm->GetNode().SetLocalPosition({30, -40, 0});
  // Uneven scale and an offset make a node placed by plain local coordinates miss the screen
  // position.
  pm->GetNode().SetLocalScale({2, 0.5f, 1});
  UIDamageNumber* n = pm->ShowText("-7", {300, 500}, Color::White(), 0.5f, 0.5f, 1, 1);
  auto expectPlaced = [&](const char* when) {
    DeferredLooks::PlaceAll();
    const Vec2 at = n->GetNode().Position2D();
    EXPECT_NEAR(at.x, n->ScreenPosition().x, 1e-3f) << when;
    EXPECT_NEAR(at.y, n->ScreenPosition().y, 1e-3f) << when;
  };
  expectPlaced("shown");
  const Vec2 start = n->ScreenPosition();
  for (int i = 0; i < 10; ++i) Step();
  // Without real motion the next check would pass for a node that never follows.
  ASSERT_NE(n->ScreenPosition().y, start.y) << "it moved";
  expectPlaced("moving");
  n->Nudge({12, -5});
  expectPlaced("nudged");
  StepSeconds(0.6);
  ASSERT_TRUE(n->IsFree());
  EXPECT_EQ(pm->ShowText("-8", {700, 200}, Color::White(), 0.5f, 0.5f, 1, 1), n);
  expectPlaced("shown again");
}

TEST_F(EntityDamageTest, HealRoundsAndClampsToMax) {
  Entity* v = Victim(100);
  Step();
  v->Damage(nullptr, 30, true);
  // 70 + 12 = 82, as 12.5 rounds to the even 12. Zero and negative heals change nothing, and 500
  // stops at the maximum.
  v->Heal(v, 12.5f, true);  // 12
  EXPECT_FLOAT_EQ(v->GetCurHealth(), 82);
  v->Heal(v, 0, true);
  v->Heal(v, -5, true);
  EXPECT_FLOAT_EQ(v->GetCurHealth(), 82);
  v->Heal(v, 500, true);
  EXPECT_FLOAT_EQ(v->GetCurHealth(), 100);
}

TEST_F(EntityDamageTest, RegenerationTicksByItsSpeed) {
  auto stats = BasicStats(100);
  stats.push_back(S("ST_HeroHealthRegen", 5));
  // 50 left after the hit, plus ticks of 5 at about 0, 0.5 and 1.0 seconds, makes 65; the fourth
  // would come at about 1.5.
  stats.push_back(S("ST_HeroHealthRegenSpeed", 2));  // two ticks per second
  Entity* hero = MakeUnit({{"Faction", "PLAYER"}, {"Stats", stats}}, {0, -2});
  Step();
  hero->Damage(nullptr, 50, true);
  StepSeconds(1.1);
  // A tick at once, then one each time the 0.5 s timer has run out: three in 1.1 s.
  EXPECT_FLOAT_EQ(hero->GetCurHealth(), 65);
}

TEST_F(EntityDamageTest, DeathDissolvesThenRemoves) {
  Entity* v = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(10)}, {"deathFadeOutDelay", 0.5}, {"deathFadeOutTime", 1.0}}, {2, 2});
  Step();
  int deaths = 0, removed = 0;
  EntityManager::OnEntityDeath().Subscribe([&] { ++deaths; });
  v->OnDeath.Subscribe([&] { ++removed; });
  Ref<Entity> ref(v);
  v->Damage(nullptr, 20, true);
  // The death event and the removal from the enemy list come at once with the blow, while OnDeath
  // waits until delay and fade are over: 0.5 + 1.0 = 1.5 seconds, so 1.2 is too early and 1.7 is
  // enough.
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(Manager().GetAllEntitiesOfType(Entity::FactionTypes::ENEMY, true, true)->size());
  StepSeconds(1.2);
  EXPECT_TRUE(ref) << "still fading";
  EXPECT_EQ(removed, 0);
  StepSeconds(0.5);
  EXPECT_FALSE(ref);
  EXPECT_EQ(removed, 1);
  // The event is reached through the class, not the unit, and its handler holds a reference to a
  // local counter, so it must be cleared before the test returns. An ASSERT that ended the test
  // early would skip this line.
  EntityManager::OnEntityDeath().Clear();
}

}  // namespace
}  // namespace ev::test
