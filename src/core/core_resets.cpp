// The core's process-wide state, put back by ProcessReset::ResetAll.
#include "core/helper.h"
#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "engine/process_reset.h"

namespace ev {
namespace {
EV_PROCESS_RESET("save manager", [] {
  SaveManager::ResetState();
  SaveManager::SetPersistentDataPath({});
});
EV_PROCESS_RESET("statistics", [] { StatisticManager::Unload(); });
EV_PROCESS_RESET("shared random", [] { Helper::SharedRandom().Seed(0); });
EV_PROCESS_RESET("number notation", [] { Helper::SetNotation(NumberNotation::SHORT); });
}  // namespace
}  // namespace ev
