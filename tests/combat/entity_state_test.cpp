// Push and throw, the stat cache, tiers and scaling, targets, contact separation, MoveTo.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "combat/combat_context.h"
#include "combat/combat_fixture.h"
#include "combat/entity_animator.h"
#include "combat/stat_cache.h"
#include "economy/stat_type.h"
#include "engine/time.h"

namespace ev::test {
namespace {

using F = Entity::FactionTypes;

// Adds nothing to CombatFixture and only gives these tests a common name. gtest builds a new
// fixture object for each TEST_F, so units are made inside the tests. Many tests call Step() once
// before acting, because a unit's first frame sets it up, filling its health for example.
class EntityStateTest : public CombatFixture {};

TEST_F(EntityStateTest, PushSlidesAwayDecaysAndWakesUp) {
  Entity* v = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}, {"Status", "PUSHABLE"}, {"WakeupTime", 0.5}}, {0, 0});
  Step();
  // dir points from the victim towards the pusher (on the right): the victim slides left,
  // at push speed times the (unnormalised) direction.
  v->Push({4, 0}, false);
  EXPECT_EQ(v->State, Entity::StateTypes::PUSHED);
  EXPECT_FLOAT_EQ(v->CurrentPush(), 4);
  EXPECT_EQ(v->Animator()->CurrentState(), "push");
  StepSeconds(0.2);
  // With the push falling from 4 to 2 in 0.2 s and a direction of length 4, the slide is about 3 x
  // 4 x 0.2 = 2.4 units. The bound of 0.3 is loose and mainly proves the sign.
  EXPECT_LT(v->Position().x, -0.3f);
  StepSeconds(0.4);  // push 4 decays at 10/s: gone after 0.4 s
  EXPECT_FLOAT_EQ(v->CurrentPush(), 0);
  // This is 0.6 s after the push, already past the WakeupTime of 0.5, so that time cannot run from
  // the push itself. Counted from the end of the slide it ends at 0.4 + 0.5 = 0.9 s, before the
  // next state check at 1.2 s.
  EXPECT_EQ(v->State, Entity::StateTypes::PUSHED) << "lying for its wake-up time";
  // Taken after the slide has ended, so the last check measures only the movement while lying and
  // getting up.
  const float x = v->Position().x;
  StepSeconds(0.6);
  EXPECT_EQ(v->State, Entity::StateTypes::NORMAL);
  // Lying still; on the frame it gets up it drifts one frame at speed 1 along its direction.
  EXPECT_NEAR(v->Position().x, x, 4.0f / 60 + 0.001f);
}

TEST_F(EntityStateTest, WeightDividesThePushAndZeroWeightCountsAsOne) {
  auto heavy = BasicStats(100);
  // Entry 5 is replaced by position, so the test depends on the order of the list BasicStats
  // returns.
  heavy[5] = S("ST_Weight", 4);
  auto none = BasicStats(100);
  none[5] = S("ST_Weight", 0);
  Entity* h = MakeUnit({{"Stats", heavy}, {"Status", "PUSHABLE"}}, {0, 0});
  Entity* z = MakeUnit({{"Stats", none}, {"Status", "PUSHABLE"}}, {0, 3});
  Step();
  h->Push({8, 0}, false);
  z->Push({8, 0}, false);
  // The push speed is the length of the direction divided by the weight: 8 / 4 = 2 here, and 8 / 1
  // = 8 for the unit with weight 0, which avoids a division by zero.
  EXPECT_FLOAT_EQ(h->CurrentPush(), 2);
  EXPECT_FLOAT_EQ(z->CurrentPush(), 8);
  // The direction keeps its full length of 8, so a long vector counts twice: in the push speed and
  // again in the movement.
  EXPECT_FLOAT_EQ(z->GetMoveDir().x, 8);
}

TEST_F(EntityStateTest, KilledBeforeItsFirstFrameStaysDead) {
  Entity* u = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {0, 0});
  // Comes before the first Step on purpose: that frame normally fills a unit's health, and must
  // leave a unit that is already dead alone.
  u->Die();
  Step();
  EXPECT_TRUE(u->IsDead());
  EXPECT_LE(u->GetCurHealth(), 0.0f) << "its first frame must not bring it back to full health";
}

TEST_F(EntityStateTest, PushIsCappedAndNeedsAFlag) {
  Entity* v = MakeUnit({{"Stats", BasicStats(100)}, {"Status", "PUSHABLE"}, {"maxPushVal", 3}}, {0, 0});
  Entity* fixed = MakeUnit({{"Stats", BasicStats(100)}, {"Status", "NONE"}}, {0, 3});
  Step();
  // A push of 10 is cut to maxPushVal, 3. The other unit gets the same push, but with status NONE
  // it ignores it and does not even change state.
  v->Push({10, 0}, false);
  fixed->Push({10, 0}, false);
  EXPECT_FLOAT_EQ(v->CurrentPush(), 3);
  EXPECT_EQ(fixed->State, Entity::StateTypes::NORMAL);
}

TEST_F(EntityStateTest, ThrowArcsOnceAndASecondPushDoesNotRestartIt) {
  // The WakeupTime of 2 keeps the unit on the ground for the final checks, which come 1.2 s after
  // the first push. With a short time it could already be up and show another animation.
  Entity* v = MakeUnit({{"Stats", BasicStats(100)}, {"Status", "PUSHABLE|THROWABLE"}, {"WakeupTime", 2}}, {0, 3});
  Step();
  v->Push({2, 0}, true);
  EXPECT_TRUE(v->IsAirBorne());
  StepSeconds(0.2);
  const float arc = v->AirTimer();
  EXPECT_GT(arc, 0);
  EXPECT_LT(arc, 1);
  EXPECT_GT(v->SpriteHolder->LocalPosition().y, 0) << "sprite lifted by the arc";
  // The first push of 2 has decayed by now (10/s for 0.2 s), yet the arc is still running. No
  // frame passes before the checks below, so they see exactly what this call changed.
  v->Push({0, 1.5f}, true);  // new direction and speed, same arc
  EXPECT_FLOAT_EQ(v->GetMoveDir().y, 1.5f);
  EXPECT_FLOAT_EQ(v->CurrentPush(), 1.5f);
  EXPECT_LE(v->AirTimer(), arc);
  StepSeconds(1.0);
  EXPECT_FALSE(v->IsAirBorne());
  EXPECT_EQ(v->Animator()->CurrentState(), "lying_down");
  EXPECT_FLOAT_EQ(v->SpriteHolder->LocalPosition().y, 0);
}

TEST_F(EntityStateTest, StatCacheHoldsUntilTheTypeIsUpdated) {
  Entity* e = MakeUnit({{"Stats", BasicStats(100, 10)}}, {0, 0});
  Step();
  StatType* ad = ST("ST_AttackDamage");
  EXPECT_FLOAT_EQ(e->GetStat(ad), 10);
  // Relies on attack damage being the second entry of the list from BasicStats. Writing to the
  // list directly tells the cache nothing, so the old 10 is still returned.
  e->Stats.Stats[1].Value = 25;  // changed behind the cache's back
  EXPECT_FLOAT_EQ(e->GetStat(ad), 10);
  EXPECT_FLOAT_EQ(e->GetStat(ad, nullptr, true), 25) << "a forced recheck reads fresh and stores nothing";
  EXPECT_FLOAT_EQ(e->GetStat(ad), 10);
  // The update is made on the type, not on the entity, and still drops the value this entity has
  // cached.
  ad->TriggerUpdate();
  EXPECT_FALSE(e->HasCachedStat(ad));
  EXPECT_FLOAT_EQ(e->GetStat(ad), 25);
  // Extra lists only count when the value is computed.
  StatList extra{Stat::FromJson(S("ST_AttackDamage", 1.0f, 1), &Assets(), "test")};
  // The value 25 is cached, so the list is ignored. Once the type is updated, the same call
  // computes 25 x (1 + 1) = 50. A caller whose extra list must count cannot rely on a plain read
  // while a value may be cached.
  EXPECT_FLOAT_EQ(e->GetStat(ad, &extra), 25);
  ad->TriggerUpdate();
  EXPECT_FLOAT_EQ(e->GetStat(ad, &extra), 50);
}

// More types than the cache keeps inside the entity: an update of any one drops exactly that
// value, in every cache that holds it, wherever it sits; dropping one keeps the others found.
TEST(StatCacheTest, AnUpdateDropsExactlyItsTypeInEveryCache) {
  // Indices 0 to 15 fill the places inside the cache and 16 to 20 go beyond them. With 16 types or
  // fewer, the part beyond would no longer be tested.
  constexpr int kTypes = 21;
  // The cache finds values by the address of their type, and unique_ptr keeps that address fixed
  // while the vector grows.
  std::vector<std::unique_ptr<StatType>> types;
  for (int i = 0; i < kTypes; ++i) types.push_back(std::make_unique<StatType>());
  StatCache a, b;
  for (int i = 0; i < kTypes; ++i) {
    a.Set(types[i].get(), static_cast<float>(i), StatVersions::Of(types[i].get()));
    // The offset of 100 makes a value that turns up in the wrong cache visible.
    b.Set(types[i].get(), static_cast<float>(100 + i), StatVersions::Of(types[i].get()));
  }
  b.Set(types[3].get(), 7, StatVersions::Of(types[3].get()));  // a second value replaces the first
  // Checks all 21 types on each call, so a drop that also hits a neighbour is noticed, not just a
  // missing one. The address comparison singles out cache b, where type 3 holds the replaced value
  // 7.
  auto expect = [&](const StatCache& c, const std::set<int>& dropped, float base, const char* which) {
    for (int i = 0; i < kTypes; ++i) {
      const float* v = c.Find(types[i].get());
      if (dropped.count(i)) {
        EXPECT_EQ(v, nullptr) << which << " " << i;
      } else {
        // Inside a lambda an ASSERT leaves only the lambda. It protects the read of *v below, and
        // the test itself goes on.
        ASSERT_NE(v, nullptr) << which << " " << i;
        EXPECT_FLOAT_EQ(*v, &c == &b && i == 3 ? 7 : base + static_cast<float>(i)) << which << " " << i;
      }
    }
  };
  for (int i : {0, 15, 16, 20}) types[i]->TriggerUpdate();  // first and last kept inside, first and last beyond
  expect(a, {0, 15, 16, 20}, 0, "a");
  expect(b, {0, 15, 16, 20}, 100, "b");
  a.Erase(types[5].get());  // a place inside is freed and taken by one from beyond
  a.Erase(types[18].get());
  expect(a, {0, 5, 15, 16, 18, 20}, 0, "a after erasing");
  // Type 0 was dropped by an update and type 18 by Erase. Both must be storable again, and the
  // next update of type 0 must drop its new value while 18 stays found.
  a.Set(types[0].get(), 0, StatVersions::Of(types[0].get()));
  a.Set(types[18].get(), 18, StatVersions::Of(types[18].get()));
  types[0]->TriggerUpdate();
  expect(a, {0, 5, 15, 16, 20}, 0, "a after storing again");
  StatType unknown;
  EXPECT_EQ(a.Find(&unknown), nullptr);
  a.Clear();
  std::set<int> all;
  for (int i = 0; i < kTypes; ++i) all.insert(i);
  expect(a, all, 0, "a cleared");
}

TEST_F(EntityStateTest, TierAndSpawnerScalingApplyToDamageAndHealthOnly) {
  Entity* e = MakeUnit({{"Stats", BasicStats(100, 10, 2)}, {"TierStatScaling", 0.5}, {"MaxTier", 5}}, {0, 0});
  Step();
  e->SetTier(2);
  EXPECT_FLOAT_EQ(e->GetStat(ST("ST_AttackDamage")), 20);  // 10 + 0.5 x 10 x 2
  EXPECT_FLOAT_EQ(e->GetMaxHealth(), 200);
  EXPECT_FLOAT_EQ(e->GetStat(ST("ST_AttackSpeed")), 2);
  // The damage was just read and cached as 20, and no type is updated here, so the setter itself
  // has to make the cached value give way: 20 x 1.5 = 30.
  e->SetExtraStatScaling(1.5f);
  EXPECT_FLOAT_EQ(e->GetStat(ST("ST_AttackDamage")), 30);
  e->SetTier(0);
  EXPECT_EQ(e->Tier, 1) << "clamped to 1..MaxTier";
  e->SetTier(9);
  EXPECT_EQ(e->Tier, 5);
  // Without a MaxTier the tier is not raised to 1. Tier 0 is accepted and leaves the base damage
  // of 10 unscaled.
  Entity* open = MakeUnit({{"Stats", BasicStats(100, 10)}}, {0, 3});
  Step();
  open->SetTier(0);
  EXPECT_EQ(open->Tier, 0);
  EXPECT_FLOAT_EQ(open->GetStat(ST("ST_AttackDamage")), 10);
}

TEST_F(EntityStateTest, BonusMaxHealthDropsOnlyTheHealthCache) {
  Entity* e = MakeUnit({{"Stats", BasicStats(100, 10)}}, {0, 0});
  Step();
  EXPECT_FLOAT_EQ(e->GetMaxHealth(), 100);
  EXPECT_FLOAT_EQ(e->GetStat(ST("ST_AttackDamage")), 10);
  int refreshes = 0;
  // Counts only notifications with a change of 0, those that announce a new maximum rather than
  // damage or healing.
  e->OnHealthUpdate.Subscribe([&](float d) { refreshes += d == 0; });
  e->AddBonusMaxHealth(3);
  // The bonus of 3 turns 100 into 300, so it works as a factor and not as three added points.
  EXPECT_FLOAT_EQ(e->GetMaxHealth(), 300);
  EXPECT_TRUE(e->HasCachedStat(ST("ST_AttackDamage")));
  EXPECT_EQ(refreshes, 1);
}

TEST_F(EntityStateTest, NonStickyTargetIsDroppedEverySecond) {
  Entity* a = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}, {"StickyTarget", false}}, {0, -3});
  Entity* b = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {0, 3});
  Step();
  a->SetTarget(b);
  // The two waits enclose the one-second mark at 0.9 s and 1.1 s. The single frame stepped before
  // SetTarget is too short to matter, whether the second runs from there or from the call.
  StepSeconds(0.9);
  EXPECT_EQ(a->CurrentTarget(), b);
  StepSeconds(0.2);
  EXPECT_EQ(a->CurrentTarget(), nullptr);
}

TEST_F(EntityStateTest, SameFactionOverlapSeparates) {
  Entity* a = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {0, 0}, 0.5f);
  Entity* b = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {0.3f, 0}, 0.5f);
  Entity* foe = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {-0.3f, 0}, 0.5f);
  // The pair starts 0.3 apart and must pass 0.35 within 30 frames. Complete separation is not
  // required.
  Step(30);
  EXPECT_GT(Vec2::Distance(a->Position(), b->Position()), 0.35f) << "equal weights shove each other apart";
  (void)foe;
}

TEST_F(EntityStateTest, LeavingTheBottomRemovesWithoutDeath) {
  Entity* e = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {0, -8.5f});
  Entity* kept = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}, {"Indestructible", true}}, {1, -9.5f});
  Step();
  // The raw pointer dangles once the entity is removed, whereas the Ref then reads as false and
  // can still be tested.
  Ref<Entity> ref(e);
  int deaths = 0;
  EntityManager::OnEntityDeath().Subscribe([&] { ++deaths; });
  // Moves from -8.5, where the unit was left alone, to -9.2, past the lower limit. The
  // indestructible unit lies lower still, at -9.5, and has to stay.
  e->GetNode().SetPosition(Vec2{0, -9.2f});
  Step(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(deaths, 1) << "unregistered";
  EXPECT_TRUE(Ref<Entity>(kept));
  // The event is reached through a static call and the handler refers to the local counter, so it
  // must not stay subscribed after the test returns.
  EntityManager::OnEntityDeath().Clear();
}

TEST_F(EntityStateTest, MoveToWalksAtSpeedOrBlends) {
  auto stats = BasicStats(100, 10, 1, 2);
  Entity* walker = MakeUnit({{"Stats", stats}}, {0, 0});
  Entity* blender = MakeUnit({{"Stats", stats}}, {0, 3});
  Step();
  // Walks at 2 x 1 = 2 units per second: 1.0 after half a second, and the full 3 after 1.5 s,
  // before the last check at 1.7 s. The blend below instead takes 1 / 2 s whatever the distance.
  walker->StartRoutine(walker->MoveTo({3, 0}, 1, true));
  blender->StartRoutine(blender->MoveTo({3, 3}, 2, false));  // half a second
  StepSeconds(0.5);
  EXPECT_NEAR(walker->Position().x, 1.0f, 0.06f);
  EXPECT_NEAR(blender->Position().x, 3.0f, 0.01f);
  StepSeconds(1.2);
  EXPECT_NEAR(walker->Position().x, 3.0f, 0.11f);
}

TEST_F(EntityStateTest, ZombieOffScreenWandersAndNeverTargets) {
  Entity* hero = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {0, -3});
  auto stats = BasicStats(100, 10, 1, 1);
  Entity* z = MakeUnit({{"type", "Zombie"}, {"Stats", stats}, {"DefaultTargetType", "NEAREST"}, {"visibilityBuffer", {0, 0}}}, {0, 14});
  EXPECT_EQ(z->Faction, F::ENEMY);
  // With the hero marked visible, the zombie's own place off screen is what keeps it from
  // targeting. At speed 1 it comes down from 14 to about 13 in the meantime.
  hero->SetVisibleForTesting(true);
  StepSeconds(1);
  EXPECT_EQ(z->CurrentTarget(), nullptr);
  EXPECT_LT(z->Position().y, 13.2f);
  z->GetNode().SetPosition(Vec2{0, 2});
  StepSeconds(0.2);
  EXPECT_EQ(z->CurrentTarget(), hero);
}

TEST_F(EntityStateTest, ZombieWaveBonusCountsFromTheFirstReadAndNeverJumps) {
  CombatContext::SetWaveProvider([] { return 6; });
  nlohmann::json bonus = nlohmann::json::array({S("ST_Health", 0.1f, 1)});
  Entity* z = MakeUnit({{"type", "Zombie"}, {"Stats", BasicStats(100)}, {"BonusStatsPerWave", bonus}}, {0, 0});
  // Wave 6 is five waves after the first: 100 x (1 + 5 x 0.1) = 150.
  EXPECT_FLOAT_EQ(z->GetMaxHealth(), 150) << "the spawner reads it before the first frame";
  z->SetCurHealth(z->GetMaxHealth());
  Step();
  EXPECT_FLOAT_EQ(z->GetMaxHealth(), 150);
  EXPECT_FLOAT_EQ(z->GetCurHealth(), 150);
  // Forces the maximum to be computed again. If the bonus were added a second time, the result
  // would be 200 instead of 150.
  ST("ST_Health")->TriggerUpdate();  // research changed the stat
  EXPECT_FLOAT_EQ(z->GetMaxHealth(), 150);
}

TEST_F(EntityStateTest, ZombieWaveBonusJoinsAtStart) {
  CombatContext::SetWaveProvider([] { return 4; });
  nlohmann::json bonus = nlohmann::json::array({S("ST_Health", 0.1f, 1)});  // +10 % per wave after the first
  Entity* z = MakeUnit({{"type", "Zombie"}, {"Stats", BasicStats(100)}, {"BonusStatsPerWave", bonus}}, {0, 0});
  Step();
  EXPECT_FLOAT_EQ(z->GetMaxHealth(), 130);
  // The first frame fills health up to the maximum with the bonus included, 100 x (1 + 3 x 0.1) =
  // 130, and not to the base of 100.
  EXPECT_FLOAT_EQ(z->GetCurHealth(), 130);
}

}  // namespace
}  // namespace ev::test

namespace ev::test {
namespace {

// A hero brushing against something takes it as its target only when it is a real opponent.
TEST_F(EntityStateTest, BrushingPastMarkersAndProxiesKeepsTheTarget) {
  struct Case {
    const char* what;
    nlohmann::json fields;
    bool retargets;
  };
  const Case cases[] = {
      {"bomb proxy", {{"type", "FakeEntity"}, {"Faction", "NEUTRAL"}, {"Stats", BasicStats(1)}}, false},
      {"indestructible enemy", {{"Faction", "ENEMY"}, {"Indestructible", true}, {"Stats", BasicStats(50)}}, false},
      {"untargetable enemy", {{"Faction", "ENEMY"}, {"Status", "UNTARGETABLE"}, {"Stats", BasicStats(50)}}, false},
      {"plain enemy", {{"Faction", "ENEMY"}, {"Stats", BasicStats(50)}}, true},
  };
  for (const Case& c : cases) {
    Entity* hero = MakeUnit({{"Faction", "PLAYER"}, {"Stats", BasicStats(100)}}, {0, 0});
    Entity* far = MakeUnit({{"Faction", "ENEMY"}, {"Stats", BasicStats(100)}}, {0, 6});
    // Starts well away from the hero, so that the contact begins only after the far target has
    // been set.
    Entity* brush = MakeUnit(c.fields, {4, -6});
    Step();
    hero->SetTarget(far);
    brush->GetNode().SetPosition(Vec2{0.6f, 0});
    Step(2);
    EXPECT_EQ(hero->CurrentTarget(), c.retargets ? brush : far) << c.what;
    // Clears the field for the next case. The Step after it lets the removal take effect before
    // new units are made at the same places.
    for (Entity* e : {hero, far, brush}) GetScene().Destroy(&e->GetNode());
    Step();
  }
}

}  // namespace
}  // namespace ev::test
