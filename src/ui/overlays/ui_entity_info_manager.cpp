/*
 * Puts overlays above entities: makes or reuses one per request, moves those with a living entity
 * along every frame, and takes them down again. After spawns, LateUpdate also gives a default bar
 * request to fighters that have none of their own. An overlay stays in attachables from
 * CreateHealthUI until RemoveAttachable, which a health bar calls itself when its entity dies;
 * OnWaveTransition catches those whose entity vanished silently.
 */
#include "ui/overlays/ui_entity_info_manager.h"

#include <algorithm>

#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "combat/fake_entity.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "engine/scene.h"
#include "engine/ui/widget.h"
#include "run/game_manager.h"
#include "ui/overlays/attach_entity_ui_element.h"

namespace ev {

EV_REGISTER_COMPONENT(UIEntityInfoManager, "UIEntityInfoManager");

void UIEntityInfoManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  offset = JsonGet<float>(f, "offset", offset);
  DefaultHeroBar = db.Ref<Prefab>(f, "DefaultHeroBar", "UIEntityInfoManager");
  DefaultEnemyBar = db.Ref<Prefab>(f, "DefaultEnemyBar", "UIEntityInfoManager");
  DefaultChampionBar = db.Ref<Prefab>(f, "DefaultChampionBar", "UIEntityInfoManager");
  DefaultBossBar = db.Ref<Prefab>(f, "DefaultBossBar", "UIEntityInfoManager");
  DefaultHeroOffset = JsonGet<float>(f, "DefaultHeroOffset", DefaultHeroOffset);
  DefaultEnemyOffset = JsonGet<float>(f, "DefaultEnemyOffset", DefaultEnemyOffset);
  DefaultAnchor = JsonGet<std::string>(f, "DefaultAnchor", DefaultAnchor);
}

void UIEntityInfoManager::Awake() { SetIns(this); }

void UIEntityInfoManager::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void UIEntityInfoManager::OnEnable() {
  subscriptions.clear();
  subscriptions.emplace_back(GameManager::OnWaveTransition(), [this] { OnWaveTransition(); });
  // Registration happens mid-frame; the defaults are attached once the frame's spawns are in.
  subscriptions.emplace_back(EntityManager::OnEntitySpawn(), [this] { defaultsPending = true; });
  // Entities registered before this was enabled sent no event to it, so the first pass is asked
  // for here.
  defaultsPending = true;
}

void UIEntityInfoManager::OnDisable() { subscriptions.clear(); }

Vec2 UIEntityInfoManager::CanvasPointFor(const Node& a, float extra) const {
  const Vec3 p = a.Position();
  // A node at height 3 with offset 0.5 and extra 1 gives a point at 4.5; the sum is made in world
  // units, before the camera converts it.
  const Vec2 world{p.x, p.y + offset + extra};
  Camera2D* cam = Camera2D::Main();
  return cam ? cam->WorldToCanvas(world) : world;
}

void UIEntityInfoManager::Place(UIEntityAttachableUIElement& o) const {
  Node* a = o.Anchor();
  Widget* w = o.GetComponent<Widget>();
  if (!a || !w) return;
  // Canvas points count from the lower left corner, so the anchor has to sit there for the
  // position to fit.
  w->SetAnchor({0, 0});
  w->anchoredPosition = CanvasPointFor(*a, o.Offset);
}

UIEntityAttachableUIElement* UIEntityInfoManager::CreateHealthUI(BaseEntiity* entity, const Prefab* templ,
                                                                 float extraOffset, Node* customAnchor) {
  if (!entity || !templ || entity->GetMaxHealth() == 0) return nullptr;
  Node* n = nullptr;
  if (ObjectPool* pool = ObjectPool::Ins()) n = pool->GetObject(templ);
  if (!n) n = GetScene().Instantiate(*templ);
  if (!n) return nullptr;
  auto* overlay = n->GetComponent<UIEntityAttachableUIElement>();
  if (!overlay) {
    Log::Warning("Overlay template " + templ->name + " has no overlay component; no overlay made");
    GetScene().Destroy(n);
    return nullptr;
  }
  n->SetParent(&GetNode(), false);
  // Active before SetEntity, because a health bar's UpdateHealth returns at once on an inactive
  // node and would leave the bar unfilled.
  n->SetActive(true);
  overlay->Enable();
  overlay->SetEntity(entity, extraOffset, customAnchor);
  Place(*overlay);
  attachables.emplace_back(overlay);
  return overlay;
}

void UIEntityInfoManager::RemoveAttachable(UIEntityAttachableUIElement* overlay) {
  if (!overlay) return;
  // References to overlays that no longer exist are swept out in the same pass.
  attachables.erase(std::remove_if(attachables.begin(), attachables.end(),
                                   [overlay](auto& r) { return !r || r.Get() == overlay; }),
                    attachables.end());
  overlay->Disable();
}

// Overlays whose entity went away without announcing it are taken down here; the ones of
// living entities stay (heroes keep their bars from wave to wave).
void UIEntityInfoManager::OnWaveTransition() {
  // Collected first, since RemoveAttachable erases from the list this loop walks.
  std::vector<UIEntityAttachableUIElement*> stale;
  for (auto& r : attachables)
    if (UIEntityAttachableUIElement* o = r.Get(); o && !o->HasEntity()) stale.push_back(o);
  for (auto* o : stale) RemoveAttachable(o);
}

void UIEntityInfoManager::AttachDefaults() {
  EntityManager* registry = EntityManager::Ins();
  if (!registry) return;
  for (Entity* e : registry->GetAllEntities()) {
    // Proxies (projectiles, bombs, aura casters) register too, but are no fighters.
    if (!e || e->IsDead() || dynamic_cast<FakeEntity*>(e)) continue;
    std::vector<AttachEntityUIElement*> requests;
    e->GetNode().GetComponentsInChildren<AttachEntityUIElement>(requests, true);
    // A request on the entity or below it wins over the defaults; it also keeps later passes,
    // which visit the whole registry again, from adding a second one.
    if (!requests.empty()) continue;
    const bool hero = e->Faction == Entity::FactionTypes::PLAYER;
    const Prefab* bar = hero ? DefaultHeroBar : DefaultEnemyBar;
    // Boss is tested first, so an enemy that is both gets the boss bar if there is one; when
    // neither special bar applies, the enemy bar stays.
    if (!hero && e->IsBoss() && DefaultBossBar) bar = DefaultBossBar;
    else if (!hero && e->IsChampion() && DefaultChampionBar) bar = DefaultChampionBar;
    if (!bar) continue;
    auto* request = e->GetNode().AddComponent<AttachEntityUIElement>();
    if (!DefaultAnchor.empty() && e->GetNode().Find(DefaultAnchor)) request->SetCustomAnchorPath(DefaultAnchor);
    request->SetAttachable(bar, hero ? DefaultHeroOffset : DefaultEnemyOffset);
  }
}

void UIEntityInfoManager::LateUpdate() {
  if (defaultsPending) {
    // Cleared before the pass, so a spawn announced during it is kept for the next frame.
    defaultsPending = false;
    AttachDefaults();
  }
  for (auto& r : attachables)
    if (UIEntityAttachableUIElement* o = r.Get(); o && o->HasEntity()) Place(*o);
}

}  // namespace ev
