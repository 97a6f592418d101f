/*
 * Serves numbers from a pool that gains one child node whenever no existing number is free. The
 * numbers and freeFlags lists run in parallel: each number holds its own index as keeperIndex and
 * hands it back through NumberFreed when its flight ends. ShowText claims a slot, starts the
 * number and then raises OnNumberShown, while ShowTextWorld only projects the point first.
 */
#include "combat/popoff_text_manager.h"

#include "combat/combat_context.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/floating_text.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_COMPONENT(PopoffTextManager, "PopoffTextManager");

void PopoffTextManager::Awake() { SetIns(this); }
void PopoffTextManager::OnEnable() { List(this); }
void PopoffTextManager::OnDisable() { Unlist(this); }

void PopoffTextManager::PlaceLooks() {
  for (UIDamageNumber* n : numbers) n->PlaceNode();
}

Event<const UIDamageNumber&>& PopoffTextManager::OnNumberShown() {
  static Event<const UIDamageNumber&> e;
  return e;
}

void PopoffTextManager::OnDestroy() {
  // The check keeps a manager that is not the current instance from clearing another one's
  // registration.
  if (Ins() == this) SetIns(nullptr);
  numbers.clear();
  freeFlags.clear();
  firstMaybeFree = 0;
}

size_t PopoffTextManager::ActiveCount() const {
  size_t n = 0;
  for (auto* d : numbers)
    if (!d->IsFree()) ++n;
  return n;
}

UIDamageNumber* PopoffTextManager::ShowText(const std::string& text, Vec2 screenPos, Color color, float gravity,
                                            float lifeTime, float startScale, float speed) {
  if (!ShowDamageNumbers) return nullptr;
  // The first free number, as the numbers themselves say (each reports when it is free again);
  // none below firstMaybeFree is.
  size_t at = firstMaybeFree;
  while (at < freeFlags.size() && !freeFlags[at]) ++at;
  UIDamageNumber* free = nullptr;
  if (at < numbers.size()) {
    free = numbers[at];
  } else {
    Node* n = GetScene().CreateNode("DamageNumber", &GetNode());
    n->AddComponent<FloatingText>();
    free = n->AddComponent<UIDamageNumber>();
    free->keeper.Reset(this);
    free->keeperIndex = numbers.size();
    numbers.push_back(free);
    freeFlags.push_back(0);
  }
  freeFlags[at] = 0;
  // Keeps the rule that nothing below firstMaybeFree is free. With flags 0, 1, 1 and a search from
  // 0, slot 1 is taken and the next search begins at 2; if slot 0 is freed meanwhile, NumberFreed
  // pulls it back to 0.
  firstMaybeFree = at + 1;
  free->StartNumber(text, screenPos, color, gravity, lifeTime, startScale, speed, CombatContext::ScreenWidth());
  // Raised after StartNumber, so listeners read the new text and position.
  OnNumberShown().Raise(*free);
  return free;
}

UIDamageNumber* PopoffTextManager::ShowTextWorld(const std::string& text, Vec2 worldPos, Color color, float gravity,
                                                 float lifeTime, float startScale, float speed) {
  return ShowText(text, CombatContext::WorldToScreen(worldPos), color, gravity, lifeTime, startScale, speed);
}

}  // namespace ev
