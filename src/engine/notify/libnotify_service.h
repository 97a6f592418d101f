// Desktop notifications through libnotify, which talks to the session's notification
// service over D-Bus. Messages meant for later are held and shown when their time comes
// (while the game runs, minimised or not); cancelling closes the shown ones and drops the
// held ones. Only the window build links this.
#pragma once
#include <memory>
#include <string>

#include "engine/services/notification_service.h"

namespace ev {

// The libnotify service when a session bus with a notification server answers; otherwise
// null and `why` says what is missing.
std::unique_ptr<NotificationService> CreateLibnotifyService(const std::string& appName, const std::string& iconPath,
                                                            std::string& why);

// Installs the desktop service, or the recorder with one warning saying why not.
void InstallDesktopNotifications(const std::string& iconPath);

}  // namespace ev
