#include "ui/heroes/ui_hero_tier_up.h"

#include <cmath>

#include "core/helper.h"
#include "engine/time.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "ui/heroes/hero_screen_texts.h"

namespace ev {

std::vector<UIHeroTierUp::Milestone> UIHeroTierUp::Milestones(const HeroManager& heroes, const HeroInfo& hero, int from,
                                                              int to) {
  std::vector<Milestone> out;
  if (to <= from) return out;
  const bool wasLocked = !heroes.IsHeroUnlocked(hero.ID);
  if (wasLocked && from < hero.UnlockCost && to >= hero.UnlockCost) out.push_back({hero.UnlockCost, "Unlocked!"});
  // Tier t + 1 is reached at UnlockCost + S(t).
  for (int t = 0; t < heroes.TierCount(); ++t) {
    const int at = hero.UnlockCost + heroes.GetMaxTokensForTier(t);
    if (at > from && at <= to) out.push_back({at, "Tier " + Helper::ToRoman(t + 2) + "!"});
  }
  return out;
}

void UIHeroTierUp::Show(const HeroManager& heroes, const HeroInfo& hero, int tokens) {
  shown = tokens;
  const HeroTokenBarValues v = HeroScreenTexts::RewardBar(heroes, hero, tokens);
  if (Image* f = BarFill.Get()) f->fillAmount = v.full ? 1.0f : v.Fill();
  if (Text* t = TextBar.Get()) t->text = v.text;
  if (Text* t = TextTier.Get()) t->text = v.locked ? "-" : "Tier " + v.tierLabel;
}

void UIHeroTierUp::Play(const std::string& heroID, int fromTokens, int toTokens) {
  StopRoutine(routine);
  routine = StartRoutine(Run(heroID, fromTokens, toTokens));
}

Routine UIHeroTierUp::Run(std::string heroID, int from, int to) {
  playing = true;
  HeroManager* hm = HeroManager::Ins();
  const HeroInfo* hero = hm ? hm->GetInfo(heroID) : nullptr;
  if (!hero) {
    playing = false;
    co_return;
  }
  const auto milestones = Milestones(*hm, *hero, from, to);
  size_t next = 0;
  const double start = Time::unscaledTime;
  for (;;) {
    const double t = std::min(1.0, (Time::unscaledTime - start) / kSeconds);
    const int count = from + static_cast<int>(std::floor((to - from) * t));
    Show(*hm, *hero, count);
    while (next < milestones.size() && count >= milestones[next].tokens) {
      if (Text* a = TextAnnouncement.Get()) a->text = milestones[next].text;
      OnAnnouncement.Raise(milestones[next].text);
      ++next;
    }
    if (t >= 1.0) break;
    co_await NextFrame();
  }
  // The roster rules commit what the tokens give.
  hm->CalculateHeroTier(heroID);
  playing = false;
  OnFinished.Raise();
}

}  // namespace ev
