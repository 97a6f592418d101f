/*
 * Shows notifications on the desktop and keeps later ones in memory until they fall due. Send
 * either shows a note at once or puts it in `held`, and Pump later passes the due ones to the same
 * Show. What the server accepted stays in `shown`, with one reference each, until CancelAll or the
 * destructor releases it. The factory probes the bus and the server before it builds the service;
 * the installer falls back to a recorder if that fails.
 */
#include "engine/notify/libnotify_service.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <vector>

#include "engine/log.h"

namespace ev {

namespace {

class LibnotifyService : public NotificationService {
 public:
  explicit LibnotifyService(std::string icon) : icon(std::move(icon)) {}
  ~LibnotifyService() override {
    // Gives up the references without closing the popups, which only CancelAll does.
    for (NotifyNotification* n : shown) g_object_unref(n);
    if (notify_is_initted()) notify_uninit();
  }

  std::vector<NotificationChannel> Channels() const override { return channels; }
  void RegisterChannel(const NotificationChannel& c) override { channels.push_back(c); }

  bool Send(const Notification& note) override {
    // For a held note, true means accepted, not yet displayed.
    if (note.fireTime > WallClock::Current().UtcNow()) {
      held.push_back(note);
      return true;
    }
    return Show(note);
  }

  void Pump(UtcTime now) override {
    for (size_t i = 0; i < held.size();) {
      if (held[i].fireTime <= now) {
        // Copied first because erase destroys the element. The index stays put afterwards, since
        // the next note has moved into this slot.
        const Notification due = held[i];
        held.erase(held.begin() + static_cast<long>(i));
        Show(due);
      } else {
        ++i;
      }
    }
  }

  void CancelAll() override {
    held.clear();
    for (NotifyNotification* n : shown) {
      notify_notification_close(n, nullptr);
      g_object_unref(n);
    }
    shown.clear();
  }

  std::string Describe() const override { return "desktop notifications (libnotify)"; }

 private:
  bool Show(const Notification& note) {
    NotifyNotification* n = notify_notification_new(note.title.c_str(), note.text.c_str(), icon.c_str());
    notify_notification_set_category(n, note.channel.c_str());
    notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
      Log::Warning(std::string("The desktop refused a notification: ") + (error ? error->message : "unknown error"));
      if (error) g_error_free(error);
      // Until the server accepts it, the new object belongs to this method; after that `shown`
      // holds the reference.
      g_object_unref(n);
      return false;
    }
    shown.push_back(n);
    return true;
  }

  std::string icon;
  std::vector<NotificationChannel> channels;
  std::vector<Notification> held;
  std::vector<NotifyNotification*> shown;
};

}  // namespace

std::unique_ptr<NotificationService> CreateLibnotifyService(const std::string& appName, const std::string& iconPath,
                                                            std::string& why) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) {
    why = "no D-Bus session bus";
    return nullptr;
  }
  if (!notify_is_initted() && !notify_init(appName.c_str())) {
    why = "libnotify could not start";
    return nullptr;
  }
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  // A started libnotify does not prove that a server is listening, so this asks one for its
  // details. The returned strings belong to the caller, and g_free accepts null.
  if (!notify_get_server_info(&name, &vendor, &version, &spec)) {
    notify_uninit();
    why = "no notification service on the session bus";
    return nullptr;
  }
  Log::Info(std::string("Notifications go to ") + (name ? name : "the desktop") + " " + (version ? version : ""));
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(spec);
  return std::make_unique<LibnotifyService>(iconPath);
}

void InstallDesktopNotifications(const std::string& iconPath) {
  std::string why;
  if (auto service = CreateLibnotifyService("Embervault", iconPath, why)) {
    NotificationService::Install(std::move(service));
    return;
  }
  Log::Warning("Desktop notifications are not available (" + why + "); they are recorded instead");
  NotificationService::Install(std::make_unique<RecordingNotificationService>("recorded: " + why));
}

}  // namespace ev
