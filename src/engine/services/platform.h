// What the device offers the game beyond the window: opening a web page in the browser and
// quitting. Pages open through xdg-open, started directly (never through a shell) with the
// address as its one argument; only http and https addresses are accepted. A page that cannot
// be opened is logged and play goes on. Quitting only raises a flag the runners honour.
#pragma once
#include <functional>
#include <string>

namespace ev {

struct Platform {
  // Returns whether the page was handed to the browser.
  static bool OpenURL(const std::string& url);
  // http:// or https:// followed by a host, no spaces or control characters.
  static bool IsOpenableUrl(const std::string& url);

  static void RequestQuit();
  static bool QuitRequested() { return quitRequested; }
  static void ResetQuit() { quitRequested = false; }
  // Forgets the quit, the last page and any replaced launcher.
  static void Reset() {
    quitRequested = false;
    lastOpened.clear();
    SetUrlOpener(nullptr);
  }

  // Replaces the browser launcher (headless runs and tests); null restores xdg-open.
  using UrlOpener = std::function<bool(const std::string& url)>;
  static void SetUrlOpener(UrlOpener opener);
  // The last address OpenURL accepted (reports and tests).
  static const std::string& LastOpenedUrl() { return lastOpened; }

 private:
  static bool SpawnXdgOpen(const std::string& url);
  static inline bool quitRequested = false;
  static inline std::string lastOpened;
};

}  // namespace ev
