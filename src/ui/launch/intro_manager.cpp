/*
 * Runs the title from the first tap to the scene switch. Begin can be reached from Update or from
 * outside, and its started flag lets just one call through; that call begins the terms check and a
 * routine that waits for consent before requesting the next scene.
 */
#include "ui/launch/intro_manager.h"

#include <cmath>

#include "core/save_manager.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/presentation/audio_player.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "ui/launch/scene_loader.h"
#include "ui/launch/ui_terms_of_use.h"

namespace ev {

const char* IntroManager::NextScene() {
  return SaveManager::HasSaveFile("resources") ? Scenes::kMain : Scenes::kIntro;
}

void IntroManager::Start() {
  AudioPlayer* audio = AudioPlayer::Ins();
  // An unset preference reads as 0, so music plays by default.
  if (audio && PreferenceStore::Current().GetInt(AudioPlayer::ChannelName(AudioPlayer::MUSIC), 0) == 0)
    audio->PlayMusic(TitleMusic);
}

void IntroManager::Update() {
  if (!started && Input::pointerDown) Begin();
}

void IntroManager::Begin() {
  if (started) return;
  started = true;
  if (UITermsOfUse* t = Terms.Get()) t->CheckCanGoOn();
  if (Node* prompt = TapPrompt.Get()) prompt->SetActive(false);
  StartRoutine(WaitThenLoad());
}

Routine IntroManager::WaitThenLoad() {
  while (Terms && !Terms->MayGoOn()) co_await NextFrame();
  const char* next = NextScene();
  Log::Info(std::string("Title: going on to ") + next);
  Scenes::RequestSwitch(next);
}

void UIPulse::LateUpdate() {
  auto* g = GetComponent<CanvasGroup>();
  if (!g) g = GetNode().AddComponent<CanvasGroup>();
  const double phase = std::fmod(Time::unscaledTime, period) / period;
  // The cosine starts each cycle at full alpha: with the default 1.6 s period and 0.35 minimum,
  // alpha is 1 at 0 s, 0.675 at 0.4 s and 0.35 at 0.8 s.
  const float wave = 0.5f + 0.5f * static_cast<float>(std::cos(phase * 2 * 3.14159265));
  g->alpha = minAlpha + (1.0f - minAlpha) * wave;
}

}  // namespace ev
