// The headless arena: places units of given prefabs and factions, lets them fight until one
// side is gone (or the time limit passes), and reports the winner, the time it took and the
// damage each unit dealt. Same seed and units, same result.
//   embervault --headless --arena --unit E_Brute:ENEMY:3 --unit HT_Brannoc_0:PLAYER --seed 7 --wave 12
// A unit is PREFAB:FACTION[:COUNT[:AURA+AURA...]]; auras make it a champion carrying them.
// Without units the content's default matchup (the ArenaMatchup asset AM_Default) is fought.
// --wave N gives enemies the per-wave bonus of wave N. The field is tall enough that a
// thrown unit stays on it; one that leaves it anyway is reported gone, not alive.
// Player units are not heroes of the roster here: the arena points each one without a live
// target at the nearest living opponent (enemies choose their own targets).
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app_options.h"
#include "combat/entity.h"

namespace ev {

class AssetDatabase;

struct ArenaUnitOrder {
  std::string prefab;
  Entity::FactionTypes faction = Entity::FactionTypes::ENEMY;
  int count = 1;
  std::vector<std::string> auras;
  // "PREFAB:FACTION[:COUNT[:AURA+AURA]]"; false with a message for a malformed text.
  static bool Parse(const std::string& text, ArenaUnitOrder& out, std::string& error);
};

struct ArenaUnitResult {
  std::string label;  // prefab name and number, e.g. "E_Brute#2"
  Entity::FactionTypes faction = Entity::FactionTypes::ENEMY;
  double damageDealt = 0;
  float health = 0, maxHealth = 0;
  bool alive = false;
  bool spawned = false;  // made during the fight (by a spawning skill)
  bool left = false;     // removed without dying (it left the field)
};

struct ArenaResult {
  std::string winner;  // "PLAYER", "ENEMY", "NEUTRAL" or "DRAW"
  double seconds = 0;
  long frames = 0;
  double wallSeconds = 0;
  std::vector<ArenaUnitResult> units;
  nlohmann::json ToJson() const;
  std::string Summary() const;  // the printed report (without wall time)
};

struct ArenaSetup {
  std::vector<ArenaUnitOrder> units;
  uint64_t seed = 1;
  double timeLimit = 120;
  int wave = 1;  // the wave whose scaling the enemies fight at
};

// Asset kind "ArenaMatchup": Units ["PREFAB:FACTION[:COUNT[:AURAS]]", ...].
class ArenaMatchup : public Asset {
 public:
  std::vector<std::string> Units;
  void Load(const nlohmann::json& fields, AssetDatabase& db) override;
};
inline constexpr const char* kDefaultArenaMatchup = "AM_Default";

// The units of the default matchup; empty (with a warning) when the content has none.
std::vector<ArenaUnitOrder> DefaultArenaUnits(AssetDatabase& assets);

// Runs a fight in its own scene on the given content. The database must outlive the call.
ArenaResult RunArenaFight(const ArenaSetup& setup, AssetDatabase& assets);
// The command line face: loads the content, runs, prints; returns the exit code.
int RunArena(const AppOptions& options);

}  // namespace ev
