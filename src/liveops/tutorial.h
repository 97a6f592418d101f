// The tutorial overlay's logic: walks a step's entries (bubble text typed out one character
// per frame), runs each entry's custom logic and continues on a tap, on the current task's
// completion, on the highlighted button or on a panel change. A finished or skipped step is
// remembered in the preferences ("tutorialDone_" + step, "tutorialSkipped"), so nothing is
// shown twice. The interface layer draws the bubble, finger and dimmed background from it.
#pragma once
#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/routine.h"
#include "engine/singleton.h"
#include "liveops/tutorial_step.h"

namespace ev {

class TaskData;

class Tutorial : public Singleton<Tutorial> {
 public:
  static constexpr const char* kSkippedKey = "tutorialSkipped";
  static constexpr const char* kDonePrefix = "tutorialDone_";
  // Where the finger points by default, relative to its target.
  static constexpr Vec3 kDefaultPointerOffset{0.05f, -0.11f, 0};

  // What the view resolves to a screen object: the task bar's claim button, a bomb button,
  // the first research button of a screen, or any object by name.
  struct Highlight {
    enum class Kinds { NONE, CLAIM_BUTTON, BOMB_BUTTON, FIRST_RESEARCH_BUTTON, OBJECT_BY_NAME };
    Kinds kind = Kinds::NONE;
    std::string name;  // bomb id, panel name or object name
  };

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  bool IsActive() const { return isActive; }
  const TutorialStep* CurrentStep() const { return step; }
  int EntryIndex() const { return entryIndex; }
  const TutorialEntry* CurrentEntry() const;
  const Highlight& CurrentHighlight() const { return highlight; }
  bool CanBeSkipped() const { return canBeSkipped; }
  // The bubble text typed so far.
  std::string VisibleText() const;
  bool TextComplete() const;

  // Starts the step unless one is showing, it ran before or the tutorial was skipped.
  void SetTutorialStep(TutorialStep* step, bool forceEditor, bool canBeSkipped);
  // A tap on the dimmed background: finishes the typing, else continues where the entry allows it.
  void BackgroundTapped();
  // The highlighted button was pressed.
  void HighlightPressed();
  // The interface layer reports panel changes here.
  void NotifyPanelChanged(const std::string& panelName, bool opened);
  // The skip button: ends this step and every later one for good.
  bool Skip();
  static bool WasSkipped();
  static bool StepDone(const TutorialStep& step);

  // Raised whenever what the overlay shows changes.
  Event<>& OnChanged() { return changed; }
  int StepsFinished() const { return stepsFinished; }

 private:
  void ShowEntry();
  void NextEntry();
  void Finish(bool skipped);
  void RunCustomMethod(const CustomTutorialMethod& m);
  Routine HeroDamageRoutine();
  void ReleaseTapping();
  void SubscribeHighlights();
  void HighlightUsed(Highlight::Kinds kind);

  bool isActive = false;
  TutorialStep* step = nullptr;
  int entryIndex = -1;
  bool canBeSkipped = true;
  size_t typed = 0;
  Highlight highlight;
  bool waitForPanel = false;
  CustomTutorialMethod::PanelChangeTypes panelChange = CustomTutorialMethod::PanelChangeTypes::OPENED;
  std::string panelName;
  bool tappingForced = false;
  bool savingSwitched = false;
  int stepsFinished = 0;
  Subscription taskSub, claimSub, researchSub, bombSub;
  RoutineHandle customRoutine;
  Event<> changed;
};

}  // namespace ev
