// Headless runs never start a browser: pages are only logged. A quit asked for in the game
// (the settings' quit button) ends the run like the window's close button, and the report
// says what was opened.
#include "engine/app_options.h"
#include "app/headless_hooks.h"
#include "engine/log.h"
#include "engine/services/platform.h"

namespace ev {
namespace {
EV_HEADLESS_HOOKS([] {
  HeadlessHooks::AddSetup([](Scene&, const AppOptions& options) {
    Platform::ResetQuit();
    if (!options.headless) return;
    Platform::SetUrlOpener([](const std::string& url) {
      Log::Info("Headless: not starting a browser for " + url);
      return true;
    });
  });
  HeadlessHooks::AddStopCondition([](Scene&, const AppOptions&) { return Platform::QuitRequested(); });
  HeadlessHooks::AddReportSection("platform", [](Scene&) {
    return nlohmann::json{{"last_opened_url", Platform::LastOpenedUrl()}, {"quit_requested", Platform::QuitRequested()}};
  });
});
}  // namespace
}  // namespace ev
