// Puts the sound player into the game scene and points the silent device at the content's
// sounds, so headless runs know the same clips (and their lengths) as the window.
#include "engine/app_options.h"
#include "app/headless_hooks.h"
#include "app/scene_assembly.h"
#include "engine/presentation/audio_device.h"
#include "engine/presentation/audio_player.h"
#include "engine/scene.h"

namespace ev {

namespace {
EV_SCENE_STEP(600, "audio player", [](Scene& scene, AssetDatabase&) {
  if (scene.FindObjectOfType<AudioPlayer>(true)) return;
  scene.CreateNode("AudioPlayer")->AddComponent<AudioPlayer>();
});

EV_HEADLESS_HOOKS([] {
  HeadlessHooks::AddSetup([](Scene&, const AppOptions& options) {
    auto* silent = dynamic_cast<SilentAudioDevice*>(&AudioDevice::Current());
    if (!silent) return;
    auto content = ResolveContentDir(options.contentDir.empty() ? std::nullopt
                                                                : std::optional<std::filesystem::path>(options.contentDir));
    silent->SetSoundFolder(content / "sounds");
  });
});
}  // namespace

}  // namespace ev
