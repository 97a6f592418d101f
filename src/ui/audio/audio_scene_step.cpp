// Adds the game's sound rules to the scene's sound player, so the stored switches apply
// from the first frame.
#include "app/scene_assembly.h"
#include "engine/prefab.h"
#include "engine/presentation/audio_player.h"
#include "engine/scene.h"
#include "ui/audio/game_audio.h"

namespace ev {

namespace {
EV_SCENE_STEP(601, "game audio", [](Scene& scene, AssetDatabase& db) {
  if (scene.FindObjectOfType<GameAudio>(true)) return;
  AudioPlayer* player = scene.FindObjectOfType<AudioPlayer>(true);
  Node* node = player ? &player->GetNode() : scene.CreateNode("AudioPlayer");
  if (!player) node->AddComponent<AudioPlayer>();
  auto* audio = node->AddComponent<GameAudio>();
  if (auto* settings = db.Get<Prefab>("P_GameAudio"))
    if (const json* fields = settings->FindComponent("GameAudio")) audio->Deserialize(*fields, db);
  audio->LoadVolumeSettings();
});
}  // namespace

}  // namespace ev
