// The wave label: an authored format text filled with the current wave and the rounds left
// in it (RoundsPerWave - round mod RoundsPerWave), refreshed whenever a wave counter changes.
#pragma once
#include "engine/node.h"
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/ui/text.h"

namespace ev {

class UIWaveDisplay : public Component {
 public:
  std::string Format = "Wave {0}";

  void SetText(Text* t) { text.Reset(t); }
  void Refresh();
  // The label for a wave, round and round count.
  static std::string Compose(const std::string& format, int wave, int round, int roundsPerWave);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Text> text;
  std::vector<Subscription> subscriptions;
};

}  // namespace ev
