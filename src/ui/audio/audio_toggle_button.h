// A settings toggle for one sound channel: checked while the channel is on, its label reads
// "Music ON" / "SFX OFF", and each change flips the channel's switch.
// Prefab component "AudioToggleButton": AudioType ("MUSIC"/"SFX"), TextStatus (child path).
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/presentation/audio_player.h"

namespace ev {

class Text;
class Toggle;

class AudioToggleButton : public Component {
 public:
  AudioPlayer::AUDIO_TYPES AudioType = AudioPlayer::MUSIC;

  void SetWidgets(Toggle* toggle, Text* status);
  std::string Label() const;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;

 private:
  void Refresh();
  void Changed(bool on);
  Ref<Toggle> toggle;
  Ref<Text> status;
  std::string statusPath = "Label";
};

}  // namespace ev
