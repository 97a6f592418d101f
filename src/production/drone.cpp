/*
 * Runs a drone as one endless routine: Behaviour picks a pile, claims it and hands over to Mining,
 * which flies there and hits it until it falls or leaves the view; with no pile the drone parks.
 * The pile reference, its generation and isInRange are shared with Tap, which lets a player's tap
 * land an extra hit while the drone is at work. Speeds and damages come from GetStat, which caches
 * them. Disabling or a march drops the pile, and RestartBehaviour begins the search afresh.
 */
#include "production/drone.h"

#include <algorithm>
#include <cmath>

#include "combat/popoff_text_manager.h"
#include "combat/tapping/tap_manager.h"
#include "core/helper.h"
#include "economy/stat_type.h"
#include "engine/prefab.h"
#include "engine/presentation/animator.h"
#include "engine/time.h"
#include "production/resource_pile.h"
#include "production/resource_pile_manager.h"
#include "research/skill_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(Drone, "Drone");

void Drone::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  if (auto it = f.find("Stats"); it != f.end()) Stats = BaseStats::FromJson(*it, &db, "Drone");
  TappingDamagesResourcePiles = JsonGet<bool>(f, "TappingDamagesResourcePiles", TappingDamagesResourcePiles);
  ParkingOffset = JsonGet<float>(f, "ParkingOffset", ParkingOffset);
  AnchorAtTop = JsonGet<bool>(f, "AnchorAtTop", AnchorAtTop);
}

ResourcePileManager* Drone::Manager() const { return ResourcePileManager::Ins(); }

void Drone::Start() {
  started = true;
  RestartBehaviour();
}

void Drone::OnEnable() {
  if (auto* m = TapManager::Ins()) m->RegisterTapable(this);
  // Before Start has run this only registers the drone; Start launches the first search itself.
  // Later enables have to relaunch it here.
  if (started) RestartBehaviour();
}

void Drone::OnDisable() {
  if (auto* m = TapManager::Ins()) m->UnregisterTapable(this);
  pile.Reset();
  isInRange = false;
}

// Returns 0 for a null type or a non-finite result, so callers can test for a positive value. A
// cached value stands until the stat raises OnStatUpdated, which erases it and makes the next read
// recompute.
float Drone::GetStat(StatType* type) {
  if (!type) return 0;
  auto it = cache.find(type);
  if (it != cache.end()) return it->second;
  SkillManager* sm = SkillManager::Ins();
  const StatList* research = sm ? &sm->GetStats() : nullptr;
  float v = Stats.GetStat(type, {research, SkillManager::TemporaryBuffStats()});
  if (!std::isfinite(v)) v = 0;
  statWatch.emplace_back(type->OnStatUpdated, [this](StatType* t) { cache.erase(t); });
  cache[type] = v;
  return v;
}

ResourcePile* Drone::Pile() const { return pile.Get(); }

// Holding the same object is not enough: its Generation must still match the one noted in Claim,
// so a pile object that has since moved on to another generation counts as gone.
bool Drone::PileStands() const {
  ResourcePile* p = pile.Get();
  return p && p->Generation() == pileGeneration && p->Standing() && p->IsActiveAndEnabled();
}

void Drone::Claim(ResourcePile* p) {
  pile.Reset(p);
  pileGeneration = p ? p->Generation() : 0;
  if (p) p->BeingMined = true;
}

void Drone::PlayState(const char* state) {
  if (auto* a = GetNode().GetComponent<Animator>()) a->Play(state);
}

// Slows down inside the last unit so it settles instead of overshooting.
void Drone::FlyToward(Vec2 target, float speed) {
  const Vec2 pos = GetNode().Position2D();
  const Vec2 d = target - pos;
  const float dist = d.Magnitude();
  // Written as a negated test so that a NaN speed is refused too.
  if (dist <= 0 || !(speed > 0)) return;
  // At speed 4 and a 0.02 s frame the step is 0.08 from 3 units away, but 0.04 from half a unit
  // away.
  const float step = static_cast<float>(Time::deltaTime) * speed * std::min(dist, 1.0f);
  GetNode().SetPosition(pos + d / dist * std::min(step, dist));
  if (auto* s = GetNode().Find("Sprite")) {
    // Taking the absolute value first keeps the sprite's size and avoids flipping it back on every
    // frame spent flying left.
    const Vec3 k = s->LocalScale();
    s->SetLocalScale({std::fabs(k.x) * (d.x < 0 ? -1.0f : 1.0f), k.y, k.z});
  }
}

// The march between encounters puts the wave back at the bottom of the track: the drones
// start again from the origin with it.
void Drone::ResetForMarch() {
  StopAllRoutines();
  PlayState("drone_fly");
  isInRange = false;
  pile.Reset();
  GetNode().SetPosition(Vec2{0, 0});
}

void Drone::RestartBehaviour() {
  // Stopping everything first keeps two search loops from steering the same drone.
  StopAllRoutines();
  isInRange = false;
  if (IsActiveAndEnabled()) behaviour = StartRoutine(Behaviour());
}

Routine Drone::Behaviour() {
  ResourcePileManager* m = Manager();
  // The results are discarded: these reads fill the cache and subscribe to updates before the
  // first flight or hit needs the values.
  if (m)
    for (StatType* t : {m->ST_Drone_Mining_Speed, m->ST_Drone_Mining_Damage, m->ST_Drone_Movement_Speed,
                        m->ST_Drone_Tap_Damage})
      GetStat(t);
  while (true) {
    PlayState("drone_fly");
    m = Manager();
    const Vec2 pos = GetNode().Position2D();
    ResourcePile* found = m ? m->GetNearestResourcePile(pos, false) : nullptr;
    // Second pass, taken only when the first finds nothing: piles already claimed by another drone
    // are now accepted.
    if (!found && m) found = m->GetNearestResourcePile(pos, true);
    if (found) {
      parked = false;
      Claim(found);
      co_await Mining();
      // Mining can return without having waited, for instance when the drone is already beside a
      // pile outside the view; this yield keeps the loop from spinning within one frame.
      co_await NextFrame();
      continue;
    }
    // Nothing to mine: wait at the edge of the view, looking again every frame.
    parked = true;
    pile.Reset();
    const Rect view = m ? m->ViewArea() : Rect{-5, -10, 5, 10};
    const Vec2 target{ParkingSlotX, (AnchorAtTop ? view.height : view.y) + ParkingOffset};
    // Within 0.1 of its place the drone rests. Without a manager the speed is 0, so the fallback
    // view does not move it.
    if (Vec2::Distance(pos, target) > 0.1f) FlyToward(target, m ? GetStat(m->ST_Drone_Movement_Speed) : 0);
    co_await NextFrame();
  }
}

Routine Drone::Mining() {
  ResourcePileManager* m = Manager();
  isInRange = false;
  PlayState("drone_fly");
  while (PileStands() && Vec2::Distance(GetNode().Position2D(), pile->Position()) > 0.1f) {
    FlyToward(pile->Position(), m ? GetStat(m->ST_Drone_Movement_Speed) : 0);
    co_await NextFrame();
  }
  isInRange = true;
  if (PileStands()) PlayState("drone_collect");
  // The view is widened by (1, 1), so a pile just past the edge is still mined. Once it is further
  // out, Mining ends and Behaviour searches again.
  while (PileStands() && m && Helper::RectContains(Helper::ExpandRect(m->ViewArea(), {1, 1}), pile->Position())) {
    const float speed = GetStat(m->ST_Drone_Mining_Speed);
    // A mining speed of 2 waits half a second per hit. At 0 the drone waits a second, skips the
    // hit below and looks again, which also avoids dividing by zero.
    co_await WaitForSeconds(speed > 0 && std::isfinite(speed) ? 1.0 / speed : 1.0);
    const int damage = Helper::RoundToInt(GetStat(m->ST_Drone_Mining_Damage));
    // The pile is tested again because it may have fallen during the wait. Damage that rounds to 0
    // makes no hit and is not counted.
    if (PileStands() && speed > 0 && damage > 0) {
      pile->Tap(damage);
      ++hitsMade;
    }
    co_await NextFrame();
  }
  PlayState("drone_fly");
  isInRange = false;
}

// The damage passed in is ignored; the drone's own tap stat decides. A drone still flying to its
// pile does nothing.
void Drone::Tap(int) {
  ResourcePileManager* m = Manager();
  if (!m || !PileStands() || !isInRange) return;
  const float tapDamage = GetStat(m->ST_Drone_Tap_Damage);
  if (!(tapDamage > 0)) return;
  pile->Tap(Helper::RoundToInt(tapDamage));
  if (PopoffTextManager* pm = PopoffTextManager::Ins()) {
    std::string text = Helper::NumberString(tapDamage, true, true);
    text.insert(text.begin(), '-');  // (a literal + string here trips a false bounds warning of GCC 12)
    pm->ShowTextWorld(text, GetNode().Position2D(), Color::White(), 0.5f, 0.75f, 1, 1);
  }
}

}  // namespace ev
