// Local notifications of the game: the "default" channel, the settings switch
// ("AllowPushNotes") and scheduling messages some seconds ahead. When the game goes to the
// background it schedules its reminders (a mining-event run ending, and whatever other
// parts add as reminder sources); when it comes back every notification is cancelled.
// Messages are authored on the prefab ("Messages": {id: {"Title", "Text"}}).
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/singleton.h"

namespace ev {

class PushNotifications : public Singleton<PushNotifications> {
 public:
  static constexpr const char* kPrefKey = "AllowPushNotes";
  static constexpr const char* kChannelId = "default";
  static constexpr const char* kChannelName = "Embervault Channel";
  static constexpr const char* kChannelDescription = "Embervault Notifications";
  static constexpr int kImportance = 3;

  struct Message {
    std::string Title, Text;
  };
  std::map<std::string, Message> Messages;

  // A reminder: seconds from now until the thing it announces, or nothing when it does not apply.
  using ReminderSource = std::function<std::optional<double>()>;
  void AddReminderSource(const std::string& messageId, ReminderSource source);

  bool AllowPushNotes = true;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& db) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void TogglePushNotes();
  // False when skipped (switched off, already scheduled since launch) or refused.
  bool RegisterPushNotification(const std::string& id, const std::string& title, const std::string& text,
                                double seconds);
  void ClearNotifications();
  // Schedules every reminder that applies (done when the game goes to the background).
  int ScheduleReminders();
  const std::vector<std::string>& ScheduledNotes() const { return scheduledNotes; }

 private:
  std::vector<std::string> scheduledNotes;
  std::vector<std::pair<std::string, ReminderSource>> sources;
  bool warnedRefused = false;
};

}  // namespace ev
