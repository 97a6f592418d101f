/*
 * Keeps a text in step with WaveManager. OnEnable subscribes to the wave and round events and to
 * the two counters' resources, and each of them leads to Refresh, which rebuilds the whole label
 * through Compose.
 */
#include "ui/hud/ui_wave_display.h"

#include "economy/resource_type.h"
#include "engine/prefab.h"
#include "run/run_text.h"
#include "run/wave_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(UIWaveDisplay, "UIWaveDisplay");

std::string UIWaveDisplay::Compose(const std::string& format, int wave, int round, int roundsPerWave) {
  const int per = roundsPerWave > 0 ? roundsPerWave : 1;
  // The double modulo keeps negative rounds in range. With 10 rounds per wave, round 3 leaves 7,
  // round 10 leaves 10 and round -1 leaves 1, so the result runs from 1 to per.
  const int left = per - (((round % per) + per) % per);
  return RunText::Format(format, {std::to_string(wave), std::to_string(left)});
}

void UIWaveDisplay::OnEnable() {
  if (!text) text.Reset(GetComponent<Text>());
  // Old subscriptions go first, so enabling again cannot refresh twice per event.
  subscriptions.clear();
  subscriptions.emplace_back(WaveManager::OnWaveChanged(), [this] { Refresh(); });
  subscriptions.emplace_back(WaveManager::OnRoundChanged(), [this] { Refresh(); });
  if (WaveManager* w = WaveManager::Ins()) {
    for (ResourceType* r : {w->RT_WaveCurrent, w->RT_WaveRound})
      if (r) subscriptions.emplace_back(r->OnResourceUpdated, [this](ResourceType*) { Refresh(); });
  }
  Refresh();
}

void UIWaveDisplay::OnDisable() { subscriptions.clear(); }

void UIWaveDisplay::Refresh() {
  Text* t = text.Get();
  WaveManager* w = WaveManager::Ins();
  if (!t || !w) return;
  t->text = Compose(Format, w->GetWaveCurrent(), w->GetWaveRound(), w->RoundsPerWave);
}

}  // namespace ev
