/*
 * Decides what a queue button shows and turns presses into calls on the station. Refresh derives
 * caption, colour, pressability and multiplier from the station and draws them. Press checks the
 * station again, then queues a whole batch on the max button or starts the Repeat coroutine, which
 * runs Step at once and goes on while the button is held.
 */
#include "ui/production/ui_queue_button.h"

#include <algorithm>

#include "core/helper.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "production/processor.h"
#include "ui/currency/ui_currency_info.h"

namespace ev {

void UIQueueButton::Bind(Processor* station, Button* button, Text* caption, bool isMax) {
  Station = station;
  ButtonRef.Reset(button);
  Caption.Reset(caption);
  IsMaxButton = isMax;
  if (button) {
    // The max button acts on the click. The normal one acts when the finger goes down, because
    // holding it has to start the repeat.
    if (isMax) button->onClick.Subscribe([this] { Press(); });
    else button->onPointerDown.Subscribe([this] { Press(); });
  }
  Refresh();
}

void UIQueueButton::OnEnable() { Refresh(); }

void UIQueueButton::OnDisable() {
  StopRoutine(repeat);
  // A stopped coroutine doesn't reach its own last line, so the flag is cleared here.
  repeating = false;
}

// True when a run heads the queue of a station without auto-collect. finished is written only in
// that case, so callers set it to false first.
bool UIQueueButton::ManualHead(bool* finished) const {
  if (!Station || Station->AutoCollect) return false;
  const TimeKeeper::Queue* q = Station->CheckActiveEntries();
  if (!q || q->empty()) return false;
  *finished = q->front().HasFinished || q->front().TimeRemaining <= 0;
  return true;
}

void UIQueueButton::Refresh() {
  bool finished = false;
  if (!IsMaxButton && ManualHead(&finished)) {
    CaptionText = finished ? "Collect" : "Not Ready";
    CaptionColor = finished ? kReady : kNotReady;
    Pressable = finished;
    Multiplier = 0;
  } else if (Station) {
    // At least 1, so the max button still shows the price of one run when MaxCount is 0, though it
    // can't be pressed then. The 0 in the branch above hides the costs.
    Multiplier = IsMaxButton ? std::max(1, Station->MaxCount()) : 1;
    CaptionText = IsMaxButton ? "Max x" + std::to_string(Multiplier) : DefaultCaption;
    const bool can = Station->CanAddToQueue() && (!IsMaxButton || Station->MaxCount() > 0);
    CaptionColor = can ? kReady : kNotReady;
    Pressable = can;
  } else {
    CaptionText = DefaultCaption;
    CaptionColor = kNotReady;
    Pressable = false;
    Multiplier = 0;
  }
  if (Text* t = Caption.Get()) {
    t->text = CaptionText;
    t->color = CaptionColor;
  }
  if (Button* b = ButtonRef.Get()) b->interactable = Pressable;
  if (!Station) return;
  const auto& inputs = Station->ResourceInput;
  if (!CostIcons.empty() && CostIcons.size() < inputs.size() && !warnedIcons) {
    // Refresh runs every frame while the screen is open; the flag keeps this to one warning per
    // button.
    Log::Warning(GetNode().name + " object needs more currency icons");
    warnedIcons = true;
  }
  for (size_t i = 0; i < CostIcons.size(); ++i) {
    UICurrencyInfo* icon = CostIcons[i].Get();
    if (!icon) continue;
    const bool shown = i < inputs.size() && Multiplier > 0;
    icon->GetNode().SetActive(shown);
    // The amount is rounded before it is multiplied: 2.5 rounds to 2, so ten runs show 20, not 25.
    if (shown) icon->SetInfo(inputs[i].Type, Helper::RoundHalfEven(inputs[i].Amount) * Multiplier);
  }
}

void UIQueueButton::Press() {
  if (!Station) return;
  if (IsMaxButton) {
    if (Station->CanAddToQueue()) Station->QueueEntries(Station->MaxCount());
    Refresh();
    return;
  }
  bool finished = false;
  const bool manual = ManualHead(&finished);
  if (!(manual ? finished : Station->CanAddToQueue())) return;
  // Ends an earlier repeat, so that two of them can't queue runs side by side.
  StopRoutine(repeat);
  repeat = StartRoutine(Repeat());
}

void UIQueueButton::Step() {
  if (!Station) return;
  bool finished = false;
  if (ManualHead(&finished) && finished) Station->CollectHead();
  else Station->QueueEntry();
  // Redrawn by the card on the next frame: switching the button off under the finger
  // now would turn the press that just worked into a refused one.
}

// The first step at once, the second 0.25 s plus the delay later, then one per delay, the
// delay shrinking a little every step down to its floor. Real time: game speed plays no part.
Routine UIQueueButton::Repeat() {
  repeating = true;
  float delay = maxButtonDelay;
  Step();
  co_await WaitForSecondsRealtime(0.25 + delay);
  while (ButtonRef && ButtonRef->IsPressed()) {
    Step();
    // From 0.1 at 60 frames a second the delay loses about 0.0017 per step and reaches 0.03 after
    // some 42 steps.
    delay = std::max(minButtonDelay, delay - 0.1f * static_cast<float>(Time::unscaledDeltaTime));
    co_await WaitForSecondsRealtime(delay);
  }
  repeating = false;
}

}  // namespace ev
