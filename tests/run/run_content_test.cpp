// The authored fight-loop content holds together: what the screens and the spawner address
// by position exists, every list can be picked from at every wave, and the roster's tier
// tables, tokens and perks line up.
#include <gtest/gtest.h>

#include <set>

#include "engine/prefab.h"
#include "research/skill_object.h"
#include "run/area_info.h"
#include "run/hero_info.h"
#include "run/run_fixture.h"
#include "run/spawn_group.h"

namespace ev::test {
namespace {

// Reads the authored data directly, without building a scene, so a broken reference shows up here
// with the name of the asset it belongs to.
class RunContent : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    LoadGameData();
  }
  // Returns the authored fields of one component on a prefab. The empty object is static because
  // the function returns a reference, which must outlive the call. The checks are EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  const json& Fields(const char* prefab, const char* component) {
    const Prefab* p = Assets().Get<Prefab>(prefab);
    EXPECT_NE(p, nullptr) << prefab;
    static const json none = json::object();
    if (!p) return none;
    const json* c = p->FindComponent(component);
    EXPECT_NE(c, nullptr) << prefab << " has no " << component;
    return c ? *c : none;
  }
};

TEST_F(RunContent, ZonesHaveCurrenciesLocalsSpawnListsAndScenery) {
  const json& am = Fields("P_AreaManager", "AreaManager");
  const auto areas = am["Areas"].get<std::vector<std::string>>();
  ASSERT_GE(areas.size(), 3u);
  // The two lists are matched by position: entry i of AreaResources belongs to zone i. Equal
  // lengths are therefore required before the loop indexes both.
  ASSERT_EQ(am["AreaResources"].size(), areas.size());
  std::set<ResourceType*> currencies;
  std::set<int> scenery;
  // Scenery without an AreaIndex is recorded as -1, which matches no zone.
  for (const Prefab* p : Assets().All<Prefab>())
    if (const json* c = p->FindComponent("AreaEnvironment")) scenery.insert(c->value("AreaIndex", -1));
  // The tournament's zone is entered by joining a tournament, and has sceneries of its own.
  int tournamentZone = -1;
  // Stays -1 when no tournament is authored; then no zone beyond the first is excused from having
  // requirements.
  if (const Prefab* tp = Assets().Get<Prefab>("P_TournamentManager"))
    if (const json* c = tp->FindComponent("TournamentManager")) tournamentZone = c->value("TournamentAreaID", -1);
  for (const Prefab* p : Assets().All<Prefab>())
    if (p->FindComponent("AreaEnvironmentPvP") && tournamentZone >= 0) scenery.insert(tournamentZone);
  for (size_t i = 0; i < areas.size(); ++i) {
    const HeroesAreaInfo* z = Assets().Get<HeroesAreaInfo>(areas[i]);
    ASSERT_NE(z, nullptr) << areas[i];
    ASSERT_NE(z->SoftCurrency, nullptr) << z->Name;
    currencies.insert(z->SoftCurrency);
    const auto locals = am["AreaResources"][i]["ResourcesInArea"].get<std::vector<std::string>>();
    ASSERT_GE(locals.size(), 2u) << z->Name;
    for (const auto& l : locals) EXPECT_NE(Assets().Get<ResourceType>(l), nullptr) << l;
    EXPECT_TRUE(scenery.count(static_cast<int>(i))) << "no scenery for zone " << i;
    // Zones after the first are goals: something must be held to enter.
    double required = 0;
    for (const ResourceData& r : z->Requirements) required += r.Amount;
    // Compares two truth values, so it works both ways: the first zone and the tournament zone
    // must be free to enter, and the others must ask for something.
    EXPECT_EQ(i == 0 || static_cast<int>(i) == tournamentZone, required == 0) << z->Name;
    // Every list offers a group at every wave it is used for.
    for (int w = 1; w <= 300; ++w) {
      // One usable group is enough for a wave. A group with zero weight or no entity groups does
      // not count, even if its wave range fits.
      auto allowed = [w](const std::vector<SpawnGroup*>& list) {
        for (const SpawnGroup* g : list)
          if (g->AllowedAt(w) && g->Weight > 0 && !g->Groups.empty()) return true;
        return false;
      };
      ASSERT_TRUE(allowed(z->NormalEnemiesSpawnList)) << z->Name << " normal, wave " << w;
      ASSERT_TRUE(allowed(z->ToughEnemiesSpawnList)) << z->Name << " tough, wave " << w;
      // Each fifth wave ends with the super boss list and the others with the boss list, so each
      // list is checked only at the waves that use it.
      if (w % 5 == 0) ASSERT_TRUE(allowed(z->SuperBossSpawnList)) << z->Name << " super boss, wave " << w;
      else ASSERT_TRUE(allowed(z->BossSpawnList)) << z->Name << " boss, wave " << w;
    }
    for (const auto* list : {&z->NormalEnemiesSpawnList, &z->ToughEnemiesSpawnList, &z->BossSpawnList,
                             &z->SuperBossSpawnList})
      for (const SpawnGroup* g : *list)
        for (const EntityGroupData* d : g->Groups) {
          // Asserted in this order because the following lines go through the pointer and then the
          // list.
          ASSERT_NE(d->EntityListReference, nullptr) << d->name;
          ASSERT_FALSE(d->EntityListReference->Entities.empty()) << d->name;
          for (const EntityList& e : d->EntityListReference->Entities)
            EXPECT_NE(e.Entity->FindComponent("Zombie"), nullptr) << e.Entity->name << " is not an enemy";
        }
  }
  // The set drops repeats, so its size equals the number of zones only if no two share a currency.
  EXPECT_EQ(currencies.size(), areas.size()) << "each zone pays its own soft currency";
}

TEST_F(RunContent, RosterTiersTokensAndPerksLineUp) {
  const json& hm = Fields("P_HeroManager", "HeroManager");
  const auto roster = hm["AvailableHeroes"].get<std::vector<std::string>>();
  const auto defaults = hm["DefaultHeroes"].get<std::vector<std::string>>();
  const auto table = hm["TokenEXPList"].get<std::vector<int>>();
  ASSERT_GE(roster.size(), 6u);
  // The table holds the steps between tiers, so two entries give tiers 0, 1 and 2.
  ASSERT_GE(table.size(), 2u) << "three tiers or more";
  // Positive steps keep the running sums rising; a zero would let a hero pass through a tier at no
  // cost.
  for (int t : table) EXPECT_GT(t, 0);
  std::set<std::string> ids;
  for (const auto& name : roster) {
    const HeroInfo* h = Assets().Get<HeroInfo>(name);
    ASSERT_NE(h, nullptr) << name;
    ASSERT_FALSE(h->ID.empty()) << name;
    // Insert reports false when the id is already in the set, which is how a duplicate is caught.
    EXPECT_TRUE(ids.insert(h->ID).second) << "duplicate id " << h->ID;
    ASSERT_NE(h->RT_HeroToken, nullptr) << name;
    // The link has to hold in both directions: the hero names its token, and the token names the
    // hero by id.
    EXPECT_EQ(h->RT_HeroToken->HeroID, h->ID) << "token of " << name;
    EXPECT_GT(h->UnlockCost, 0) << name;
    EXPECT_EQ(h->MaxTier, -1) << name << ": tiers follow the token table";
    // One perk entry per tier, each granting a research node.
    ASSERT_EQ(h->PermaSkillsOnUnlock.size(), table.size() + 1) << name;
    for (const HeroSkillUnlock& u : h->PermaSkillsOnUnlock) EXPECT_FALSE(u.SkillsToUnlock.empty()) << name;
    // Several combos may share one template, so distinct templates are counted instead of combos.
    std::set<const Prefab*> templates;
    for (const HeroModelCombo& c : h->HeroModelCombos) {
      ASSERT_NE(c.Template->FindComponent("Hero"), nullptr) << c.Template->name;
      // The id on the template must equal the roster's, or the hero in the field would not match
      // its roster entry.
      EXPECT_EQ(c.Template->FindComponent("Hero")->value("ID", ""), h->ID) << c.Template->name;
      EXPECT_NE(c.Template->FindComponent("CameraZoomTarget"), nullptr) << c.Template->name;
      templates.insert(c.Template);
    }
    EXPECT_GE(templates.size(), 3u) << name << " has fewer than three tier templates";
  }
  EXPECT_NE(std::find(defaults.begin(), defaults.end(), "exemplar"), defaults.end());
  // The defaults are hero ids, while the roster lists asset names, so they are compared with the
  // ids gathered in the loop.
  for (const auto& d : defaults) EXPECT_TRUE(ids.count(d)) << d;
}

TEST_F(RunContent, ResultScreenListsAndRewardTable) {
  const json& ws = Fields("P_UIWinScreen", "UIWinScreen");
  // Exactly five, because entries are addressed by position and the last, index 4, has to be the
  // hard currency.
  ASSERT_EQ(ws["ResourcesOnWin"].size(), 5u);
  ASSERT_GE(ws["ResourcesOnLoss"].size(), 1u);
  EXPECT_EQ(ws["ResourcesOnWin"][4]["Type"], "RT_HardCurrency");
  // One multiplier for each of the three zones the content must have at the least.
  EXPECT_GE(ws["scrapZoneMultiplier"].size(), 3u);
  const json& wr = Fields("P_WaveRewardManager", "WaveRewardManager");
  ASSERT_FALSE(wr["WaveRewards"].empty());
  for (const auto& r : wr["WaveRewards"])
    for (const auto& e : r["Rewards"]) EXPECT_NE(Assets().Get<ResourceType>(e["Type"].get<std::string>()), nullptr);
}

}  // namespace
}  // namespace ev::test
