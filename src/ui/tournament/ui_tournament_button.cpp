/*
 * Draws the tournament button from the state of the tournament and wave managers. Refresh first
 * works out the look in the public fields and then copies them to the widgets; Press relies on the
 * stored interactable value. Events trigger a Refresh at once, while Update repeats it every half
 * second for the countdown and moves the opacity towards its target frame by frame.
 */
#include "ui/tournament/ui_tournament_button.h"

#include <algorithm>

#include "core/helper.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "liveops/task_manager.h"
#include "liveops/tournament/tournament_manager.h"
#include "run/wave_manager.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"
#include "ui/tournament/tournament_service_note.h"

namespace ev {

using Status = TournamentManager::EventStatusTypes;

UITournamentButton* UITournamentButton::Create(Node* parent) {
  Button* b = ui::MakeButton(parent, "TournamentButton", "", ui::Palette::Surface, ui::Fonts::Small);
  Node* n = &b->GetNode();
  auto* self = n->AddComponent<UITournamentButton>();
  self->ButtonRef = b;
  self->Group = n->AddComponent<CanvasGroup>();
  Image* icon = ui::Block(n, "Icon", Color::White(), kSpriteLocked);
  icon->preserveAspect = true;
  ui::At(&icon->GetNode(), {0.5f, 1}, {0, -6}, {96, 96});
  self->Icon = icon;
  // The label is the one MakeButton created; it is moved to the lower edge to leave room for the
  // icon above it.
  if (Node* l = n->Find("Label")) {
    Text* label = l->GetComponent<Text>();
    label->bold = true;
    label->fontSize = 28;
    ui::At(l, {0.5f, 0}, {0, 4}, {216, 80});
    self->Label = label;
  }
  Image* markImage = ui::Block(n, "Mark", ui::Palette::Bad, "ui_screens/notifier");
  ui::At(&markImage->GetNode(), {1, 1}, {8, 8}, {48, 48});
  self->MarkImage = markImage;
  b->onClick.Subscribe([self] { self->Press(); });
  return self;
}

void UITournamentButton::OnEnable() {
  eventWatch = Subscription(TournamentManager::OnEventUpdated(), [this] { Refresh(); });
  waveWatch = Subscription(WaveManager::OnWaveChanged(), [this] { Refresh(); });
  taskWatch = Subscription(TaskManager::OnTaskRewardAccepted(), [this](TaskData*) { Refresh(); });
  Refresh();
}

void UITournamentButton::OnDisable() {
  eventWatch.Reset();
  waveWatch.Reset();
  taskWatch.Reset();
}

void UITournamentButton::Update() {
  // The countdown moves in real time; the opacity follows its target over a quarter second.
  sinceRefresh += Time::unscaledDeltaTime;
  // Refresh sets the counter back to zero, so one caused by an event also restarts the half
  // second.
  if (sinceRefresh >= 0.5) Refresh();
  if (CanvasGroup* g = Group.Get()) {
    // The targets are 1 and 0.5, so the factor 0.5 makes that whole change last kFadeSeconds. A
    // frame of 0.05 seconds moves 0.05 / 0.25 * 0.5 = 0.1, which takes five frames. The min and
    // max below stop at the target instead of swinging past it.
    const float step = static_cast<float>(Time::unscaledDeltaTime / kFadeSeconds) * 0.5f;
    if (g->alpha < targetOpacity) g->alpha = std::min(targetOpacity, g->alpha + step);
    if (g->alpha > targetOpacity) g->alpha = std::max(targetOpacity, g->alpha - step);
  }
}

void UITournamentButton::Refresh() {
  sinceRefresh = 0;
  TournamentManager* tm = TournamentManager::Ins();
  WaveManager* wm = WaveManager::Ins();
  const bool playing = tm && tm->JoinedEvent();
  const int highest = wm ? wm->GetWaveHighest() : 0;
  // The highest wave must exceed UnlockWave: with a value of 50, wave 50 is still locked and 51
  // opens the button. A joined player is exempt, because the tournament run starts again at wave 1
  // and would otherwise lock the button. The test for a missing manager comes first, so it is not
  // dereferenced.
  locked = !tm || (!playing && highest <= tm->UnlockWave);
  if (locked) {
    sprite = kSpriteLocked;
    interactable = false;
    mark = false;
    targetOpacity = 1.0f;
    text = "";
  } else {
    const Status s = tm->EventStatus;
    // Limbo borrows the locked picture and refuses presses, although locked itself stays false.
    const bool limbo = s == Status::EVENT_LIMBO;
    sprite = limbo ? kSpriteLocked : kSpriteEvent;
    interactable = !limbo;
    targetOpacity = (s == Status::EVENT_READY || s == Status::EVENT_IN_PROCESS) ? 1.0f : 0.5f;
    // The mark calls for an action: joining when a tournament is ready and the player is not in
    // one, or returning to the one they joined once it has ended.
    mark = (!playing && s == Status::EVENT_READY) || (playing && s == Status::EVENT_ENDED);
    auto countdown = [](const char* label, float left) {
      return left > 0 ? std::string(label) + "\n" + Helper::FormatTime(left) : std::string();
    };
    if (playing) {
      // Once the prizes wait the joined tournament is over, whatever the next window says.
      const float left = tm->RewardScreenOffered() ? 0.0f : tm->TimeLeftTillEnd();
      text = left > 0 ? countdown("Ends In", left) : "Event\nEnded!";
    } else if (!tm->IsLoggedIn) {
      text = ServiceNoteFor(*tm).buttonText;  // no service: nothing to count down to
    } else {
      const float untilStart = tm->TimeLeftTillStart();
      if (untilStart > 0) text = countdown("Starts In", untilStart);
      else text = limbo ? "" : "Event\nReady!";
    }
  }
  if (Image* i = Icon.Get()) i->spriteId = sprite;
  if (Text* l = Label.Get()) l->text = text;
  if (Image* m = MarkImage.Get()) m->GetNode().SetActive(mark);
  if (Button* b = ButtonRef.Get()) b->interactable = interactable;
}

void UITournamentButton::Press() {
  // Press is public and can be called without the widget, so it checks the stored state itself.
  if (!interactable) return;
  if (PanelManager* pm = PanelManager::Ins()) pm->ShowPanel("[Panel] Tournament");
}

}  // namespace ev
