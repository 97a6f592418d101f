/*
 * Shows or hides a reminder button by highest wave and a stored time. Opening the game HUD panel
 * triggers the check, and both following and dismissing the reminder push the time forward.
 */
#include "ui/offers/ui_free_gems_reminder.h"

#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/wall_clock.h"
#include "run/wave_manager.h"
#include "ui/panel_manager.h"
#include "ui/premium/premium_screen.h"

namespace ev {

namespace {
UtcTime Now() { return WallClock::Current().UtcNow(); }
}  // namespace

void UIFreeGemsReminder::Awake() {
  PreferenceStore& prefs = PreferenceStore::Current();
  // A first run stores the present, so from then on only the wave condition holds the reminder
  // back.
  if (!prefs.HasKey(kKey)) prefs.SetString(kKey, FormatUtc(Now()));
}

void UIFreeGemsReminder::OnEnable() {
  screenWatch = Subscription(PanelManager::OnPanelOpened(), [this](Panel* p) {
    if (p && p->GetNode().name == "[Panel] Game HUD") CheckRequirements();
  });
}

void UIFreeGemsReminder::CheckRequirements() {
  const WaveManager* waves = WaveManager::Ins();
  const auto stored = ParseUtc(PreferenceStore::Current().GetString(kKey));
  // An unreadable stored time counts as due.
  const bool due = waves && waves->GetWaveHighest() >= 4 && (!stored || Now() >= *stored);
  if (Button* b = ReminderButton.Get()) b->GetNode().SetActive(due);
}

void UIFreeGemsReminder::OpenStore() {
  Dismiss();
  PremiumScreen::OpenGemsTab();
}

void UIFreeGemsReminder::Dismiss() {
  if (Button* b = ReminderButton.Get()) b->GetNode().SetActive(false);
  // Counts 72000 seconds from the press, not from the old due time.
  PreferenceStore::Current().SetString(kKey, FormatUtc(AddSeconds(Now(), 20 * 3600.0)));
}

bool UIFreeGemsReminder::Showing() const {
  const Button* b = ReminderButton.Get();
  return b && b->GetNode().ActiveSelf();
}

}  // namespace ev
