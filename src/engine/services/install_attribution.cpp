/*
 * Records start-up details and a running flag in one process-wide object, logging each Init, Start
 * and Stop in order.
 */
#include "engine/services/install_attribution.h"

namespace ev {

InstallAttributionService& InstallAttributionService::Current() {
  static InstallAttributionService service;
  return service;
}

void InstallAttributionService::Init(const std::string& key, const std::string& id) {
  initialised = true;
  devKey = key;
  appId = id;
  calls.push_back("init");
}

void InstallAttributionService::Start() {
  running = true;
  calls.push_back("start");
}

void InstallAttributionService::Stop() {
  running = false;
  calls.push_back("stop");
}

// Overwrites the object in place, so references from Current() stay valid.
void InstallAttributionService::Reset() { *this = InstallAttributionService{}; }

}  // namespace ev
