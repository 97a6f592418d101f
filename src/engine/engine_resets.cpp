// The engine's own process-wide state, put back by ProcessReset::ResetAll.
#include "engine/input.h"
#include "engine/process_reset.h"
#include "engine/random.h"
#include "engine/services/ad_mediation.h"
#include "engine/services/display_settings.h"
#include "engine/services/install_attribution.h"
#include "engine/services/platform.h"
#include "engine/services/review_prompt.h"
#include "engine/time.h"
#include "engine/ui/ui_input.h"
#include "engine/wall_clock.h"

namespace ev {
namespace {
EV_PROCESS_RESET("time", [] {
  Time::Reset();
  Time::realtimeSinceStartup = 0;
});
EV_PROCESS_RESET("input", [] {
  // Both callbacks are cleared along with the input state, so nothing installed before the reset
  // is called after it.
  Input::Reset();
  Input::uiHitTest = nullptr;
  Input::screenToWorld = nullptr;
  UIInput::Reset();
});
// Seed 1 is also the default in AppOptions, and a fixed seed makes the random sequence after each
// reset repeatable.
EV_PROCESS_RESET("random", [] { Random::InitState(1); });
EV_PROCESS_RESET("real clock shift", [] { RealWallClock::ResetShift(); });
EV_PROCESS_RESET("platform", [] {
  Platform::Reset();
  DisplaySettings::Reset();
});
// Current() is called when the reset runs, not at registration, so it reaches whichever service is
// current then.
EV_PROCESS_RESET("stand-in services", [] {
  AdMediationService::Current().Reset();
  InstallAttributionService::Current().Reset();
  ReviewPromptService::Current().Reset();
});
}  // namespace
}  // namespace ev
