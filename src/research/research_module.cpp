// Research's part of the game scene and of the headless runner: the research manager, the
// report sections (research levels, tracks, player stats) and the script commands that
// buy research and prestige a track the way the screen's buttons do.
#include "research/research_module.h"

#include <algorithm>

#include "engine/game_module.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/process_reset.h"
#include "research/prestige.h"
#include "research/research_rules.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "research/skill_type.h"

namespace ev {

namespace {
const char* PurchaseStateName(PurchaseState s) {
  switch (s) {
    case PurchaseState::MAXED: return "at its maximum";
    case PurchaseState::MISSING_PRESTIGE: return "missing the prestige level";
    case PurchaseState::MISSING_LEVEL: return "missing the track level";
    case PurchaseState::CANNOT_AFFORD: return "too expensive";
    case PurchaseState::BUYABLE: return "buyable";
  }
  return "";
}


// One press of a node's research button: only a shown, unlocked button can be pressed.
bool PressResearch(SkillManager& sm, SkillObject& node) {
  ResearchRules::RefreshVisibility(node.Type);  // the screen checks the track in order
  const NodeVisibility v = ResearchRules::CheckVisibility(node);
  if (v.status != NodeVisibility::BUYABLE) {
    Log::Info("Script: research " + node.ID + " is " + (v.status == NodeVisibility::HIDDEN ? "hidden" : "locked") +
              (v.text.empty() ? "" : ": " + v.text));
    return false;
  }
  const PurchaseState state = ResearchRules::GetPurchaseState(node);
  if (state != PurchaseState::BUYABLE) {
    Log::Info("Script: research " + node.ID + " not bought, " + PurchaseStateName(state));
    return false;
  }
  return ResearchRules::Purchase(node);
}

}  // namespace

namespace {
void RegisterHooks(RunnerHooks& hooks) {
  // {"research": "NODE_ID", "times": n}: presses the node's button n times (default 1).
  hooks.AddScriptCommand("research", [](const json& c, ScriptContext&) {
    SkillManager* sm = SkillManager::Ins();
    if (!sm || !c["research"].is_string()) return Log::Warning("Script: research needs a node id and research");
    SkillObject* node = sm->FindSkill(c["research"].get<std::string>());
    if (!node) return Log::Warning("Script: no research node " + c["research"].get<std::string>());
    // Read as a double and held to a sane count: casting a huge number to int is undefined.
    constexpr double kMaxTimes = 100000;
    double wanted = 1;
    if (auto t = c.find("times"); t != c.end()) {
      if (!t->is_number()) return Log::Warning("Script: research \"times\" needs a number");
      wanted = t->get<double>();
      if (!(wanted >= 0)) return Log::Warning("Script: research \"times\" must be 0 or more");
      if (wanted > kMaxTimes) {
        Log::Warning("Script: research \"times\" is held to " + std::to_string(static_cast<int>(kMaxTimes)));
        wanted = kMaxTimes;
      }
    }
    const int times = static_cast<int>(wanted);
    int bought = 0;
    for (int i = 0; i < times && PressResearch(*sm, *node); ++i) ++bought;
    Log::Info("Script: research " + node->ID + " bought " + std::to_string(bought) + " level(s), now " +
              std::to_string(node->Level) + "/" + std::to_string(node->ScaledMaxLevel));
  });
  // {"prestige": "SKT_..."}: the confirm button of the track's prestige menu.
  hooks.AddScriptCommand("prestige", [](const json& c, ScriptContext&) {
    AssetDatabase* db = AssetDatabase::Current();
    SkillType* track = db && c["prestige"].is_string() ? db->Get<SkillType>(c["prestige"].get<std::string>()) : nullptr;
    if (!track) return Log::Warning("Script: prestige needs a research track name");
    if (!Prestige::ConfirmPrestige(*track, Prestige::FindRewards(track)))
      return Log::Info("Script: prestige of " + track->name + " not possible (needs level " +
                       std::to_string(Prestige::NextPrestigeLevel(*track)) + ")");
    Log::Info("Script: prestiged " + track->name + " to prestige level " + std::to_string(track->PrestigeLevel()));
  });

  hooks.AddReportSection("research", [](Scene&) {
    json out = json::object();
    SkillManager* sm = SkillManager::Ins();
    if (!sm) return out;
    json levels = json::object();
    for (const SkillObject* n : sm->AllSkillObjects())
      if (n->Level > 0) levels[n->ID] = n->Level;
    json unknown = json::array();
    for (const SkillSaveWrapper& w : sm->BoughtList())
      if (!sm->FindSkill(w.ID)) unknown.push_back(w.ID);
    out["levels"] = levels;
    if (!unknown.empty()) out["saved, not in content"] = unknown;
    return out;
  });
  hooks.AddReportSection("tracks", [](Scene&) {
    json out = json::object();
    SkillManager* sm = SkillManager::Ins();
    if (!sm) return out;
    for (SkillType* t : {sm->SKT_Strength, sm->SKT_Mining, sm->SKT_Crafting}) {
      if (!t) continue;
      const ResourceManager* rm = ResourceManager::Ins();
      out[t->name] = {{"level", t->Level() + 1},
                      {"experience", t->EXP()},
                      {"highest_level", rm && t->RT_Level_Highest ? rm->GetAmount(t->RT_Level_Highest) + 1 : 0},
                      {"prestige", t->PrestigeLevel()},
                      {"can_prestige", Prestige::CanPrestige(*t)}};
    }
    return out;
  });
  hooks.AddReportSection("player_stats", [](Scene&) {
    json out = json::object();
    SkillManager* sm = SkillManager::Ins();
    AssetDatabase* db = AssetDatabase::Current();
    if (!sm || !db) return out;
    json totals = json::object();
    for (const StatType* t : db->All<StatType>()) {
      const float v = sm->GetStat(t);
      if (v != 0) totals[t->name] = v;
    }
    // Sorted, so two runs with the same set compare equal whatever the purchase order was.
    StatList sorted = sm->GetStats();
    std::stable_sort(sorted.begin(), sorted.end(), [](const Stat& a, const Stat& b) {
      const std::string at = a.Type ? a.Type->name : "", bt = b.Type ? b.Type->name : "";
      return at != bt ? at < bt : a.Info < b.Info;
    });
    json records = json::array();
    for (const Stat& s : sorted)
      records.push_back({{"Type", s.Type ? s.Type->name : ""},
                         {"ValueType", static_cast<int>(s.ValueType)},
                         {"Value", s.Value},
                         {"Info", s.Info},
                         {"level", s.level}});
    out["totals"] = totals;
    out["records"] = records;
    return out;
  });
}

}  // namespace

// The prestige's zone-and-wave reset is installed and removed by its owner, not here.
EV_PROCESS_RESET("research", [] { SkillManager::SetTemporaryBuffSource(nullptr); });

void InstallResearch(GameSceneBuilder& b) {
  const auto* settings = b.Assets().Get<SkillManagerSettings>("SkillManager");
  if (!settings) Log::Warning("No SkillManager settings in the content; research has no tracks or starter stats");
  b.GetScene().CreateNode("SkillManager")->AddComponent<SkillManager>(settings, b.Assets().All<SkillObject>());
  RegisterHooks(b.Runner());
}

}  // namespace ev
