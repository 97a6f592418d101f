/*
 * Turns hero spawn and removal events into icons on the bar and tells combat code where a hero's
 * icon stands. An icon is found by hero ID, so a returning hero gets its old icon with a fresh
 * entity set on it; removal just switches the node off and leaves the icon in the list. Events and
 * the position provider are hooked up in OnEnable and released in OnDisable, because their
 * callbacks hold a pointer to this manager.
 */
#include "ui/overlays/ui_entity_icon_manager.h"

#include "combat/combat_context.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/widget.h"
#include "run/game_manager.h"
#include "ui/common/ui_build.h"

namespace ev {

EV_REGISTER_COMPONENT(UIEntityIconManager, "UIEntityIconManager");

void UIEntityIconManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  IconTemplate = db.Ref<Prefab>(f, "IconTemplate", "UIEntityIconManager");
}

void UIEntityIconManager::Awake() { SetIns(this); }

void UIEntityIconManager::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void UIEntityIconManager::OnEnable() {
  subscriptions.clear();
  subscriptions.emplace_back(GameManager::OnHeroSpawned(), [this](Entity* e) { CreateEntityIcon(e); });
  subscriptions.emplace_back(GameManager::OnHeroRemoved(), [this](Entity* e) { RemoveEntityIcon(e); });
  // Hits on heroes show their numbers over the hero's icon.
  CombatContext::SetHeroIconProvider([this](const std::string& heroID) { return IconCentre(heroID); });
}

void UIEntityIconManager::OnDisable() {
  subscriptions.clear();
  CombatContext::SetHeroIconProvider(nullptr);
}

std::optional<Vec2> UIEntityIconManager::IconCentre(const std::string& heroID) const {
  UIEntityIcon* icon = GetIconForHero(heroID);
  // A hidden icon is still found by ID, so it is refused here; otherwise hit numbers would appear
  // over an empty place.
  if (!icon || !icon->GetNode().ActiveInHierarchy()) return std::nullopt;
  auto* w = icon->GetComponent<Widget>();
  if (!w) return std::nullopt;
  const Rect r = w->VisualCanvasRect();
  // A rectangle at x = 100 with width 150 has its centre at x = 175.
  return Vec2{r.x + r.width / 2, r.y + r.height / 2};
}

UIEntityIcon* UIEntityIconManager::GetIconForHero(const std::string& heroID) const {
  for (auto& r : icons)
    if (UIEntityIcon* i = r.Get(); i && i->HeroID == heroID) return i;
  return nullptr;
}

UIEntityIcon* UIEntityIconManager::CreateEntityIcon(Entity* e) {
  if (!e) return nullptr;
  UIEntityIcon* icon = GetIconForHero(e->ID);
  if (!icon) {
    Node* parent = anchorNode ? anchorNode.Get() : &GetNode();
    if (IconTemplate)
      if (Node* n = GetScene().Instantiate(*IconTemplate, parent)) icon = n->GetComponent<UIEntityIcon>();
    // Reached without a template, and also when its instance carries no UIEntityIcon on its root.
    if (!icon) icon = BuildIcon(GetScene(), parent);
    icon->HeroID = e->ID;
    icons.emplace_back(icon);
  }
  icon->GetNode().SetActive(true);
  // Runs for reused icons as well: after a rebuild at a new tier the bars and the subscription
  // must follow the new entity.
  icon->SetEntity(e);
  return icon;
}

void UIEntityIconManager::RemoveEntityIcon(Entity* e) {
  if (!e) return;
  if (UIEntityIcon* icon = GetIconForHero(e->ID)) icon->GetNode().SetActive(false);
}

UIEntityIcon* UIEntityIconManager::BuildIcon(Scene& scene, Node* parent) {
  Widget* root = Widget::Create(scene, parent, "HeroIcon");
  root->SetSize({150, 190});
  auto* frame = root->GetNode().AddComponent<Image>();
  frame->spriteId = "hud_hero_frame";
  frame->color = Color{1, 1, 1, 1};
  frame->raycastTarget = false;

  Widget* iconW = Widget::Create(scene, &root->GetNode(), "Icon");
  // Hung from the top edge, the portrait covers 8 to 132 units below it, leaving 58 of the 190 for
  // the bars, and 13 on either side.
  iconW->SetAnchor({0.5f, 1}).SetPivot({0.5f, 1}).SetPosition({0, -8}).SetSize({124, 124});
  auto* portrait = iconW->GetNode().AddComponent<Image>();
  portrait->preserveAspect = true;
  portrait->raycastTarget = false;

  Node* rn = &root->GetNode();
  Slider* health = ui::Bar(rn, "Health", {0.5f, 0}, {0, 43}, {130, 22}, Color{0.12f, 0.06f, 0.08f, 0.9f},
                                   Color{0.35f, 0.85f, 0.35f, 1});
  Slider* super = ui::Bar(rn, "Super", {0.5f, 0}, {0, 18}, {130, 16}, Color{0.06f, 0.06f, 0.14f, 0.9f},
                                  Color{1.0f, 0.78f, 0.2f, 1});
  // The bar is information only: touches pass through to the field.
  auto* group = root->GetNode().AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  group->interactable = false;
  auto* icon = root->GetNode().AddComponent<UIEntityIcon>();
  icon->SetWidgets(portrait, health, super);
  return icon;
}

}  // namespace ev
