/*
 * Reads authored tutorial steps from JSON into plain data and passes them to the overlay on
 * request. Load fills the entries in authored order, and FromJson builds the optional custom
 * method of each. Missing fields take defaults and malformed parts are dropped, so a faulty entry
 * does not stop the rest of the step from loading. Nothing is run here: StartTutorialStep hands
 * the step itself to Tutorial, which keeps a pointer to it while it shows.
 */
#include "liveops/tutorial_step.h"

#include "economy/resource_type.h"
#include "liveops/tutorial.h"

namespace ev {

EV_REGISTER_ASSET(TutorialStep, "TutorialStep");

namespace {
using K = CustomTutorialMethod::Kinds;
// Maps authored names to kinds. A new kind needs a row here to be loadable and a case in
// Tutorial::RunCustomMethod to do anything.
const std::vector<std::pair<std::string, K>> kKinds = {
    {"CTM_HighlightBombButton", K::HighlightBombButton}, {"CTM_HighlightClaimButton", K::HighlightClaimButton},
    {"CTM_HighlightHeroDamage", K::HighlightHeroDamage}, {"CTM_HighlightObjectByName", K::HighlightObjectByName},
    {"CTM_RefineResource", K::RefineResource},           {"CTM_TapToAttack", K::TapToAttack},
    {"CTM_ToggleSave", K::ToggleSave},                   {"CTM_WaitForPanelChanged", K::WaitForPanelChanged},
};

// Both numbers must be valid, else the result is a default Vec2; a half-valid pair is not kept.
Vec2 ReadVec2(const json& f, const char* field) {
  auto it = f.find(field);
  if (it == f.end() || !it->is_array() || it->size() < 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) return {};
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}
Vec3 ReadVec3(const json& f, const char* field) {
  const Vec2 xy = ReadVec2(f, field);
  auto it = f.find(field);
  // z is judged apart from x and y: [1, 2] gives z = 0, while [1, "a", 3] loses x and y but keeps
  // z = 3.
  const float z = it != f.end() && it->is_array() && it->size() > 2 && (*it)[2].is_number() ? (*it)[2].get<float>() : 0;
  return {xy.x, xy.y, z};
}
}  // namespace

std::unique_ptr<CustomTutorialMethod> CustomTutorialMethod::FromJson(const json& j, AssetDatabase& db,
                                                                     const std::string& owner) {
  // Null tells the caller that the entry has no custom method; a JSON null ends here too, without
  // a warning.
  if (!j.is_object()) return nullptr;
  const std::string kind = JsonGet<std::string>(j, "kind", "");
  auto it = std::find_if(kKinds.begin(), kKinds.end(), [&](const auto& p) { return p.first == kind; });
  if (it == kKinds.end()) {
    Log::Warning("Tutorial step " + owner + " has an unknown custom method \"" + kind + "\"; the entry runs without it");
    return nullptr;
  }
  auto m = std::make_unique<CustomTutorialMethod>();
  m->Kind = it->second;
  // The fields are read whatever the kind is; those a kind does not use simply keep their values.
  m->BombID = JsonGet<std::string>(j, "BombID", "");
  m->ObjectName = JsonGet<std::string>(j, "ObjectName", "");
  m->ResourceToRefine = db.Ref<ResourceType>(j, "ResourceToRefine", owner);
  m->GiveMaterialsIfNeeded = JsonGet<bool>(j, "GiveMaterialsIfNeeded", true);
  m->AllowSaving = JsonGet<bool>(j, "AllowSaving", true);
  // Just the exact text "CLOSED" selects closing; any other text means opened.
  m->Type = JsonGet<std::string>(j, "Type", "OPENED") == "CLOSED" ? PanelChangeTypes::CLOSED : PanelChangeTypes::OPENED;
  m->PanelName = JsonGet<std::string>(j, "PanelName", "");
  return m;
}

void TutorialStep::Load(const json& f, AssetDatabase& db) {
  CanBeSkipped = JsonGet<bool>(f, "CanBeSkipped", true);
  // Loading again replaces the entries instead of appending to them.
  Entries.clear();
  auto it = f.find("Entries");
  if (it == f.end() || !it->is_array()) return;
  for (const json& e : *it) {
    // A skipped element leaves no gap, so entry indexes count the loaded objects, not the
    // positions in the JSON array.
    if (!e.is_object()) continue;
    TutorialEntry t;
    t.ShowBubble = JsonGet<bool>(e, "ShowBubble", true);
    t.Text = JsonGet<std::string>(e, "Text", "");
    t.isAtTop = JsonGet<bool>(e, "isAtTop", false);
    t.BubbleOffset = ReadVec2(e, "BubbleOffset");
    t.TargetPanel = JsonGet<std::string>(e, "TargetPanel", "");
    t.KeepOtherPanels = JsonGet<bool>(e, "KeepOtherPanels", false);
    t.PointerOffset = ReadVec3(e, "PointerOffset");
    t.FlipPointer = JsonGet<bool>(e, "FlipPointer", false);
    t.ShowPointer = JsonGet<bool>(e, "ShowPointer", false);
    t.AutoContinueIfTaskCompleted = JsonGet<bool>(e, "AutoContinueIfTaskCompleted", false);
    // The entry holds the method as a shared pointer to const, so copies of an entry share one
    // method that cannot be changed through them.
    if (auto m = e.find("CustomMethod"); m != e.end()) t.CustomMethod = CustomTutorialMethod::FromJson(*m, db, name);
    t.DisableButton = JsonGet<bool>(e, "DisableButton", false);
    t.HideBackground = JsonGet<bool>(e, "HideBackground", false);
    t.ActiveBGButton = JsonGet<bool>(e, "ActiveBGButton", true);
    t.ForceShowBackground = JsonGet<bool>(e, "ForceShowBackground", false);
    t.PassthroughBG = JsonGet<bool>(e, "PassthroughBG", false);
    t.HighlightedButtonTriggersNextStep = JsonGet<bool>(e, "HighlightedButtonTriggersNextStep", false);
    Entries.push_back(std::move(t));
  }
}

void TutorialStep::StartTutorialStep(bool forceEditor) {
  // Without an overlay the request is dropped and the step is not marked done, so it can still be
  // shown later.
  if (Tutorial* t = Tutorial::Ins()) t->SetTutorialStep(this, forceEditor, CanBeSkipped);
}

}  // namespace ev
