/*
 * Runs automated fights between two sides of units and reports who won. Text orders become an
 * ArenaSetup, RunArenaFight plays it frame by frame in a scene of its own, and the ArenaResult is
 * turned into printed text or JSON. Content database, random seed, clock, wave and field are
 * process-wide state, so they are put in place before the first unit is built. RunArena wraps this
 * for the command line with an in-memory store and a simulated clock, and takes both down again
 * before it returns.
 */
#include "app/arena_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "combat/aura_controller.h"
#include "combat/combat_context.h"
#include "combat/entity_manager.h"
#include "combat/popoff_text_manager.h"
#include "combat/zombie.h"
#include "core/helper.h"
#include "engine/object_pool.h"
#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/preference_store.h"
#include "engine/prefab.h"
#include "engine/process_reset.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/wall_clock.h"

namespace ev {

namespace {
using F = Entity::FactionTypes;

// The spellings match what ArenaUnitOrder::Parse accepts, so a faction in a report can be used in
// an order. The final return covers a value outside the enum.
const char* FactionName(F f) {
  switch (f) {
    case F::PLAYER: return "PLAYER";
    case F::ENEMY: return "ENEMY";
    case F::NEUTRAL: return "NEUTRAL";
  }
  return "?";
}

// An empty part in the middle is kept, one after a trailing separator is not: "A::3" gives three
// parts, "A:ENEMY:" gives the same two as "A:ENEMY". An empty text gives no parts.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

// Pairs a report row with the unit it describes. The row holds copied values, so it stays usable
// once the scene and its entities are gone.
struct Tracked {
  ArenaUnitResult result;
  Ref<Entity> entity;
};
}  // namespace

EV_REGISTER_ASSET(ArenaMatchup, "ArenaMatchup");

// Clears first, so loading again replaces the list. Entries that are not strings are dropped
// silently; the texts themselves are parsed only in DefaultArenaUnits.
void ArenaMatchup::Load(const nlohmann::json& f, AssetDatabase&) {
  Units.clear();
  if (auto it = f.find("Units"); it != f.end() && it->is_array())
    for (const auto& u : *it)
      if (u.is_string()) Units.push_back(u.get<std::string>());
}

// A malformed entry costs only itself here, with a warning, whereas one on the command line ends
// the run.
std::vector<ArenaUnitOrder> DefaultArenaUnits(AssetDatabase& assets) {
  std::vector<ArenaUnitOrder> out;
  const ArenaMatchup* m = assets.Get<ArenaMatchup>(kDefaultArenaMatchup);
  if (!m) {
    Log::Warning(std::string("The content has no default arena matchup ") + kDefaultArenaMatchup);
    return out;
  }
  for (const std::string& text : m->Units) {
    ArenaUnitOrder order;
    std::string error;
    if (ArenaUnitOrder::Parse(text, order, error)) out.push_back(order);
    else Log::Warning(error + " (in " + kDefaultArenaMatchup + "); skipped");
  }
  return out;
}

// Use the order only when this returns true: a bad faction or count fails after the output has
// been partly filled.
bool ArenaUnitOrder::Parse(const std::string& text, ArenaUnitOrder& out, std::string& error) {
  auto parts = Split(text, ':');
  if (parts.size() < 2 || parts.size() > 4 || parts[0].empty()) {
    error = "Arena unit '" + text + "' is not PREFAB:FACTION[:COUNT[:AURAS]]";
    return false;
  }
  out = ArenaUnitOrder{};
  out.prefab = parts[0];
  if (parts[1] == "PLAYER") out.faction = F::PLAYER;
  else if (parts[1] == "ENEMY") out.faction = F::ENEMY;
  else if (parts[1] == "NEUTRAL") out.faction = F::NEUTRAL;
  else {
    error = "Arena unit '" + text + "' has an unknown faction " + parts[1];
    return false;
  }
  if (parts.size() >= 3) {
    try {
      size_t used = 0;
      out.count = std::stoi(parts[2], &used);
      // std::stoi stops at the first character that is no digit, so "3x" reads as 3 with one of
      // two characters used and is refused. This throw, an empty count and an overflowing number
      // all end in the same handler.
      if (used != parts[2].size() || out.count < 1 || out.count > 30) throw std::invalid_argument("count");
    } catch (const std::exception&) {
      error = "Arena unit '" + text + "' needs a count from 1 to 30";
      return false;
    }
  }
  if (parts.size() == 4)
    for (auto& a : Split(parts[3], '+'))
      if (!a.empty()) out.auras.push_back(a);
  return true;
}

// Wall time is left out, as it would differ between runs of the same seed.
nlohmann::json ArenaResult::ToJson() const {
  nlohmann::json j;
  j["winner"] = winner;
  j["seconds"] = seconds;
  j["frames"] = frames;
  // Assigning the array first makes a fight without units write an empty list, not null.
  auto& list = j["units"] = nlohmann::json::array();
  for (auto& u : units)
    list.push_back({{"unit", u.label}, {"faction", FactionName(u.faction)}, {"damageDealt", u.damageDealt},
                    {"health", u.health}, {"maxHealth", u.maxHealth}, {"alive", u.alive}, {"spawned", u.spawned},
                    {"left", u.left}});
  return j;
}

std::string ArenaResult::Summary() const {
  std::ostringstream out;
  char line[256];
  if (winner == "DRAW") std::snprintf(line, sizeof line, "arena: no side won within %.2f s (%ld frames)\n", seconds, frames);
  else std::snprintf(line, sizeof line, "arena: %s won after %.2f s (%ld frames)\n", winner.c_str(), seconds, frames);
  out << line << "damage dealt:\n";
  for (auto& u : units) {
    // A unit that was both spawned and removed shows "gone" with the spawned mark, since that mark
    // takes precedence.
    std::snprintf(line, sizeof line, "  %-8s %-22s %9.0f   %s %.0f/%.0f%s\n", FactionName(u.faction), u.label.c_str(),
                  u.damageDealt, u.alive ? "alive" : u.left ? "gone " : "dead ", u.health, u.maxHealth,
                  u.spawned ? "  (spawned)" : u.left ? "  (left the field)" : "");
    out << line;
  }
  return out.str();
}

ArenaResult RunArenaFight(const ArenaSetup& setup, AssetDatabase& assets) {
  ArenaResult result;
  AssetDatabase* previousDb = AssetDatabase::Current();
  AssetDatabase::SetCurrent(&assets);
  // A fight does not depend on what ran before it in the same process.
  ProcessReset::ResetAll();
  // Seeded before the scene is built, so random draws made while units are created repeat as well.
  Random::InitState(setup.seed);
  const int wave = std::max(1, setup.wave);
  CombatContext::SetWaveProvider([wave] { return wave; });
  // No camera follows the arena: a tall view keeps a thrown unit on the field (leaving the
  // bottom of the view removes a unit without a death).
  CombatContext::SetFieldProvider([] {
    CombatContext::Field field;
    field.cameraHalfHeight = 40;
    return field;
  });
  const auto wallStart = std::chrono::steady_clock::now();
  // Declared outside the scene's block because the rows are copied into the result after the scene
  // is destroyed.
  std::vector<Tracked> tracked;
  {
    Scene scene("Arena");
    // The time limit is compared with Time::time, so the fight has to start from zero.
    Time::Reset();
    Physics2D::Of(scene);
    if (auto* prefab = assets.Get<Prefab>("P_EntityManager")) scene.Instantiate(*prefab);
    if (!EntityManager::Ins()) scene.CreateNode("EntityManager")->AddComponent<EntityManager>();
    scene.CreateNode("PopoffTextManager")->AddComponent<PopoffTextManager>();
    scene.CreateNode("ObjectPool")->AddComponent<ObjectPool>();
    EntityManager* em = EntityManager::Ins();

    // Rows of up to six: the player's side at the bottom, enemies at the top, neutrals between.
    std::map<F, int> placed;
    for (const ArenaUnitOrder& order : setup.units) {
      const Prefab* prefab = assets.Get<Prefab>(order.prefab);
      if (!prefab) {
        Log::Warning("Arena unit " + order.prefab + " is not a prefab; skipped");
        continue;
      }
      std::vector<AuraObject*> auras;
      for (auto& a : order.auras) {
        if (auto* aura = assets.Get<AuraObject>(a)) auras.push_back(aura);
        else Log::Warning("Arena aura " + a + " is unknown; skipped");
      }
      for (int i = 0; i < order.count; ++i) {
        // Slots are counted per faction across all orders, so two orders of one side do not
        // overlap. Odd rows shift by 0.6: for n = 7 on the player's side, column 1 and row 1 give
        // x = -3 + 1.2 + 0.6 = -1.2 and y = -5.5.
        const int n = placed[order.faction]++;
        const float x = -3.0f + 1.2f * static_cast<float>(n % 6) + (n / 6 % 2 ? 0.6f : 0.0f);
        const float row = static_cast<float>(n / 6);
        const float y = order.faction == F::PLAYER ? -4.5f - row : order.faction == F::ENEMY ? 4.5f + row : 0.0f + row;
        Node* node = scene.Instantiate(*prefab, Vec3{x, y, 0});
        auto* e = node->GetComponent<Entity>();
        if (!e) {
          Log::Warning("Arena unit " + order.prefab + " has no entity component; skipped");
          scene.Destroy(node);
          continue;
        }
        e->SetFaction(order.faction);
        // Only auras that were found count: if every name was unknown, the unit fights as an
        // ordinary one.
        if (!auras.empty()) {
          e->SetChampion();
          node->AddComponent<AuraController>()->AddAuras(auras);
        }
        Tracked t;
        // Numbering starts at 1 for each order, not for each prefab.
        t.result.label = order.prefab + "#" + std::to_string(i + 1);
        t.result.faction = order.faction;
        t.entity.Reset(e);
        tracked.push_back(t);
      }
    }

    constexpr double kFrame = 1.0 / 60.0;
    // Copies the unit's current values into its row. Once the entity can no longer be reached,
    // even as a destroyed one, the row keeps the values of the last capture, which is why this
    // runs every frame. A unit removed with 50 health left ends as not alive and left; one killed
    // first ends as not alive only.
    auto capture = [&](Tracked& t) {
      if (Entity* e = t.entity.GetEvenIfDestroyed()) {
        t.result.damageDealt = e->DamageDealt();
        t.result.health = e->GetCurHealth();
        t.result.maxHealth = e->GetMaxHealth();
        t.result.alive = !e->IsDead() && e->GetCurHealth() > 0;
      }
      // Removed without a death: gone from its side, whatever its health said.
      if (!t.entity.Get() && t.result.alive) {
        t.result.alive = false;
        t.result.left = true;
      }
    };
    auto sideAlive = [&](F f) {
      auto list = em ? em->GetAllEntitiesOfType(f, true, false) : std::nullopt;
      return list && !list->empty();
    };
    std::string winner = "DRAW";
    bool started = false;
    while (Time::time < setup.timeLimit) {
      scene.Tick(kFrame);
      ++result.frames;
      if (!em) break;
      // Pick up units made during the fight.
      for (Entity* e : em->GetAllEntities()) {
        bool known = false;
        for (auto& t : tracked)
          if (t.entity.GetEvenIfDestroyed() == e) known = true;
        if (!known && !e->HasStatus(Entity::StatusTypes::UNTARGETABLE)) {
          // Matching also against destroyed units keeps one on its way out from being added twice.
          // An untargetable unit is not recorded yet but is looked at again each frame. With four
          // rows present the next label ends in "+5".
          Tracked t;
          t.result.label = e->GetNode().name + "+" + std::to_string(tracked.size() + 1);
          t.result.faction = e->Faction;
          t.result.spawned = true;
          t.entity.Reset(e);
          tracked.push_back(t);
        }
      }
      // Units that are not zombies get pointed at the nearest living opponent.
      for (auto& t : tracked) {
        Entity* e = t.entity.Get();
        if (!e || e->IsDead() || dynamic_cast<Zombie*>(e)) continue;
        Entity* target = e->CurrentTarget();
        // A living target is kept, so units do not switch whenever another opponent comes nearer.
        if (target && target->GetCurHealth() > 0) continue;
        // Neutral units that get here are sent against the player's side, as enemies are.
        const F enemy = e->Faction == F::PLAYER ? F::ENEMY : F::PLAYER;
        if (Entity* pick = em->GetNearestEntityOfType(enemy, e->Position(), true)) {
          e->SetTarget(pick);
          // Only an idle unit is set moving; any other move type stays as it is.
          if (e->MoveType == Entity::MoveTypes::IDLE) e->MoveType = Entity::MoveTypes::SEEK;
        }
      }
      for (auto& t : tracked) capture(t);
      // Neutrals do not count towards the outcome. If both sides fall in the same frame the result
      // is a draw, and a line-up with only one side ends after the first frame with that side as
      // winner.
      const bool p = sideAlive(F::PLAYER), en = sideAlive(F::ENEMY);
      if (!started) {
        started = true;
        if (!p || !en) {
          winner = p ? "PLAYER" : en ? "ENEMY" : "DRAW";
          break;
        }
      }
      if (!p || !en) {
        winner = p ? "PLAYER" : en ? "ENEMY" : "DRAW";
        break;
      }
    }
    result.winner = winner;
    result.seconds = Time::time;
    // Must run while the scene still exists. It also fills the rows when the loop played no frame,
    // as with a time limit of zero.
    for (auto& t : tracked) capture(t);
  }
  for (auto& t : tracked) result.units.push_back(t.result);
  // Covers building and destroying the scene as well as the frames, but not loading the content.
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  CombatContext::Reset();
  AssetDatabase::SetCurrent(previousDb);
  return result;
}

// Returns 2 when an order is malformed or no units remain, otherwise 0, whoever wins. Orders are
// parsed before any service is installed, so that early return has nothing to undo.
int RunArena(const AppOptions& options) {
  if (options.quiet) Log::SetConsoleLevel(1);
  ArenaSetup setup;
  setup.seed = options.seed;
  setup.timeLimit = options.gameSeconds > 0 ? options.gameSeconds : 120;
  setup.wave = options.arenaWave;
  for (auto& text : options.arenaUnits) {
    ArenaUnitOrder order;
    std::string error;
    if (!ArenaUnitOrder::Parse(text, order, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    setup.units.push_back(order);
  }
  // The fight reads no stored progress: memory preferences, a simulated clock.
  MemoryPreferenceStore prefs;
  // The store and the clock are locals installed by address, so each return below has to clear the
  // current pointers first.
  PreferenceStore::SetCurrent(&prefs);
  SimulatedWallClock clock;
  WallClock::SetCurrent(&clock);
  SaveManager::ResetState();
  StatisticManager::Unload();
  AssetDatabase assets;
  const auto dir = ResolveContentDir(options.contentDir);
  if (!assets.LoadDirectory(dir)) Log::Warning("Content folder " + dir.string() + " is missing");
  if (setup.units.empty()) {
    setup.units = DefaultArenaUnits(assets);
    std::string list;
    // Prints the asset's own texts, including entries that were skipped as malformed.
    if (const ArenaMatchup* m = assets.Get<ArenaMatchup>(kDefaultArenaMatchup))
      for (const std::string& u : m->Units) list += " " + u;
    std::printf("arena: no --unit given, the default matchup:%s\n", list.c_str());
  }
  if (setup.units.empty()) {
    std::fprintf(stderr, "The arena needs units: --unit PREFAB:FACTION[:COUNT]\n");
    WallClock::SetCurrent(nullptr);
    PreferenceStore::SetCurrent(nullptr);
    return 2;
  }
  ArenaResult r = RunArenaFight(setup, assets);
  std::printf("%s", r.Summary().c_str());
  std::printf("simulated %.2f game s in %.3f wall s (%.0fx real time), seed %llu\n", r.seconds, r.wallSeconds,
              r.wallSeconds > 0 ? r.seconds / r.wallSeconds : 0.0, static_cast<unsigned long long>(setup.seed));
  if (options.report) {
    // A report that cannot be written only warns; the exit code stays 0.
    std::ofstream out(*options.report);
    if (out) out << r.ToJson().dump(2) << "\n";
    else Log::Warning("Report file " + options.report->string() + " cannot be written");
  }
  WallClock::SetCurrent(nullptr);
  PreferenceStore::SetCurrent(nullptr);
  SaveManager::ResetState();
  StatisticManager::Unload();
  return 0;
}

}  // namespace ev
