// Stand-in for the ad-mediation service. The game is ad-free, so nothing is ever shown:
// the service only keeps what it was told (initialisation, consent, metadata, pauses) so the
// start-up sequence and the privacy choice can be checked.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace ev {

class AdMediationService {
 public:
  static AdMediationService& Current();

  void Init(const std::string& appKey);
  void SetMetaData(const std::string& key, const std::string& value);
  void SetConsent(bool given);
  void OnApplicationPause(bool paused);

  bool Initialised() const { return initialised; }
  const std::string& AppKey() const { return appKey; }
  const std::vector<std::pair<std::string, std::string>>& MetaData() const { return metaData; }
  // -1 never told, 0 refused, 1 given.
  int Consent() const { return consent; }
  int PauseCalls() const { return pauseCalls; }
  // Every call in order ("init", "metadata do_not_sell=true", ...).
  const std::vector<std::string>& Calls() const { return calls; }
  void Reset();

 private:
  bool initialised = false;
  std::string appKey;
  std::vector<std::pair<std::string, std::string>> metaData;
  int consent = -1;
  int pauseCalls = 0;
  std::vector<std::string> calls;
};

}  // namespace ev
