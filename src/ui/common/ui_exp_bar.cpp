/*
 * Keeps an experience bar and a level-up banner in step with resource updates. Both components
 * collect their subscriptions in tokens when enabled and drop them when disabled, and a change of
 * watched resources goes through that same pair. The code at the end builds the banner under the
 * panel manager's node, so the panel and skill managers must exist before it runs.
 */
#include "ui/ui_scene_parts.h"
#include "ui/common/ui_exp_bar.h"

#include "economy/resource_manager.h"
#include "engine/presentation/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "research/research_rules.h"
#include "research/skill_type.h"
#include "ui/audio/game_audio.h"

namespace ev {

float UIEXPBar::FillAmount() const {
  if (!Type) return 0;
  const ExpBarValues v = ResearchRules::GetExpBar(*Type);
  // An empty or reversed range shows a full bar and avoids dividing by zero. Otherwise min 100,
  // max 300 and value 150 give 50 / 200 = 0.25.
  if (v.max <= v.min) return 1;
  return Clamp01(static_cast<float>((v.value - v.min) / (v.max - v.min)));
}

void UIEXPBar::Refresh() {
  if (!Type) return;
  const ExpBarValues v = ResearchRules::GetExpBar(*Type);
  if (Image* f = Fill.Get()) f->fillAmount = FillAmount();
  if (Text* t = TextProgress.Get()) t->text = v.progressText;
  if (Text* t = TextLevel.Get()) t->text = v.levelText;
  if (Text* t = TextPrestige.Get()) t->text = v.prestigeText;
}

void UIEXPBar::SetType(SkillType* type) {
  // While active, the old track's subscriptions must go before Type changes, or its updates would
  // keep refreshing this bar. While inactive, storing Type is enough, since OnEnable subscribes
  // later.
  const bool listening = IsActiveAndEnabled();
  if (listening) OnDisable();
  Type = type;
  if (listening) OnEnable();
}

void UIEXPBar::OnEnable() {
  // The experience moves the bar; a prestige resets level and prestige without touching it.
  if (Type)
    for (ResourceType* r : {Type->RT_EXP, Type->RT_Level, Type->RT_PrestigeLevel})
      if (r) tokens.emplace_back(r->OnResourceUpdated, [this](ResourceType*) { Refresh(); });
  Refresh();
}

void UIEXPBar::OnDisable() {
  tokens.clear();
}

void UILevelUpFanfare::SetLevelResources(std::vector<ResourceType*> types) {
  const bool listening = IsActiveAndEnabled();
  if (listening) OnDisable();
  LevelResourceTypes = std::move(types);
  if (listening) OnEnable();
}

void UILevelUpFanfare::OnEnable() {
  for (ResourceType* r : LevelResourceTypes)
    if (r) tokens.emplace_back(r->OnResourceUpdated, [this](ResourceType* t) { Announce(t); });
}

void UILevelUpFanfare::OnDisable() {
  tokens.clear();
}

void UILevelUpFanfare::Announce(ResourceType* type) {
  if (!type) return;
  const ResourceManager* rm = ResourceManager::Ins();
  const double amount = rm ? rm->GetAmount(type) : 0;
  // No text means this update is not a level-up, so the counter, sound and animation are all
  // skipped.
  const auto text = ResearchRules::LevelUpText(*type, amount);
  if (!text) return;
  ++announcements;
  if (GameAudio* audio = GameAudio::Ins()) audio->PlaySFX(LevelUpSound);
  if (Text* l = Label.Get()) l->text = *text;
  if (auto* anim = GetComponent<Animator>()) anim->PlayOneShot("levelup");
}

}  // namespace ev

// The level-up banner of the game scene, over everything but the pop-ups: it announces the
// level-ups of the three research tracks.
#include "engine/asset_database.h"
#include "engine/scene.h"
#include "engine/ui/widget.h"
#include "research/skill_manager.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"

namespace ev {
namespace {
void BuildFanfare(Scene& scene, AssetDatabase& db);
}  // namespace

void BuildLevelUpFanfare(Scene& scene, AssetDatabase& db) { BuildFanfare(scene, db); }

namespace {
void BuildFanfare(Scene& scene, AssetDatabase& db) {
  PanelManager* pm = PanelManager::Ins();
  SkillManager* sm = SkillManager::Ins();
  if (!pm || !sm) return;
  Image* banner = ui::Block(&pm->GetNode(), "LevelUpFanfare", ui::Palette::AccentDark);
  ui::At(&banner->GetNode(), {0.5f, 0.5f}, {0, 120}, {860, 140});
  Text* label = ui::Label(&banner->GetNode(), "Label", "", ui::Fonts::Title, ui::Palette::Text);
  label->bold = true;
  ui::Fill(&label->GetNode());
  auto* anim = banner->GetNode().AddComponent<Animator>();
  anim->animationSet = db.Get<AnimationSet>("AS_LevelUpFanfare");
  // Unscaled time keeps the banner's animation independent of the game speed.
  anim->useUnscaledTime = true;
  auto* fanfare = banner->GetNode().AddComponent<UILevelUpFanfare>();
  fanfare->Label = label;
  std::vector<ResourceType*> levels;
  for (SkillType* t : {sm->SKT_Strength, sm->SKT_Mining, sm->SKT_Crafting})
    if (t && t->RT_Level) levels.push_back(t->RT_Level);
  // Goes through the setter because the component may already be enabled, and filling the list
  // directly would then leave it without subscriptions.
  fanfare->SetLevelResources(levels);
}
}  // namespace
}  // namespace ev
