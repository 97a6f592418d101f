/*
 * Ties a toggle and its status text to the stored switch of one sound channel. Start finds the
 * widgets, shows the stored state and then subscribes Changed, which flips the switch through
 * GameAudio and redraws the label. The label is read back from GameAudio each time, so no state of
 * the switch is kept here.
 */
#include "ui/audio/audio_toggle_button.h"

#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui/audio/game_audio.h"

namespace ev {

EV_REGISTER_COMPONENT(AudioToggleButton, "AudioToggleButton");

void AudioToggleButton::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  const std::string type = JsonGet<std::string>(f, "AudioType", "MUSIC");
  if (type == "SFX") AudioType = AudioPlayer::SFX;
  else if (type == "MUSIC") AudioType = AudioPlayer::MUSIC;
  else Log::Warning("AudioToggleButton: unknown AudioType " + type + "; using MUSIC");
  statusPath = JsonGet<std::string>(f, "TextStatus", statusPath);
}

void AudioToggleButton::SetWidgets(Toggle* t, Text* s) {
  toggle.Reset(t);
  status.Reset(s);
}

std::string AudioToggleButton::Label() const {
  const bool on = GameAudio::IsEnabled(AudioType);
  return std::string(AudioType == AudioPlayer::MUSIC ? "Music " : "SFX ") + (on ? "ON" : "OFF");
}

void AudioToggleButton::Start() {
  // Widgets handed over through SetWidgets before Start win over the search.
  if (!toggle) toggle.Reset(GetComponent<Toggle>());
  if (!status)
    if (Node* n = GetNode().Find(statusPath)) status.Reset(n->GetComponent<Text>());
  Toggle* t = toggle.Get();
  if (!t) return;
  // Set without notifying, because a listener would take the initial state for a change by the
  // player.
  t->SetIsOnWithoutNotify(GameAudio::IsEnabled(AudioType));
  // Its own listener only: whatever was wired before is dropped.
  t->onValueChanged.Clear();
  t->onValueChanged.Subscribe([this](bool on) { Changed(on); });
  Refresh();
}

// The toggle's new value is ignored: the stored switch is flipped, not set to it. Without a
// GameAudio only the label is refreshed.
void AudioToggleButton::Changed(bool) {
  if (GameAudio* audio = GameAudio::Ins()) audio->Toggle(AudioType);
  Refresh();
}

void AudioToggleButton::Refresh() {
  if (Text* s = status.Get()) s->text = Label();
}

}  // namespace ev
