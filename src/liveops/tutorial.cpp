/*
 * Runs one tutorial step at a time as a small state machine. SetTutorialStep accepts a step,
 * NextEntry moves to the following entry, ShowEntry resets the per-entry state and starts its
 * custom logic, and Finish records the step and clears everything. Taps, task completions, game
 * events and panel reports all lead to NextEntry when the current entry allows it. Update types
 * the text, and the changed event tells the view to redraw. Forced tapping and blocked saving
 * outlive a single entry, so they are tracked and undone at the end.
 */
#include "liveops/tutorial.h"

#include "combat/tapping/tap_manager.h"
#include "core/save_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "liveops/task_manager.h"
#include "research/skill_manager.h"
#include "run/game_manager.h"
#include "run/run_links.h"

namespace ev {

EV_REGISTER_COMPONENT(Tutorial, "Tutorial");

using K = CustomTutorialMethod::Kinds;
using H = Tutorial::Highlight::Kinds;

namespace {
constexpr double kHeroDamageDelay = 0.1;
constexpr double kHeroDamageGold = 500;
constexpr const char* kStrengthPanel = "[Panel] Research - Strength";
}  // namespace

void Tutorial::Awake() { SetIns(this); }

// Undoes global switches when the overlay goes away in the middle of a step; otherwise saving
// could stay off. The instance is cleared only if it is still this one.
void Tutorial::OnDestroy() {
  ReleaseTapping();
  if (savingSwitched) SaveManager::SetAllowSaving(true);
  if (Ins() == this) SetIns(nullptr);
}

void Tutorial::OnEnable() {
  taskSub = Subscription(TaskManager::OnTaskCompleted(), [this](TaskData*) {
    // Forced tapping ends with any completed task, even if the entry itself stays on screen.
    ReleaseTapping();
    if (const TutorialEntry* e = CurrentEntry(); e && e->AutoContinueIfTaskCompleted) NextEntry();
  });
  SubscribeHighlights();
}
void Tutorial::SubscribeHighlights() {
  // The highlighted buttons' own effects continue an entry that waits for them, so a press
  // counts however it arrives (pointer, key or script).
  claimSub = Subscription(TaskManager::OnTaskRewardAccepted(), [this](TaskData*) { HighlightUsed(H::CLAIM_BUTTON); });
  researchSub = Subscription(SkillManager::OnResearchedSkill(), [this] { HighlightUsed(H::FIRST_RESEARCH_BUTTON); });
  bombSub = Subscription(StatisticManager::OnStatisticChanged(), [this](StatisticManager::StatisticTypes t) {
    if (t == StatisticManager::StatisticTypes::BOMBS_USED) HighlightUsed(H::BOMB_BUTTON);
  });
}

// Ignores game events that do not belong to the current highlight, so claiming a reward during an
// unrelated entry does not advance it.
void Tutorial::HighlightUsed(Highlight::Kinds kind) {
  if (highlight.kind == kind) HighlightPressed();
}

void Tutorial::OnDisable() {
  taskSub.Reset();
  claimSub.Reset();
  researchSub.Reset();
  bombSub.Reset();
}

void Tutorial::Update() {
  const TutorialEntry* e = CurrentEntry();
  if (!e || typed >= e->Text.size()) return;
  // typed counts bytes, not characters. For a two-byte character it goes from 0 to 1, finds a
  // continuation byte there and moves on to 2.
  ++typed;
  // Never stop inside a multi-byte character.
  while (typed < e->Text.size() && (static_cast<unsigned char>(e->Text[typed]) & 0xC0) == 0x80) ++typed;
  changed.Raise();
}

// Null means nothing is showing; the other methods rely on this one check instead of testing the
// step and index themselves.
const TutorialEntry* Tutorial::CurrentEntry() const {
  if (!isActive || !step || entryIndex < 0 || entryIndex >= static_cast<int>(step->Entries.size())) return nullptr;
  return &step->Entries[static_cast<size_t>(entryIndex)];
}

std::string Tutorial::VisibleText() const {
  const TutorialEntry* e = CurrentEntry();
  return e ? e->Text.substr(0, typed) : std::string();
}
bool Tutorial::TextComplete() const {
  const TutorialEntry* e = CurrentEntry();
  return !e || typed >= e->Text.size();
}

bool Tutorial::WasSkipped() { return PreferenceStore::Current().GetInt(kSkippedKey, 0) == 1; }
bool Tutorial::StepDone(const TutorialStep& s) {
  return PreferenceStore::Current().GetInt(kDonePrefix + s.name, 0) == 1;
}

void Tutorial::SetTutorialStep(TutorialStep* s, bool forceEditor, bool skippable) {
  // A refused step is dropped, not queued. Finish asks for the current task's step again once this
  // one is over.
  if (!s || isActive || WasSkipped() || StepDone(*s)) return;
  // A player who left the game to idle is not there to be guided.
  if (const GameManager* gm = GameManager::Ins(); gm && gm->IdleModeEnabled()) return;
  if (s->Entries.empty()) {
    Log::Warning("Tutorial step " + s->name + " has no entries; it is marked done");
    // Marking it done keeps the warning from returning each time the step is requested.
    PreferenceStore::Current().SetInt(kDonePrefix + s->name, 1);
    return;
  }
  step = s;
  canBeSkipped = skippable;
  isActive = true;
  // NextEntry increments first, so -1 makes entry 0 the first one shown.
  entryIndex = -1;
  Log::Info("Tutorial: step " + s->name + " starts");
  NextEntry();
}

void Tutorial::NextEntry() {
  if (!isActive) return;
  // Stops a delayed routine of the entry being left, which would otherwise set its highlight on
  // the next one.
  StopRoutine(customRoutine);
  ++entryIndex;
  if (entryIndex >= static_cast<int>(step->Entries.size())) return Finish(false);
  ShowEntry();
}

void Tutorial::ShowEntry() {
  const TutorialEntry& e = *CurrentEntry();
  typed = 0;
  highlight = {};
  waitForPanel = false;
  // Shown while waitForPanel is still false, so a report of this opening that arrives during the
  // call cannot satisfy the entry's own wait.
  if (!e.TargetPanel.empty()) RunLinks::ShowPanel(e.TargetPanel);
  changed.Raise();
  if (e.CustomMethod) RunCustomMethod(*e.CustomMethod);
}

void Tutorial::RunCustomMethod(const CustomTutorialMethod& m) {
  switch (m.Kind) {
    case K::HighlightBombButton: highlight = {H::BOMB_BUTTON, m.BombID}; break;
    case K::HighlightClaimButton: highlight = {H::CLAIM_BUTTON, ""}; break;
    case K::HighlightObjectByName: highlight = {H::OBJECT_BY_NAME, m.ObjectName}; break;
    case K::HighlightHeroDamage: customRoutine = StartRoutine(HeroDamageRoutine()); break;
    case K::RefineResource:
      // No crafting station in this scene makes the resource: say so and move on, so the
      // player is never left in front of a step that cannot end.
      Log::Warning("Couldnt find processor, this probably breaks the tutorial!");
      // NextEntry has already shown the following entry or finished the step, so this returns
      // without touching the state again.
      return NextEntry();
    case K::TapToAttack:
      // Takes over only when tapping was not already forced, so ReleaseTapping does not switch off
      // what someone else switched on.
      if (TapManager* tm = TapManager::Ins(); tm && !tm->ForceEnable) {
        tm->ForceEnable = true;
        tappingForced = true;
      }
      break;
    case K::ToggleSave:
      SaveManager::SetAllowSaving(m.AllowSaving);
      // Remembers that saving is blocked. A later entry that allows it clears the mark; failing
      // that, Finish or OnDestroy restores saving.
      savingSwitched = !m.AllowSaving;
      break;
    case K::WaitForPanelChanged:
      waitForPanel = true;
      panelChange = m.Type;
      panelName = m.PanelName;
      break;
  }
  changed.Raise();
}

Routine Tutorial::HeroDamageRoutine() {
  co_await WaitForSecondsRealtime(kHeroDamageDelay);
  if (ResourceManager* rm = ResourceManager::Ins(); rm && rm->RT_SoftCurrency) {
    const double held = rm->GetAmount(rm->RT_SoftCurrency);
    // Tops the currency up to 500 rather than adding 500: a player holding 120 gets 380, one
    // holding 600 gets nothing.
    if (held < kHeroDamageGold) rm->AddResource(rm->RT_SoftCurrency, kHeroDamageGold - held, true, false, false);
  }
  // Set after the delay and the grant, so the view has no highlight to point at until then.
  highlight = {H::FIRST_RESEARCH_BUTTON, kStrengthPanel};
  changed.Raise();
}

void Tutorial::BackgroundTapped() {
  const TutorialEntry* e = CurrentEntry();
  if (!e) return;
  // The first tap on unfinished text just completes it; continuing takes a second tap.
  if (!TextComplete()) {
    typed = e->Text.size();
    changed.Raise();
    return;
  }
  // A tap continues unless the entry waits for its button or a panel; waiting for the task
  // to complete is authored by switching the background button off.
  if (e->ActiveBGButton && !e->HighlightedButtonTriggersNextStep && !waitForPanel) NextEntry();
}

void Tutorial::HighlightPressed() {
  const TutorialEntry* e = CurrentEntry();
  if (e && e->HighlightedButtonTriggersNextStep) NextEntry();
}

void Tutorial::NotifyPanelChanged(const std::string& name, bool opened) {
  if (!waitForPanel || !CurrentEntry()) return;
  const bool wanted = panelChange == CustomTutorialMethod::PanelChangeTypes::OPENED ? opened : !opened;
  // An empty panelName accepts any panel, and the name matches with or without the "[Panel] "
  // prefix.
  if (wanted && (panelName.empty() || name == panelName || name == "[Panel] " + panelName)) NextEntry();
}

bool Tutorial::Skip() {
  if (!isActive || !canBeSkipped) return false;
  // Stored before Finish, and SetTutorialStep checks it first, so no later step can start.
  PreferenceStore::Current().SetInt(kSkippedKey, 1);
  Finish(true);
  return true;
}

void Tutorial::ReleaseTapping() {
  if (!tappingForced) return;
  if (TapManager* tm = TapManager::Ins()) tm->ForceEnable = false;
  tappingForced = false;
}

// The order matters: the step is recorded as done and isActive is cleared before the follow-up at
// the end, because SetTutorialStep refuses a finished step and refuses while one is active. A
// skipped step is recorded too, but starts no follow-up.
void Tutorial::Finish(bool skipped) {
  StopRoutine(customRoutine);
  ReleaseTapping();
  if (savingSwitched) SaveManager::SetAllowSaving(true);
  savingSwitched = false;
  if (step) PreferenceStore::Current().SetInt(kDonePrefix + step->name, 1);
  Log::Info(std::string("Tutorial: step ") + (step ? step->name : "?") + (skipped ? " skipped" : " done"));
  ++stepsFinished;
  isActive = false;
  step = nullptr;
  entryIndex = -1;
  highlight = {};
  waitForPanel = false;
  changed.Raise();
  // The task that is current now may have a step of its own waiting.
  if (!skipped)
    if (TaskManager* tm = TaskManager::Ins())
      if (TaskData* t = tm->GetCurrentTask(); t && t->TutorialStepPtr)
        if (const auto* m = tm->FindMetaData(t); !m || !m->IsComplete()) t->TutorialStepPtr->StartTutorialStep();
}

}  // namespace ev
