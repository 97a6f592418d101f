/*
 * Schedules the game's reminders when it is paused and cancels them when it resumes. On a pause
 * each source is asked for its seconds, matched by id with an authored text and passed to
 * RegisterPushNotification, which checks the switch and the ids already scheduled. The id list and
 * the service are cleared together, so the next pause can schedule the same ids again.
 */
#include "liveops/push_notifications.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/services/notification_service.h"
#include "engine/wall_clock.h"

namespace ev {

EV_REGISTER_COMPONENT(PushNotifications, "PushNotifications");

void PushNotifications::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  // Emptied first, so loading again does not keep messages the new data no longer has.
  Messages.clear();
  if (auto it = f.find("Messages"); it != f.end() && it->is_object())
    for (const auto& [id, m] : it->items())
      if (m.is_object()) Messages[id] = {JsonGet<std::string>(m, "Title", ""), JsonGet<std::string>(m, "Text", "")};
}

void PushNotifications::Awake() {
  SetIns(this);
  // A player without a stored choice has notifications on.
  AllowPushNotes = PreferenceStore::Current().GetInt(kPrefKey, 1) != 0;
  NotificationService& service = NotificationService::Current();
  const auto channels = service.Channels();
  // Registers the channel only if the service does not list its id yet, so a second Awake adds no
  // duplicate.
  if (std::none_of(channels.begin(), channels.end(), [](const NotificationChannel& c) { return c.id == kChannelId; }))
    service.RegisterChannel({kChannelId, kChannelName, kChannelDescription, kImportance});
}

void PushNotifications::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void PushNotifications::Update() { NotificationService::Current().Pump(WallClock::Current().UtcNow()); }

void PushNotifications::AddReminderSource(const std::string& messageId, ReminderSource source) {
  sources.emplace_back(messageId, std::move(source));
}

void PushNotifications::TogglePushNotes() {
  AllowPushNotes = !AllowPushNotes;
  PreferenceStore::Current().SetInt(kPrefKey, AllowPushNotes ? 1 : 0);
  // Switching off cancels at once; switching on schedules nothing until the next pause.
  if (!AllowPushNotes) ClearNotifications();
}

bool PushNotifications::RegisterPushNotification(const std::string& id, const std::string& title,
                                                 const std::string& text, double seconds) {
  if (!AllowPushNotes) return false;
  if (std::find(scheduledNotes.begin(), scheduledNotes.end(), id) != scheduledNotes.end()) return false;
  Notification note;
  note.channel = kChannelId;
  note.title = title;
  note.text = text;
  note.smallIcon = "app_icon_small";
  note.largeIcon = "app_icon_large";
  // Negative delays are raised to 0, so -5 fires at the current time.
  note.fireTime = AddSeconds(WallClock::Current().UtcNow(), std::max(0.0, seconds));
  if (!NotificationService::Current().Send(note)) {
    if (!warnedRefused) Log::Warning("The notification service refused \"" + title + "\"; notifications are skipped");
    // Warns once per instance. The refused id is not stored, so a later call can try it again.
    warnedRefused = true;
    return false;
  }
  scheduledNotes.push_back(id);
  return true;
}

void PushNotifications::ClearNotifications() {
  NotificationService::Current().CancelAll();
  scheduledNotes.clear();
}

int PushNotifications::ScheduleReminders() {
  int count = 0;
  for (const auto& [id, source] : sources) {
    const std::optional<double> seconds = source();
    if (!seconds) continue;
    auto m = Messages.find(id);
    if (m == Messages.end()) {
      Log::Warning("No notification text for \"" + id + "\" in the content; it is not scheduled");
      continue;
    }
    // Skipped and refused reminders are not counted.
    if (RegisterPushNotification(id, m->second.Title, m->second.Text, *seconds)) ++count;
  }
  return count;
}

void PushNotifications::OnApplicationPause(bool paused) {
  if (paused) ScheduleReminders();
  else ClearNotifications();
}

}  // namespace ev
