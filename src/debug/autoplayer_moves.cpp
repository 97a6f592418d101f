// The autoplayer's moves. Each makes one decision the way a player would press the game's
// own buttons (the same checks, the same calls) and answers whether it did something.
// A new move is a function here and one line in AutoplayMoves.
#include <algorithm>
#include <limits>

#include "debug/autoplayer.h"
#include "economy/gacha_manager.h"
#include "economy/resource_manager.h"
#include "production/crafting_processor.h"
#include "production/processor.h"
#include "production/ui_offline_gains.h"
#include "research/prestige.h"
#include "research/research_rules.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "research/skill_type.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "run/wave_manager.h"
#include "ui/chests/ui_loot_chest_opening.h"
#include "ui/panel_manager.h"

namespace ev {

namespace {

// Results and resets refuse a zone change while they run; the autoplayer waits them out.
bool FightSettled() {
  GameManager* gm = GameManager::Ins();
  return !gm || (gm->IsRunning() && gm->CanCheckProgress());
}

// Every track whose prestige is open, as soon as it is.
bool PrestigeWhenPossible(Autoplayer& player) {
  SkillManager* sm = SkillManager::Ins();
  if (!sm || !FightSettled()) return false;
  for (SkillType* t : {sm->SKT_Strength, sm->SKT_Mining, sm->SKT_Crafting}) {
    if (!t || !Prestige::CanPrestige(*t)) continue;
    const int level = t->Level() + 1;
    WaveManager* wm = WaveManager::Ins();
    const int wave = wm ? wm->GetWaveCurrent() : 0;
    const int highest = wm ? wm->GetWaveHighestPerPrestige() : 0;
    if (!Prestige::ConfirmPrestige(*t, Prestige::FindRewards(t))) continue;
    player.LogEvent("prestige", {{"track", t->name}, {"at_level", level}, {"prestige", t->PrestigeLevel()},
                                 {"wave", wave}, {"highest_wave_this_prestige", highest}});
    return true;
  }
  return false;
}

// The highest open zone whose requirements are held. The tournament's zone is entered by
// joining a tournament, never as a step of the climb (it asks for nothing, so it would
// always win); outside a tournament it is closed.
bool MoveToTheHighestZone(Autoplayer& player) {
  AreaManager* am = AreaManager::Ins();
  if (!am || !ResourceManager::Ins() || !FightSettled()) return false;
  int best = AreaManager::CurrentAreaIndex;
  for (int i = AreaManager::CurrentAreaIndex + 1; i < am->AreaCount(); ++i)
    if (AreaManager::ClosedReason(i).empty() && am->RequirementsHeld(i)) best = i;
  if (best == AreaManager::CurrentAreaIndex) return false;
  const int from = AreaManager::CurrentAreaIndex;
  am->LoadArea(best);
  player.LogEvent("zone", {{"from", from}, {"to", best}});
  return true;
}

// Held chests are opened on the chest screen, as its menu button does (every chest of the
// first kind held), one kind per decision; with none left the fight is shown again, which
// also lets the roster commit what the hero cards revealed.
bool OpenHeldChests(Autoplayer& player) {
  GachaManager* gm = GachaManager::Ins();
  UILootChestOpening* screen = UILootChestOpening::Ins();
  PanelManager* pm = PanelManager::Ins();
  if (!gm || !screen || !pm) return false;
  Panel* panel = screen->GetComponent<Panel>();
  const bool open = panel && panel->IsOpen();
  const GachaLootInfo* kind = gm->CheckLoot();
  if (!kind) {
    if (open) pm->ShowPanel("Game HUD");
    return false;
  }
  const ResourceManager* rm = ResourceManager::Ins();
  const double before = rm ? rm->GetAmount(kind->RT_Resource) : 0;
  if (open) screen->OpenKind(kind->RT_Resource, true);
  else pm->ShowPanel(UILootChestOpening::kPanelName);
  const double opened = before - (rm ? rm->GetAmount(kind->RT_Resource) : 0);
  if (opened <= 0) return false;
  player.LogEvent("chests", {{"kind", kind->RT_Resource->name}, {"opened", opened}});
  return true;
}

// Unlocks what the tokens allow (as opening the hero screen does) and fields the best heroes:
// higher tier first, then roster order.
bool EquipTheBestHeroes(Autoplayer& player) {
  HeroManager* hm = HeroManager::Ins();
  if (!hm) return false;
  hm->CalculateAllHeroTiers();
  std::vector<std::string> unlocked;
  for (HeroInfo* h : hm->Roster())
    if (h && hm->IsHeroUnlocked(h->ID)) unlocked.push_back(h->ID);
  std::stable_sort(unlocked.begin(), unlocked.end(),
                   [hm](const std::string& a, const std::string& b) { return hm->GetHeroTier(a) > hm->GetHeroTier(b); });
  const size_t slots = static_cast<size_t>(std::max(0, hm->MaxHeroes));
  const std::vector<std::string> wanted(unlocked.begin(), unlocked.begin() + std::min(slots, unlocked.size()));
  for (const std::string& id : hm->GetEquippedHeroIDs())
    if (std::find(wanted.begin(), wanted.end(), id) == wanted.end() && hm->GetEquippedHeroIDs().size() >= slots) {
      hm->UnequipHero(id);
      player.LogEvent("unequip", {{"hero", id}});
      return true;
    }
  for (const std::string& id : wanted)
    if (!hm->IsHeroEquipped(id) && hm->EquipHero(id)) {
      player.LogEvent("equip", {{"hero", id}, {"tier", hm->GetHeroTier(id)}});
      return true;
    }
  return false;
}

// The cheapest node the research screen would let the player buy right now.
bool BuyTheCheapestResearch(Autoplayer&) {
  SkillManager* sm = SkillManager::Ins();
  if (!sm) return false;
  for (SkillType* t : {sm->SKT_Strength, sm->SKT_Mining, sm->SKT_Crafting})
    if (t) ResearchRules::RefreshVisibility(t);
  SkillObject* cheapest = nullptr;
  double lowest = std::numeric_limits<double>::max();
  for (SkillObject* node : sm->AllSkillObjects()) {
    if (!node || !node->Type) continue;
    if (ResearchRules::CheckVisibility(*node).status != NodeVisibility::BUYABLE) continue;
    if (ResearchRules::GetPurchaseState(*node) != PurchaseState::BUYABLE) continue;
    double price = 0;
    for (const ResourceData& c : node->NextCost()) price += c.Amount;
    if (price < lowest) {
      lowest = price;
      cheapest = node;
    }
  }
  return cheapest && ResearchRules::Purchase(*cheapest);
}

// How many runs a crafting station may take: what half of each input held pays for, so
// goods never eat the ingots research is bought with.
int CraftingShare(const Processor& p) {
  const ResourceManager* rm = ResourceManager::Ins();
  int n = p.MaxCount();
  for (const ResourceData& in : p.ResourceInput)
    if (in.Amount > 0 && rm) n = std::min(n, static_cast<int>(rm->GetAmount(in.Type) / 2 / in.Amount));
  return n;
}

// Fills the queues of the open stations with what the ledger pays for: refineries first, the
// later (alloy) ones before the plain smelters so those do not eat the ore the alloys need,
// then the crafting stations with half of their inputs; a finished run that waits to be
// collected is collected.
bool QueueProduction(Autoplayer& player) {
  std::vector<Processor*> order;
  for (bool crafting : {false, true})
    for (auto it = Processor::All().rbegin(); it != Processor::All().rend(); ++it)
      if (*it && (dynamic_cast<CraftingProcessor*>(*it) != nullptr) == crafting) order.push_back(*it);
  for (Processor* p : order) {
    if (!p->IsAvailable) continue;
    if (!p->AutoCollect) {
      const TimeKeeper::Queue* q = p->CheckActiveEntries();
      if (q && q->front().TimeRemaining <= 0) {
        p->CollectHead();
        return true;
      }
    }
    const int want = dynamic_cast<CraftingProcessor*>(p) ? CraftingShare(*p) : p->MaxCount();
    if (!p->CanAddToQueue() || want <= 0) continue;
    const int n = p->QueueEntries(want);
    if (n > 0) {
      player.LogEvent("queue", {{"station", p->TypeID}, {"runs", n}});
      return true;
    }
  }
  return false;
}

// The earnings-while-away panel: doubled (a button, play is ad-free), then claimed.
bool ClaimEarningsAway(Autoplayer& player) {
  UIOfflineGains* g = UIOfflineGains::Ins();
  if (!g || !g->IsOpen) return false;
  if (g->DoubleOffered) g->Double();
  std::vector<std::pair<std::string, double>> paid;
  for (const ResourceData& r : g->Shown)
    if (r.Type && r.Amount > 0) paid.push_back({r.Type->name, r.Amount});
  g->Claim();
  player.LogEvent("claim_offline", {{"paid", paid}});
  return true;
}

}  // namespace

std::vector<std::string> AutoplayStrategies() { return {"greedy", "idle"}; }

std::vector<Autoplayer::Move> AutoplayMoves(const std::string& strategy) {
  if (strategy != "greedy") return {};
  return {
      {"prestige", PrestigeWhenPossible},
      {"zone", MoveToTheHighestZone},
      {"chests", OpenHeldChests},
      {"heroes", EquipTheBestHeroes},
      {"research", BuyTheCheapestResearch},
      {"production", QueueProduction},
      {"claim_offline", ClaimEarningsAway},
  };
}

}  // namespace ev
