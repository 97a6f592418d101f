// Stand-in for the install-attribution service: started at launch unless the player opted
// out, stopped when the player opts out. It records what it was told and sends nothing.
#pragma once
#include <string>
#include <vector>

namespace ev {

class InstallAttributionService {
 public:
  static InstallAttributionService& Current();

  void Init(const std::string& devKey, const std::string& appId);
  void Start();
  void Stop();

  bool Initialised() const { return initialised; }
  bool Running() const { return running; }
  const std::string& DevKey() const { return devKey; }
  const std::string& AppId() const { return appId; }
  const std::vector<std::string>& Calls() const { return calls; }
  void Reset();

 private:
  bool initialised = false;
  bool running = false;
  std::string devKey, appId;
  std::vector<std::string> calls;
};

}  // namespace ev
