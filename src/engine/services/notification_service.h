// Local notifications: channels, sending a message for a later time and cancelling all.
// The desktop build sends them through the session's notification service (libnotify over
// D-Bus, see engine/notify); headless runs, tests and machines without a session bus use
// the recorder, which keeps what would have been sent.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/wall_clock.h"

namespace ev {

struct NotificationChannel {
  std::string id, name, description;
  int importance = 3;
};

struct Notification {
  std::string channel, title, text, smallIcon, largeIcon;
  UtcTime fireTime{};
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual std::vector<NotificationChannel> Channels() const = 0;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // False when the service refused the message.
  virtual bool Send(const Notification& note) = 0;
  virtual void CancelAll() = 0;
  // Called every frame: services that hold messages until their time deliver them here.
  virtual void Pump(UtcTime now) {}
  virtual std::string Describe() const = 0;

  // Never null: the recorder until a real service is installed.
  static NotificationService& Current();
  // Takes ownership; null goes back to a fresh recorder.
  static void Install(std::unique_ptr<NotificationService> service);
};

// Keeps every message instead of showing it: what is scheduled (until cancelled) and
// everything ever sent, with its fire time.
class RecordingNotificationService : public NotificationService {
 public:
  struct Entry {
    Notification note;
    bool cancelled = false;
  };
  std::vector<NotificationChannel> Channels() const override { return channels; }
  void RegisterChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
  bool Send(const Notification& note) override;
  void CancelAll() override;
  std::string Describe() const override { return why; }

  explicit RecordingNotificationService(std::string why = "recorded (no desktop notification service)")
      : why(std::move(why)) {}
  const std::vector<Entry>& Sent() const { return sent; }
  int PendingCount() const;
  int CancelCount() const { return cancels; }
  // Makes Send fail, as a service that refuses messages would.
  bool refuse = false;

 private:
  std::vector<NotificationChannel> channels;
  std::vector<Entry> sent;
  int cancels = 0;
  std::string why;
};

}  // namespace ev
