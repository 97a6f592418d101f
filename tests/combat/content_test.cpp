// The authored combat content: it loads cleanly, every kind builds, and arena fights end
// with plausible, repeatable results.
#include <gtest/gtest.h>

#include <set>

#include "app/arena_runner.h"
#include "combat/aura_object.h"
#include "combat/combat_fixture.h"
#include "combat/zombie.h"
#include "engine/log.h"

namespace ev::test {
namespace {

// In difficulty order.
const char* kEnemies[] = {"E_Scrabbler", "E_Shambler", "E_Spitter", "E_Mender", "E_Lobber", "E_Brute",
                          "E_Gunner", "E_Bloater", "E_Broodmother", "E_Hexcaller", "E_Warden", "E_Ravager"};
// The content test expects each of these to build with the PLAYER faction. Unlike the enemy list,
// their order is not checked.
const char* kHeroes[] = {"H_Vanguard", "H_Ranger", "H_Cleric", "H_Bombardier"};

class ContentTest : public SceneFixture {};

TEST_F(ContentTest, LoadsWithoutWarningsAndEveryKindBuilds) {
  LogCapture log;
  LoadGameData();
  // Only lines above info level that mention a skill, action, enemy or aura fail the test. Other
  // warnings from the game data pass unnoticed here.
  for (auto& line : log.Lines())
    if (line.level != "info" && (line.text.find("Skill") != std::string::npos || line.text.find("A_") != std::string::npos ||
                                 line.text.find("E_") != std::string::npos || line.text.find("AU_") != std::string::npos))
      ADD_FAILURE() << line.text;
  for (Skill* s : Assets().All<Skill>()) EXPECT_FALSE(s->Actions.empty()) << s->name;
  // A set, so a skill shared by several enemies counts once towards the minimum of 12.
  std::set<std::string> skillsUsed;
  for (const char* name : kEnemies) {
    auto* prefab = Assets().Get<Prefab>(name);
    ASSERT_NE(prefab, nullptr) << name;
    Node* n = GetScene().Instantiate(*prefab, Vec3{0, 0, 0});
    auto* z = n->GetComponent<Zombie>();
    ASSERT_NE(z, nullptr) << name;
    EXPECT_FALSE(z->Skills.empty()) << name;
    EXPECT_NE(z->Collider(), nullptr) << name;
    EXPECT_NE(z->Animator(), nullptr) << name;
    for (Skill* s : z->Skills) skillsUsed.insert(s->name);
  }
  for (const char* name : kHeroes) {
    auto* prefab = Assets().Get<Prefab>(name);
    ASSERT_NE(prefab, nullptr) << name;
    auto* e = GetScene().Instantiate(*prefab)->GetComponent<Entity>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Faction, Entity::FactionTypes::PLAYER) << name;
  }
  EXPECT_GE(skillsUsed.size(), 12u);
  // This is counted after the units are built, because the collider warning comes from making a
  // unit, not from loading its prefab.
  EXPECT_EQ(log.Count("has no Collider2D"), 0);
  auto auras = Assets().All<AuraObject>();
  EXPECT_GE(auras.size(), 5u);
  int conflicts = 0;
  // Each aura's own list is added up, so a pair listed on both sides counts twice.
  for (auto* a : auras) conflicts += static_cast<int>(a->ConflictingAuras.size());
  EXPECT_GE(conflicts, 3);
}

TEST_F(ContentTest, EnemiesAreAuthoredInDifficultyOrder) {
  LoadGameData();
  // Toughness rises along the list, and each kind's own file order matches it.
  float previous = 0;
  std::vector<std::string> fileOrder;
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. It
  // keeps the enemy prefabs in the order in which the asset store returns them.
  for (Prefab* p : Assets().All<Prefab>())
    if (p->name.rfind("E_", 0) == 0) fileOrder.push_back(p->name);
  // This must be an ASSERT: the loop below indexes kEnemies with positions from fileOrder, so a
  // longer list would read past the array.
  ASSERT_EQ(fileOrder.size(), std::size(kEnemies));
  for (size_t i = 0; i < fileOrder.size(); ++i) EXPECT_EQ(fileOrder[i], kEnemies[i]);
  for (const char* name : kEnemies) {
    auto* z = GetScene().Instantiate(*Assets().Get<Prefab>(name))->GetComponent<Zombie>();
    const float hp = z->Stats.GetStat(Assets().Get<StatType>("ST_Health"));
    // The comparison is strict, so two enemies with equal health fail. Starting from 0 also
    // requires the first one to have some health.
    EXPECT_GT(hp, previous) << name;
    previous = hp;
  }
}

TEST_F(ContentTest, ArenaFightsAreRepeatableForASeed) {
  LoadGameData();
  ArenaSetup setup;
  ArenaUnitOrder v, r, s, b;
  std::string err;
  ASSERT_TRUE(ArenaUnitOrder::Parse("H_Vanguard:PLAYER", v, err));
  // The text is name, faction, then an optional count and optional auras, so this orders two
  // rangers.
  ASSERT_TRUE(ArenaUnitOrder::Parse("H_Ranger:PLAYER:2", r, err));
  ASSERT_TRUE(ArenaUnitOrder::Parse("E_Shambler:ENEMY:4", s, err));
  ASSERT_TRUE(ArenaUnitOrder::Parse("E_Brute:ENEMY:1:AU_Ironhide", b, err));
  setup.units = {v, r, s, b};
  setup.seed = 11;
  setup.timeLimit = 120;
  const ArenaResult one = RunArenaFight(setup, Assets());
  // Both runs share one setup and one asset store, so the equal summaries also show that the first
  // fight leaves nothing behind that changes the second.
  const ArenaResult two = RunArenaFight(setup, Assets());
  EXPECT_NE(one.winner, "DRAW");
  EXPECT_GT(one.seconds, 3);
  EXPECT_EQ(one.Summary(), two.Summary());
  double total = 0;
  for (auto& u : one.units) total += u.damageDealt;
  EXPECT_GT(total, 400) << "the losing side's health was dealt as damage";
  setup.seed = 12;
  const ArenaResult other = RunArenaFight(setup, Assets());
  // Without this check the comparison above would also pass if the seed were ignored.
  EXPECT_NE(one.Summary(), other.Summary()) << "another seed, another fight";
}

TEST_F(ContentTest, ArenaWinnerHasTheOnlyLivingUnits) {
  LoadGameData();
  ArenaSetup setup;
  ArenaUnitOrder hero, foe;
  std::string err;
  ASSERT_TRUE(ArenaUnitOrder::Parse("HT_Odile_0:PLAYER", hero, err));
  ASSERT_TRUE(ArenaUnitOrder::Parse("HT_Brannoc_0:ENEMY", foe, err));  // a thrower
  setup.units = {hero, foe};
  for (uint64_t seed : {1, 2, 3}) {
    setup.seed = seed;
    const ArenaResult r = RunArenaFight(setup, Assets());
    for (const ArenaUnitResult& u : r.units) {
      // On a draw this is false for both factions, so a draw with any survivor fails the test as
      // well.
      const bool winnerSide = (r.winner == "PLAYER" && u.faction == Entity::FactionTypes::PLAYER) ||
                              (r.winner == "ENEMY" && u.faction == Entity::FactionTypes::ENEMY);
      if (!winnerSide) {
        EXPECT_FALSE(u.alive) << u.label << " is on the losing side, seed " << seed;
      }
    }
  }
}

TEST_F(ContentTest, ArenaEnemiesFightAtTheGivenWave) {
  LoadGameData();
  ArenaSetup setup;
  ArenaUnitOrder hero, foe;
  std::string err;
  ASSERT_TRUE(ArenaUnitOrder::Parse("HT_Exemplar_0:PLAYER", hero, err));
  ASSERT_TRUE(ArenaUnitOrder::Parse("E_Shambler:ENEMY", foe, err));
  setup.units = {hero, foe};
  // Only the enemy's maximum health is read, so the fight can be cut short without waiting for a
  // winner.
  setup.timeLimit = 0.5;
  // The lambda changes the shared setup, so the wave stays set after the call. It returns 0 if the
  // results hold no enemy, which the first check below would catch.
  auto shamblerHealth = [&](int wave) {
    setup.wave = wave;
    for (const ArenaUnitResult& u : RunArenaFight(setup, Assets()).units)
      if (u.faction == Entity::FactionTypes::ENEMY) return u.maxHealth;
    return 0.0f;
  };
  const float first = shamblerHealth(1);
  EXPECT_GT(first, 0);
  EXPECT_GT(shamblerHealth(20), first);
}

TEST_F(ContentTest, TheDefaultArenaMatchupIsAFight) {
  LoadGameData();
  ArenaSetup setup;
  setup.units = DefaultArenaUnits(Assets());
  ASSERT_FALSE(setup.units.empty());
  const ArenaResult r = RunArenaFight(setup, Assets());
  EXPECT_NE(r.winner, "DRAW");
  // A winner alone would not prove a fight, so both factions must also appear among the results.
  bool player = false, enemy = false;
  for (const ArenaUnitResult& u : r.units) {
    player = player || u.faction == Entity::FactionTypes::PLAYER;
    enemy = enemy || u.faction == Entity::FactionTypes::ENEMY;
  }
  EXPECT_TRUE(player && enemy) << "both sides fight";
}

TEST_F(ContentTest, ArenaUnitTextIsChecked) {
  ArenaUnitOrder order;
  std::string err;
  // Four refusals: no faction, an unknown faction, a count of zero, and a count with trailing
  // text. The last means the whole field must be a number; reading 3 and dropping the x is not
  // enough.
  EXPECT_FALSE(ArenaUnitOrder::Parse("E_Shambler", order, err));
  EXPECT_FALSE(ArenaUnitOrder::Parse("E_Shambler:PIRATE", order, err));
  EXPECT_FALSE(ArenaUnitOrder::Parse("E_Shambler:ENEMY:0", order, err));
  EXPECT_FALSE(ArenaUnitOrder::Parse("E_Shambler:ENEMY:3x", order, err));
  // The fourth field joins several auras with a plus sign, so this order gives a count of 2 and
  // two auras.
  ASSERT_TRUE(ArenaUnitOrder::Parse("E_Warden:ENEMY:2:AU_Ironhide+AU_Cinders", order, err));
  EXPECT_EQ(order.count, 2);
  EXPECT_EQ(order.auras.size(), 2u);
}

}  // namespace
}  // namespace ev::test
