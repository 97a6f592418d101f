/*
 * Start sets the slider's range from the spawner and Update copies the furthest position into it
 * each frame. EndYLevel is read only in Start, so a later change to it does not rescale the bar.
 */
#include "ui/hud/ui_wave_progress.h"

#include "engine/prefab.h"
#include "run/spawn_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(UIWaveProgress, "UIWaveProgress");

void UIWaveProgress::Start() {
  if (!slider) slider.Reset(GetComponent<Slider>());
  Slider* s = slider.Get();
  SpawnManager* spawner = SpawnManager::Ins();
  if (!s || !spawner) return;
  s->minValue = 0;
  s->maxValue = static_cast<float>(spawner->EndYLevel);
}

void UIWaveProgress::Update() {
  Slider* s = slider.Get();
  SpawnManager* spawner = SpawnManager::Ins();
  if (s && spawner) s->SetValueWithoutNotify(spawner->FurthestPos);
}

}  // namespace ev
