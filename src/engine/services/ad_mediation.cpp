/*
 * Keeps one process-wide record of initialisation, consent, metadata and pause calls, adding a
 * line to a shared log for each so their order can be read back.
 */
#include "engine/services/ad_mediation.h"

namespace ev {

AdMediationService& AdMediationService::Current() {
  static AdMediationService service;
  return service;
}

void AdMediationService::Init(const std::string& key) {
  initialised = true;
  appKey = key;
  calls.push_back("init");
}

void AdMediationService::SetMetaData(const std::string& key, const std::string& value) {
  metaData.emplace_back(key, value);
  calls.push_back("metadata " + key + "=" + value);
}

void AdMediationService::SetConsent(bool given) {
  consent = given ? 1 : 0;
  calls.push_back(given ? "consent given" : "consent refused");
}

void AdMediationService::OnApplicationPause(bool paused) {
  ++pauseCalls;
  calls.push_back(paused ? "pause" : "resume");
}

// Overwrites the object in place: consent returns to -1, and references from Current() stay valid.
void AdMediationService::Reset() { *this = AdMediationService{}; }

}  // namespace ev
