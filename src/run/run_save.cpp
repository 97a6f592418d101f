/*
 * Forwards one save request and turns a std::exception into a logged error; other thrown types
 * still reach the caller.
 */
#include "run/run_save.h"

#include <exception>
#include <string>

#include "core/save_manager.h"
#include "engine/log.h"

namespace ev {

void RunSave::Request() {
  try {
    SaveManager::RequestSave();
  } catch (const std::exception& e) {
    Log::Error(std::string("Saving failed; the game keeps its state and tries again at the next save: ") + e.what());
  }
}

}  // namespace ev
