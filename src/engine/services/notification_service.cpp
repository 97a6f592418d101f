/*
 * Holds the one current notification service and implements the recorder, which marks messages
 * cancelled rather than deleting them.
 */
#include "engine/services/notification_service.h"

namespace ev {

namespace {
std::unique_ptr<NotificationService>& Slot() {
  static std::unique_ptr<NotificationService> s;
  return s;
}
}  // namespace

NotificationService& NotificationService::Current() {
  // Built on demand, so installing null makes the next call here create a new recorder.
  if (!Slot()) Slot() = std::make_unique<RecordingNotificationService>();
  return *Slot();
}

// Destroys the previous service; references taken earlier from Current() must not be used
// afterwards.
void NotificationService::Install(std::unique_ptr<NotificationService> service) { Slot() = std::move(service); }

bool RecordingNotificationService::Send(const Notification& note) {
  if (refuse) return false;
  sent.push_back({note, false});
  return true;
}

void RecordingNotificationService::CancelAll() {
  ++cancels;
  for (Entry& e : sent) e.cancelled = true;
}

int RecordingNotificationService::PendingCount() const {
  int n = 0;
  for (const Entry& e : sent) n += e.cancelled ? 0 : 1;
  return n;
}

}  // namespace ev
