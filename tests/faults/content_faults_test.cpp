// Bad content, one fault at a time in a copy of the game's data: each is warned about and
// the game falls back to a safe default instead of paying, stalling or fighting without heroes.
#include <gtest/gtest.h>

#include <fstream>

#include "app/game_app.h"
#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "economy/resource_manager.h"
#include "engine/scene.h"
#include "faults/fault_fixture.h"
#include "research/research_rules.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "run/area_manager.h"
#include "run/hero_manager.h"
#include "run/wave_manager.h"

namespace ev::faults {
namespace {

// Gives a reference into the parsed file, not a copy, so an edit through it changes what is
// written back. A content file is either one asset object or a list of them, and both forms are
// searched. A name that isn't found throws: a renamed asset then stops the test instead of leaving
// the copy undamaged.
json& AssetIn(json& file, const std::string& name) {
  if (file.is_object() && file.value("name", "") == name) return file;
  if (file.is_array())
    for (json& a : file)
      if (a.is_object() && a.value("name", "") == name) return a;
  throw std::runtime_error("no asset " + name);
}
// The result refers into prefab, as with AssetIn, so chained edits reach the file. A prefab
// without "components" gets a null there, which loops zero times and ends in the throw.
json& Component(json& prefab, const std::string& type) {
  for (json& c : prefab["components"])
    if (c.value("type", "") == type) return c;
  throw std::runtime_error("no component " + type);
}

// The zones the shipped content lists (each once).
int AuthoredZones() {
  // Counts in the shipped folder, not in the damaged copy, so the expected number stays free of
  // the extra entry the fault adds.
  std::ifstream in(ResolveContentDir(std::nullopt) / "run/zones.json");
  json file = json::parse(in);
  return static_cast<int>(Component(AssetIn(file, "P_AreaManager"), "AreaManager")["Areas"].size());
}

// The table fills these by position, so a new or moved field means changing every row. edit runs
// on the parsed file before the game starts; check runs after the frames, while the game is still
// up.
struct ContentFault {
  std::string name;
  std::string file;                      // under data/
  std::function<void(json&)> edit;       // of that file's assets
  std::string warning;                   // a fragment of the warning it must give
  int frames;                            // how long to play before checking
  std::function<void(GameApp&)> check;   // the safe default holds
};

const std::vector<ContentFault>& Faults() {
  static const std::vector<ContentFault> faults = {
      {"a negative research price", "research/strength.json",
       [](json& f) { AssetIn(f, "STR_Whetstone")["ResourceCost"][0]["Amount"] = -5000; },
       "Research STR_Whetstone has a negative or unreadable price", 2,
       [](GameApp&) {
         SkillObject* node = SkillManager::Ins()->FindSkill("STR_Whetstone");
         // An ASSERT inside a check leaves only that lambda; the test still quits the game and
         // goes on to the next fault.
         ASSERT_TRUE(node);
         ResourceManager* rm = ResourceManager::Ins();
         // Read before the purchase, so the equality below catches a change either way.
         // Subtracting a price of -5000 from 100 gold would leave 5100.
         const double gold = rm->GetAmount(rm->RT_SoftCurrency);
         EXPECT_NE(ResearchRules::GetPurchaseState(*node), PurchaseState::BUYABLE);
         EXPECT_FALSE(ResearchRules::Purchase(*node));
         EXPECT_EQ(rm->GetAmount(rm->RT_SoftCurrency), gold) << "refused, not paid";
       }},
      {"no enemy weight in a zone's list", "run/zones.json",
       [](json& f) {
         // Every entry has to go to 0: one remaining positive weight would still let the group
         // release enemies.
         for (json& e : AssetIn(f, "EG_Ashen")["Entities"]) e["Weight"] = 0;
       },
       "Enemy list EG_Ashen has no enemy with a weight above 0", 600,
       [](GameApp&) {
         auto enemies = EntityManager::Ins()->GetAllEntitiesOfType(Entity::FactionTypes::ENEMY, true, false);
         // No list and an empty list both mean that no enemy is out.
         EXPECT_TRUE(!enemies || enemies->empty()) << "the group releases nothing, as an empty list does";
       }},
      {"negative enemy weights", "run/zones.json",
       [](json& f) { AssetIn(f, "EG_Ashen")["Entities"][0]["Weight"] = -7; }, "has weight -7; it is never drawn", 600,
       [](GameApp&) {
         auto enemies = EntityManager::Ins()->GetAllEntitiesOfType(Entity::FactionTypes::ENEMY, true, false);
         // Without this the loop below would pass on an empty list and prove nothing.
         ASSERT_TRUE(enemies && !enemies->empty()) << "the other kinds are still drawn";
         // Ties entry 0 of EG_Ashen, the one the edit damages, to E_Scrabbler. Reordering that
         // list means changing the edit or this ID.
         for (Entity* e : *enemies) EXPECT_NE(e->ID, "E_Scrabbler") << "the kind of weight -7 is never drawn";
       }},
      {"an enemy without health", "combat/prefabs/enemies.json",
       [](json& f) {
         // The contains checks come before each [] because [] on a mutable object inserts a
         // missing key, which would change more of the file than the health values.
         for (json& a : f)
           if (a.contains("components"))
             for (json& c : a["components"])
             if (c.contains("Stats"))
               for (json& s : c["Stats"])
                 if (s.value("Type", "") == "ST_Health") s["Value"] = 0;
       },
       "has no health", 900,
       [](GameApp&) {
         auto enemies = EntityManager::Ins()->GetAllEntitiesOfType(Entity::FactionTypes::ENEMY, true, false);
         ASSERT_TRUE(enemies && !enemies->empty()) << "the fight released enemies";
         // The fallback is a maximum of exactly 1, so such an enemy can be hit and killed.
         for (Entity* e : *enemies) EXPECT_EQ(e->GetMaxHealth(), 1.0f);
       }},
      {"no starting resources", "economy/resource_manager.json",
       [](json& f) { AssetIn(f, "ResourceManager")["StartingResources"] = json::array(); },
       "ResourceManager has no StartingResources", 2, [](GameApp&) {}},
      {"no wave rewards", "run/managers.json",
       [](json& f) { Component(AssetIn(f, "P_WaveRewardManager"), "WaveRewardManager")["WaveRewards"] = json::array(); },
       "WaveRewardManager has no wave rewards", 2, [](GameApp&) {}},
      {"a zone listed twice", "run/zones.json",
       [](json& f) { Component(AssetIn(f, "P_AreaManager"), "AreaManager")["Areas"].push_back("ZONE_Ashen"); },
       "Zone ZONE_Ashen is listed twice", 2,
       [](GameApp&) { EXPECT_EQ(AreaManager::Ins()->AreaCount(), AuthoredZones()) << "the repeat is left out"; }},
      {"no rounds in a wave", "run/managers.json",
       [](json& f) { Component(AssetIn(f, "P_WaveManager"), "WaveManager")["RoundsPerWave"] = 0; },
       "RoundsPerWave is 0", 2, [](GameApp&) { EXPECT_EQ(WaveManager::Ins()->RoundsPerWave, 1); }},
      {"default heroes missing from the roster", "run/hero_roster.json",
       [](json& f) { Component(AssetIn(f, "P_HeroManager"), "HeroManager")["DefaultHeroes"] = {"H_NOBODY"}; },
       "No default hero is in the roster; unlocking and equipping the first hero", 2,
       [](GameApp&) { EXPECT_FALSE(HeroManager::Ins()->GetEquippedHeroIDs().empty()) << "the fight has a hero"; }},
      {"a huge number where a whole number belongs", "run/managers.json",
       [](json& f) { Component(AssetIn(f, "P_WaveManager"), "WaveManager")["RoundsPerWave"] = 1e300; },
       "Field RoundsPerWave is out of range", 2, [](GameApp&) { EXPECT_GE(WaveManager::Ins()->RoundsPerWave, 1); }},
  };
  return faults;
}

// A headless game that stores nothing, on the given content (default: the shipped one).
AppOptions InMemoryOn(const std::optional<fs::path>& content) {
  AppOptions o;
  o.headless = true;
  o.quiet = true;
  o.memoryStore = true;
  if (content) o.contentDir = *content;
  return o;
}

void CopyContent(const fs::path& from, const fs::path& to) {
  // Creates the target folder itself but not its parents, and fails on a file that already exists,
  // so the target must be new.
  fs::copy(from, to, fs::copy_options::recursive);
}

TEST(ContentFaults, EachIsWarnedAndFallsBackSafely) {
  const fs::path data = ResolveContentDir(std::nullopt);
  for (const ContentFault& fault : Faults()) {
    SCOPED_TRACE(fault.name);
    // A new copy for each fault keeps damage from adding up. Declared before the app, the folder
    // is also removed only after the app is destroyed.
    TempFolder folder("content");
    const fs::path content = folder / "data";
    CopyContent(data, content);
    {
      std::ifstream in(content / fault.file);
      json file = json::parse(in);
      fault.edit(file);
      // The temporary stream closes at the end of this statement, so the whole file is on disk
      // before the game reads it.
      std::ofstream(content / fault.file) << file.dump(1);
    }
    // Stands before the app so that warnings from its construction and Init are captured too.
    LogCapture logs;
    GameApp app(InMemoryOn(content));
    app.Init();
    // Steps of 1/60 s: 2 frames are enough for faults told at start, while 600 and 900 play 10 and
    // 15 seconds so that enemies can come.
    for (int i = 0; i < fault.frames; ++i) app.Frame(1.0 / 60);
    // EXPECT, not ASSERT, so the fallback is still checked when the warning is missing.
    EXPECT_TRUE(logs.Contains(fault.warning)) << "missing warning: " << fault.warning;
    // Must come before Quit, since the checks ask the running game's managers through Ins().
    fault.check(app);
    EXPECT_TRUE(app.Quit());
  }
}

// A zone's enemy whose picture is gone or is not a picture: told once, naming the enemy and
// the file, and it still comes and fights (the window draws the placeholder; a headless run
// draws nothing but tells the same).
TEST(ContentFaults, AnEnemyWithABrokenPictureIsToldOnceAndStillFights) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& content)> damage;
    const char* file;  // the file the warning names
  };
  // Changes the prefab and leaves the picture file in place; the other two cases do the reverse.
  const auto renameSprite = [](const fs::path& content) {
    const fs::path file = content / "combat/prefabs/enemies.json";
    json f = json::parse(std::ifstream(file));
    // Matches on component type and sprite name together, so other sprites of the enemy keep their
    // pictures. If nothing matches, the file is written back unchanged and the count of warnings
    // below fails.
    for (json& child : AssetIn(f, "E_Scrabbler")["children"])
      for (json& c : child["components"])
        if (c.value("type", "") == "Sprite" && c.value("sprite", "") == "enemy_scrabbler") c["sprite"] = "enemy_gone";
    std::ofstream(file) << f.dump(1);
  };
  const Case cases[] = {
      {"a sprite naming no file", renameSprite, "enemy_gone.svg"},
      {"a picture file holding text", [](const fs::path& c) {
         // Opening the stream empties the existing picture, so only this text remains. The next
         // case opens it and writes nothing, leaving 0 bytes.
         std::ofstream(c / "sprites/enemies/enemy_scrabbler.svg") << "this is not a drawing\n";
       }, "enemy_scrabbler.svg"},
      {"an empty picture file", [](const fs::path& c) { std::ofstream(c / "sprites/enemies/enemy_scrabbler.svg"); },
       "enemy_scrabbler.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("sprite");
    const fs::path content = folder / "data";
    CopyContent(ResolveContentDir(std::nullopt), content);
    c.damage(content);
    LogCapture logs;
    GameApp app(InMemoryOn(content));
    app.Init();
    bool scrabblerHit = false;
    // At most 3600 frames, one minute of play, ending at the first Scrabbler found dead or below
    // full health. Either one shows that it was fought.
    for (int i = 0; i < 3600 && !scrabblerHit; ++i) {
      app.Frame(1.0 / 60);
      // Asked anew each frame because enemies come and die; a null list skips the frame.
      if (auto enemies = EntityManager::Ins()->GetAllEntitiesOfType(Entity::FactionTypes::ENEMY, true, false))
        for (Entity* e : *enemies)
          if (e->ID == "E_Scrabbler" && (e->IsDead() || e->GetCurHealth() < e->GetMaxHealth())) scrabblerHit = true;
    }
    int told = 0;
    for (const auto& line : logs.Lines()) {
      // Whatever isn't info counts, so an unrelated warning fails the text checks and the total as
      // well.
      if (line.level == "info") continue;
      EXPECT_NE(line.text.find("Enemy E_Scrabbler"), std::string::npos) << "only the picture is told: " << line.text;
      EXPECT_NE(line.text.find(c.file), std::string::npos) << "the warning names the file: " << line.text;
      ++told;
    }
    EXPECT_EQ(told, 1) << "told once, however many of them come";
    EXPECT_TRUE(scrabblerHit) << "the enemy with the broken picture came and was fought";
    EXPECT_TRUE(app.Quit());
  }
}

// The baseline for the table above: the content as shipped gives no warning at all, so every
// warning a fault gives comes from the fault (and a clean start stays clean).
TEST(ContentFaults, TheShippedContentStartsWithoutAWarning) {
  LogCapture logs;
  GameApp app(InMemoryOn(std::nullopt));
  app.Init();
  for (int i = 0; i < 600; ++i) app.Frame(1.0 / 60);
  // Looks at each line's level rather than for a known text, so a warning nobody foresaw fails
  // here too.
  for (const auto& line : logs.Lines())
    EXPECT_EQ(line.level, "info") << line.level << ": " << line.text;
  EXPECT_TRUE(app.Quit());
}

}  // namespace
}  // namespace ev::faults
