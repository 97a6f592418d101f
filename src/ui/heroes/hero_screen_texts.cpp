/*
 * Turns a hero's token count and tier into the numbers and strings the hero screen displays,
 * without touching any widget. The token bar works out its tier from the count it is given, while
 * the info box asks HeroManager for the hero's tier unless the caller names one. The reward bar
 * starts from the token bar and replaces its values while the hero is locked. Tiers count from 0
 * in the code and from 1 in the labels.
 */
#include "ui/heroes/hero_screen_texts.h"

#include <algorithm>

#include "core/helper.h"
#include "economy/stat.h"
#include "economy/stat_type.h"
#include "research/skill_object.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"

namespace ev {

namespace {
// "\n{0} {1}" per stat of every node granted at that tier.
std::string GrantLines(const HeroInfo& hero, size_t tier) {
  std::string out;
  // The tier indexes the list unchecked, so callers must first make sure it is below
  // PermaSkillsOnUnlock.size().
  for (const SkillObject* node : hero.PermaSkillsOnUnlock[tier].SkillsToUnlock) {
    if (!node) continue;
    for (const Stat& s : node->Stats)
      out += "\n" + Stat::FormatStatValue(s) + " " + (s.Type ? s.Type->Name : std::string());
  }
  return out;
}

// Rounding comes before the cast because the cast alone truncates: a float scaling of 0.7 at tier
// 1 gives 69.9999988, which would print as 69.
std::string Percent(double value) { return std::to_string(static_cast<long long>(Helper::RoundHalfEven(value))); }

std::string TierLine(const HeroInfo& hero, int tier) {
  return "\n+" + Percent(static_cast<double>(hero.TierStatScaling) * tier * 100) + "%  Base Damage, Max Health, Health Regen";
}
}  // namespace

HeroTokenBarValues HeroScreenTexts::TokenBar(const HeroManager& heroes, const HeroInfo& hero, int n) {
  HeroTokenBarValues v;
  v.locked = !heroes.IsHeroUnlocked(hero.ID);
  const int L = heroes.TierCount();
  const int t = heroes.GetTierForTokens(n - hero.UnlockCost);
  v.tier = t;
  // With an unlock cost of 10 and thresholds S(0) = 5 and S(1) = 20, an unlocked hero with 18
  // tokens has 8 beyond the cost, which is tier 1. Then below is 5, shown is 18 - 5 - 10 = 3 and
  // the text is "3/15".
  const int below = heroes.GetMaxTokensForTier(t - 1);
  // Heroes given to a new player are unlocked without owning their unlock cost in tokens;
  // they show no negative progress.
  const int shown = std::max(0, n - below - (v.locked ? 0 : hero.UnlockCost));
  // Roman, as the info box beside it writes the tier.
  v.tierLabel = v.locked ? "-" : Helper::ToRoman(t + 1);
  if (t >= L) {
    v.full = true;
    v.max = 1;
    v.value = 1;
    v.text = std::to_string(shown);
    return v;
  }
  v.max = heroes.GetMaxTokensForTier(t) - below;
  v.value = shown;
  v.text = std::to_string(shown) + "/" + std::to_string(static_cast<long long>(v.max));
  return v;
}

HeroTokenBarValues HeroScreenTexts::RewardBar(const HeroManager& heroes, const HeroInfo& hero, int n) {
  HeroTokenBarValues v = TokenBar(heroes, hero, n);
  // A locked hero holding many tokens can already have taken the top-tier branch in TokenBar, so
  // full is reset too. With a cost of 10 and 14 tokens the text is "14/10", and Fill() caps the
  // bar at 1.
  if (v.locked) {
    v.full = false;
    v.max = hero.UnlockCost;
    v.value = n;
    v.text = std::to_string(n) + "/" + std::to_string(hero.UnlockCost);
  }
  return v;
}

std::string HeroScreenTexts::UnlockCostText(const HeroManager& heroes, const HeroInfo& hero) {
  return std::to_string(heroes.TokensOwned(hero.ID)) + "/" + std::to_string(hero.UnlockCost);
}

HeroInfoBoxTexts HeroScreenTexts::InfoBox(const HeroManager& heroes, const HeroInfo& hero, int c) {
  HeroInfoBoxTexts box;
  const bool unlocked = heroes.IsHeroUnlocked(hero.ID);
  if (c < 0) c = heroes.GetHeroTier(hero.ID);
  const int L = heroes.TierCount();
  const size_t entries = hero.PermaSkillsOnUnlock.size();
  box.name = hero.DisplayName.empty() ? hero.ID : hero.DisplayName;
  box.tier = unlocked ? "Tier " + Helper::ToRoman(c + 1) : "-";

  box.globalBonus = "Global Unlock Bonus:";
  // Lists the grants of this one tier, not those of the tiers before it. The bound is the list's
  // own length, as GrantLines needs, and not TierCount().
  if (static_cast<size_t>(c) < entries) box.globalBonus += "<color=yellow>" + GrantLines(hero, c) + "</color>";
  if (static_cast<size_t>(c) + 1 < entries)
    box.globalBonus += "\nNext Tier Up:<color=grey>" + GrantLines(hero, c + 1) + "</color>";

  box.statBonus = "Stat Bonuses:";
  box.statBonus += c >= 1 ? "<color=yellow>" + TierLine(hero, c) + "</color>" : "\n-";
  if (L >= c + 1) box.statBonus += "\nNext Tier:<color=grey>" + TierLine(hero, c + 1) + "</color>";

  box.excessBonus = "Excess Token Bonus:";
  // Past the last threshold one token shows as one percent: 130 owned, a cost of 10 and a last
  // threshold of 100 give 20%. The count comes from the tokens owned even when the caller passed a
  // tier.
  if (c == L) {
    const std::string x =
        Percent(heroes.TokensOwned(hero.ID) - hero.UnlockCost - heroes.GetMaxTokensForTier(L - 1));
    box.excessBonus += "<color=yellow>\n+" + x + "%  Base Damage\n+" + x + "%  Max Health\n+" + x +
                       "%  Health Regen</color>";
  }
  return box;
}

}  // namespace ev
