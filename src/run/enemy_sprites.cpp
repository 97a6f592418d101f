/*
 * Walks from each zone through its four spawn lists and their groups to the enemy prefabs, and
 * checks every picture id found there. The ids come from the prefab's JSON tree, so no enemy has
 * to be spawned for the check. Null links on the way are skipped.
 */
#include "run/enemy_sprites.h"

#include <set>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/presentation/sprite_files.h"
#include "run/area_info.h"
#include "run/spawn_group.h"

namespace ev {

namespace {
// Every picture id a prefab's sprites draw: each Sprite's own and its decals', in the whole
// node tree.
void SpriteIds(const json& node, std::vector<std::string>& out) {
  // Ends the recursion on a malformed node. An id used twice in one tree is added twice; the
  // caller's set drops the repeat.
  if (!node.is_object()) return;
  if (auto cs = node.find("components"); cs != node.end() && cs->is_array())
    for (const json& c : *cs) {
      if (!c.is_object() || c.value("type", "") != "Sprite") continue;
      if (auto s = c.find("sprite"); s != c.end() && s->is_string()) out.push_back(*s);
      if (auto d = c.find("decals"); d != c.end() && d->is_array())
        for (const json& decal : *d)
          if (decal.is_object())
            if (auto s = decal.find("sprite"); s != decal.end() && s->is_string()) out.push_back(*s);
    }
  if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
    for (const json& child : *ch) SpriteIds(child, out);
}
}  // namespace

int CheckEnemySprites(const std::vector<HeroesAreaInfo*>& zones, SpriteFiles& files) {
  std::set<std::pair<const Prefab*, std::string>> seen;
  int told = 0;
  for (const HeroesAreaInfo* zone : zones) {
    if (!zone) continue;
    for (const auto* list : {&zone->NormalEnemiesSpawnList, &zone->ToughEnemiesSpawnList, &zone->BossSpawnList,
                             &zone->SuperBossSpawnList})
      for (const SpawnGroup* spawn : *list) {
        if (!spawn) continue;
        for (const EntityGroupData* group : spawn->Groups) {
          if (!group || !group->EntityListReference) continue;
          for (const EntityList& kind : group->EntityListReference->Entities) {
            if (!kind.Entity) continue;
            std::vector<std::string> ids;
            SpriteIds(kind.Entity->root, ids);
            for (const std::string& id : ids) {
              // The pair is remembered before the file is checked, so a good picture is not
              // checked again for the same enemy either. The warning names the first zone in which
              // the pair turns up.
              if (!seen.insert({kind.Entity, id}).second) continue;
              const SpriteFiles::Problem problem = files.Check(id);
              if (problem == SpriteFiles::Problem::NONE) continue;
              // A missing picture has no path to show, so both accepted file names are given; an
              // unreadable one is named by its path.
              const std::string what =
                  problem == SpriteFiles::Problem::MISSING
                      ? "has no file (" + id + ".svg or " + id + ".png under " + files.Folder().string() + ")"
                      : "(file " + files.Find(id).string() + ") is not a picture";
              Log::Warning("Enemy " + kind.Entity->name + " of zone " + zone->name + ": sprite " + id + " " + what +
                           "; it fights drawn as a placeholder");
              SpriteFiles::MarkTold(id);
              // Counts warnings, not pictures: one bad picture shared by two enemies adds two.
              ++told;
            }
          }
        }
      }
  }
  return told;
}

}  // namespace ev
