/*
 * Rolls one rotation and one scale per run, then takes a pooled node for each spot the target type
 * yields and applies both to it. The offset is rolled anew for each spot, so effects on several
 * targets share their look but scatter differently. LoadFields has to fill the settings first,
 * since without an effect template nothing is placed.
 */
#include "combat/actions/a_vfx.h"

#include <cmath>

#include "combat/combat_json.h"
#include "combat/entity.h"
#include "engine/object_pool.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/random.h"

namespace ev {

EV_REGISTER_ACTION(A_VFX, "A_VFX");

void A_VFX::LoadFields(const json& f, AssetDatabase& db) {
  TargetType = A_Attack::ReadTargetType(f, "TargetType", TargetType, name);
  VariablePrefix = JsonGet<std::string>(f, "VariablePrefix", "");
  Effect = db.Ref<Prefab>(f, "Effect", name);
  RandomRotation = combat_json::V2(f, "RandomRotation", RandomRotation);
  RandomOffset = combat_json::V2(f, "RandomOffset", RandomOffset);
  OffsetScalesWithEntitySize = JsonGet<bool>(f, "OffsetScalesWithEntitySize", false);
  ExtraScale = combat_json::V2(f, "ExtraScale", ExtraScale);
  ST_ExtraScaleStat = db.Ref<StatType>(f, "ST_ExtraScaleStat", name);
  ExtraScaleIsRandom = JsonGet<bool>(f, "ExtraScaleIsRandom", true);
}

Routine A_VFX::Execute(Entity* entity, Skill*) {
  if (!entity) co_return;
  const int rot = Random::Range(static_cast<int>(std::lround(RandomRotation.x)), static_cast<int>(std::lround(RandomRotation.y)));
  // Without a collider the width is 0, so a size-scaled offset collapses onto the spot itself.
  const float width = entity->Collider() ? entity->Collider()->Bounds().width : 0.0f;
  // Width scales both axes: a roll of (0.5, -0.25) on a collider 2 wide becomes (1, -0.5).
  auto offset = [&] {
    Vec2 o{Random::Range(-RandomOffset.x, RandomOffset.x), Random::Range(-RandomOffset.y, RandomOffset.y)};
    return OffsetScalesWithEntitySize ? o * width : o;
  };
  Vec3 scale = ExtraScaleIsRandom
                   ? Vec3{Random::Range(-ExtraScale.x, ExtraScale.x), Random::Range(-ExtraScale.y, ExtraScale.y), 1}
                   : Vec3{ExtraScale.x + 1, ExtraScale.y + 1, 1};
  // The stat is added, not multiplied: a fixed ExtraScale of 0.5 gives 1.5, and a stat of 0.25
  // makes it 1.75.
  if (ST_ExtraScaleStat) {
    const float extra = entity->GetEntitySpecificStat(ST_ExtraScaleStat);
    scale.x += extra;
    scale.y += extra;
  }
  auto place = [&](Vec2 at) {
    ObjectPool* pool = ObjectPool::Ins();
    if (!pool || !Effect) return;
    if (Node* fx = pool->GetObject(Effect)) {
      fx->SetPosition(Vec3{at, 0});
      fx->SetRotation(static_cast<float>(rot));
      fx->SetLocalScale(scale);
    }
  };
  using T = A_Attack::TargetTypes;
  switch (TargetType) {
    case T::SELF: place(entity->Position() + offset()); break;
    case T::CURRENT_TARGET:
      if (Entity* t = entity->CurrentTarget()) place(t->Position() + offset());
      break;
    // Positions are gathered before the first effect is placed, so placing cannot disturb the walk
    // over the list. Targets whose collider is gone are skipped, and a missing list ends the run
    // without the closing frame wait.
    case T::PRE_SELECTED_TARGETS: {
      auto* targets = entity->TempData.Get<TempTargets>("TARGETS");
      if (!targets) co_return;
      std::vector<Vec2> spots;
      for (auto& t : *targets)
        if (Collider2D* c = t.collider.Get()) spots.push_back(c->GetNode().Position2D());
      for (Vec2 s : spots) place(s + offset());
      break;
    }
    // VariablePrefix must match the one A_StoreVariable used, or no position is found and nothing
    // shows.
    case T::STORED_POSITION:
      if (auto* p = entity->TempData.Get<Vec2>(VariablePrefix + "TARGET_POSITION")) place(*p + offset());
      break;
    default: break;
  }
  // The frame passes even when no effect was placed.
  co_await NextFrame();
}

}  // namespace ev
