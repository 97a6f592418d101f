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
  const bool listening = IsActiveAndEnabled();
  if (listening) OnDisable();
  Type = type;
  if (listening) OnEnable();
}

void UIEXPBar::OnEnable() {
  // The experience moves the bar; a prestige resets level and prestige without touching it.
  if (Type)
    for (ResourceType* r : {Type->RT_EXP, Type->RT_Level, Type->RT_PrestigeLevel})
      if (r) tokens.emplace_back(r, r->OnResourceUpdated.Subscribe([this](ResourceType*) { Refresh(); }));
  Refresh();
}

void UIEXPBar::OnDisable() {
  for (auto& [r, t] : tokens) r->OnResourceUpdated.Unsubscribe(t);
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
    if (r) tokens.emplace_back(r, r->OnResourceUpdated.Subscribe([this](ResourceType* t) { Announce(t); }));
}

void UILevelUpFanfare::OnDisable() {
  for (auto& [r, t] : tokens) r->OnResourceUpdated.Unsubscribe(t);
  tokens.clear();
}

void UILevelUpFanfare::Announce(ResourceType* type) {
  if (!type) return;
  const ResourceManager* rm = ResourceManager::Ins();
  const double amount = rm ? rm->GetAmount(type) : 0;
  const auto text = ResearchRules::LevelUpText(*type, amount);
  if (!text) return;
  ++announcements;
  if (GameAudio* audio = GameAudio::Ins()) audio->PlaySFX(LevelUpSound);
  if (Text* l = Label.Get()) l->text = *text;
  if (auto* anim = GetComponent<Animator>()) anim->PlayOneShot("levelup");
}

}  // namespace ev
