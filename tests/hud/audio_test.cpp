/*
 * Runs the game's sound code against a fake audio device that records each request, so a test can
 * check which clip was asked for, how loud, at what pitch and in what order. Calls enter through
 * GameAudio, AudioPlayer, a combat action, SoundRules or a widget, and their effect is read back
 * from the device's lists. The on/off switches live in the preferences under "SFX" and "MUSIC",
 * where 0 or a missing key means on. Delays and intros pass only as a test steps the scene, so the
 * step counts decide what has happened by each check.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "combat/action.h"
#include "combat/entity.h"
#include "combat/sound_rules.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/presentation/audio_device.h"
#include "engine/presentation/audio_player.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget_press.h"
#include "support/scene_fixture.h"
#include "ui/audio/audio_toggle_button.h"
#include "ui/audio/button_audio.h"
#include "ui/audio/game_audio.h"

namespace ev {
namespace {

// Remembers what was played; knows a fixed set of clips and their lengths.
class RecordingDevice : public AudioDevice {
 public:
  struct Effect {
    std::string clip;
    float volume, pitch;
  };
  struct Music {
    std::string clip;
    bool loop;
    float volume;
  };
  // The keys decide which clips exist, so an id left out here, such as sfx_nothing, counts as
  // missing. The values are lengths in seconds; the intro tests count their frames against the 3.0
  // of "intro".
  std::map<std::string, float> clips{{"sfx_hit", 0.2f}, {"sfx_button", 0.1f}, {"sfx_fail", 0.1f},
                                     {"sfx_custom", 0.1f}, {"intro", 3.0f}, {"loop_a", 20.0f}, {"loop_b", 20.0f}};
  std::vector<Effect> effects;
  std::vector<Music> music;
  // Id of the music started last, empty after StopMusic. The fake never ends a clip by itself, so
  // a finished intro stays current until the code under test starts something else.
  std::string current;
  float musicVolume = 1;

  bool HasClip(const std::string& id) const override { return clips.count(id) > 0; }
  float ClipLength(const std::string& id) const override {
    auto it = clips.find(id);
    return it == clips.end() ? 0 : it->second;
  }
  void PlayEffect(const std::string& id, float volume, float pitch) override { effects.push_back({id, volume, pitch}); }
  // The list keeps the volume each piece started with; later SetMusicVolume calls change only
  // musicVolume.
  void PlayMusic(const std::string& id, bool loop, float volume) override {
    music.push_back({id, loop, volume});
    current = id;
    musicVolume = volume;
  }
  void StopMusic() override { current.clear(); }
  void SetMusicVolume(float v) override { musicVolume = v; }
  const std::string& CurrentMusic() const override { return current; }
};

class AudioTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    AudioDevice::SetCurrent(&device);
  }
  // The scene is torn down while the device is still registered. The pointer is cleared afterwards
  // because the device is a member of this fixture and dies with it.
  void TearDown() override {
    SceneFixture::TearDown();
    AudioDevice::SetCurrent(nullptr);
  }
  // The two default volumes differ so that a check can tell the channels apart. A test that needs
  // a switch already stored at startup must write it before calling this.
  GameAudio* MakeAudio() {
    Node* n = CreateNode("AudioPlayer");
    player = n->AddComponent<AudioPlayer>();
    player->defaultSFXVolume = 0.8f;
    player->defaultMusicVolume = 0.6f;
    return n->AddComponent<GameAudio>();
  }
  RecordingDevice device;
  AudioPlayer* player = nullptr;
};

TEST_F(AudioTest, SwitchedOffEffectsStaySilentEvenDelayedOnesAndMusicKeepsItsSwitch) {
  Prefs().SetInt("SFX", 1);
  auto* audio = MakeAudio();
  audio->SetMusic("loop_a");
  audio->PlaySFX("sfx_hit", 0.1f);
  audio->PlaySFXDelayed("sfx_hit", 0.5f, 0);
  player->PlayEffect("sfx_hit");  // what combat actions call directly
  // One second outlasts the 0.5 s delay, so the delayed effect has come due and silence here means
  // it was suppressed, not still waiting.
  StepSeconds(1.0);
  EXPECT_TRUE(device.effects.empty());
  EXPECT_FALSE(GameAudio::IsSFXEnabled());
  EXPECT_TRUE(GameAudio::IsMusicEnabled());
  ASSERT_EQ(device.music.size(), 1u);
  EXPECT_FLOAT_EQ(device.music[0].volume, 0.6f);
}

TEST_F(AudioTest, AnyNonZeroSwitchValueMeansOff) {
  // The -1 catches a check for values above zero, the 2 a check for exactly 1.
  for (int stored : {1, 2, -1}) {
    Prefs().SetInt("MUSIC", stored);
    EXPECT_FALSE(GameAudio::IsMusicEnabled()) << stored;
  }
  Prefs().SetInt("MUSIC", 0);
  EXPECT_TRUE(GameAudio::IsMusicEnabled());
  Prefs().DeleteKey("MUSIC");
  EXPECT_TRUE(GameAudio::IsMusicEnabled());  // default on
}

TEST_F(AudioTest, EffectsPlayAtDoubleVolumeWithPitchInsideTheRandomness) {
  auto* audio = MakeAudio();
  for (int i = 0; i < 200; ++i) audio->PlaySFX("sfx_hit", 0.2f);
  ASSERT_EQ(device.effects.size(), 200u);
  // Both start outside the possible pitches, so the first effect replaces them.
  float lo = 10, hi = 0;
  for (auto& e : device.effects) {
    EXPECT_FLOAT_EQ(e.volume, 2 * 0.8f);
    lo = std::min(lo, e.pitch);
    hi = std::max(hi, e.pitch);
  }
  // A randomness of 0.2 allows pitches from 1 - 0.2 = 0.8 to 1 + 0.2 = 1.2.
  EXPECT_GE(lo, 0.8f);
  EXPECT_LE(hi, 1.2f);
  EXPECT_LT(lo, 0.9f);  // the spread is used, not a constant
  EXPECT_GT(hi, 1.1f);
  device.effects.clear();
  audio->PlaySFX("sfx_hit", 0);
  EXPECT_FLOAT_EQ(device.effects.at(0).pitch, 1.0f);
}

TEST_F(AudioTest, SkillSoundsAndTheFightMusicFollowTheGameRules) {
  auto* audio = MakeAudio();
  AddAssets(R"([{"kind": "A_SFX", "name": "A_TestHit", "SFXClip": "sfx_hit"}])");
  auto* sfx = Assets().Get<EntityActions::Action>("A_TestHit");
  ASSERT_NE(sfx, nullptr);
  Node* n = CreateNode("Runner");
  auto* e = n->AddComponent<Entity>();
  // No step follows, so the action has to play its sound in the part of the routine that runs at
  // once inside StartRoutine.
  e->StartRoutine(sfx->Execute(e, nullptr));
  ASSERT_EQ(device.effects.size(), 1u);
  EXPECT_FLOAT_EQ(device.effects[0].volume, 2 * 0.8f) << "as loud as every other effect";
  SoundRules::SetMusic("loop_a");
  EXPECT_EQ(audio->CurrentGroup().LoopingClip, "loop_a");
  EXPECT_EQ(device.current, "loop_a");
  // Switched off, a skill sound stays silent.
  audio->ToggleSFX();
  e->StartRoutine(sfx->Execute(e, nullptr));
  EXPECT_EQ(device.effects.size(), 1u);
}

TEST_F(AudioTest, DelayedEffectWaitsGameTime) {
  auto* audio = MakeAudio();
  Time::timeScale = 0.5f;
  audio->PlaySFXDelayed("sfx_hit", 1.0f);
  Step(90);  // 1.5 real seconds = 0.75 game seconds
  EXPECT_TRUE(device.effects.empty());
  // 130 frames in all are about 2.17 real seconds, or 1.08 game seconds at half speed, just past
  // the 1.0 delay.
  Step(40);
  ASSERT_EQ(device.effects.size(), 1u);
  EXPECT_EQ(device.effects[0].clip, "sfx_hit");
}

TEST_F(AudioTest, MissingClipStaysSilentWithOneWarning) {
  auto* audio = MakeAudio();
  LogCapture log;
  audio->PlaySFX("sfx_nothing", 0.1f);
  audio->PlaySFX("sfx_nothing", 0.1f);
  audio->PlaySFXDelayed("sfx_nothing", 0.1f);
  // Lets the 0.1 s delay run out, so the third request also meets the missing clip and must share
  // the single warning.
  StepSeconds(0.5);
  EXPECT_TRUE(device.effects.empty());
  EXPECT_EQ(log.Count("sfx_nothing"), 1);
}

TEST_F(AudioTest, SettingTheSameLoopAgainKeepsTheMusicPlaying) {
  auto* audio = MakeAudio();
  audio->SetMusic("loop_a");
  audio->SetMusic("loop_a");
  // The intro is ignored because its loop is already playing; otherwise a second entry would
  // appear in the music list.
  audio->SetMusic("loop_a", "intro");
  ASSERT_EQ(device.music.size(), 1u);
  EXPECT_TRUE(device.music[0].loop);
  audio->SetMusic("loop_b");
  ASSERT_EQ(device.music.size(), 2u);
  EXPECT_EQ(device.current, "loop_b");
}

TEST_F(AudioTest, IntroPlaysOnceThenTheLoopEvenWhilePaused) {
  auto* audio = MakeAudio();
  Time::timeScale = 0;  // paused: the intro is timed in real seconds
  audio->SetMusic("loop_a", "intro");
  ASSERT_EQ(device.music.size(), 1u);
  EXPECT_EQ(device.music[0].clip, "intro");
  EXPECT_FALSE(device.music[0].loop);
  Step(60 * 2);
  EXPECT_EQ(device.current, "intro");
  // 120 + 61 = 181 frames are just over the intro's 3 seconds; the extra frame avoids a check
  // exactly on the boundary.
  Step(61);
  ASSERT_EQ(device.music.size(), 2u);
  EXPECT_EQ(device.music[1].clip, "loop_a");
  EXPECT_TRUE(device.music[1].loop);
}

TEST_F(AudioTest, ANewMusicDuringAnIntroCancelsTheOldSwitchToItsLoop) {
  auto* audio = MakeAudio();
  audio->SetMusic("loop_a", "intro");
  Step(60);
  audio->SetMusic("loop_b");
  // The new music came 1 s into the intro, and these 4 s run well past its 3 s end. A switch still
  // pending would add loop_a as a third entry.
  Step(60 * 4);
  EXPECT_EQ(device.current, "loop_b");
  EXPECT_EQ(device.music.size(), 2u);
}

TEST_F(AudioTest, TogglesFlipTheStoredSwitchAndTheChannelVolume) {
  auto* audio = MakeAudio();
  audio->ToggleSFX();
  // The fallback of -1 tells a key that was never written from a stored 0 or 1.
  EXPECT_EQ(Prefs().GetInt("SFX", -1), 1);
  EXPECT_FLOAT_EQ(player->Volume(AudioPlayer::SFX), 0.0f);
  audio->PlaySFX("sfx_hit");
  EXPECT_TRUE(device.effects.empty());
  audio->ToggleSFX();
  EXPECT_EQ(Prefs().GetInt("SFX", -1), 0);
  EXPECT_FLOAT_EQ(player->Volume(AudioPlayer::SFX), 0.8f);
  audio->ToggleMusic();
  EXPECT_EQ(Prefs().GetInt("MUSIC", -1), 1);
  EXPECT_FLOAT_EQ(player->Volume(AudioPlayer::MUSIC), 0.0f);
  EXPECT_FLOAT_EQ(player->Volume(AudioPlayer::SFX), 0.8f);
  // A muted spell and back: only the channels that are on come back.
  audio->TemporaryMute();
  EXPECT_FLOAT_EQ(player->Volume(AudioPlayer::SFX), 0.0f);
  // Volumes are rebuilt from the stored switches: SFX is 0 and returns to 0.8, MUSIC is 1 and
  // stays at zero.
  audio->LoadVolumeSettings();
  EXPECT_FLOAT_EQ(player->Volume(AudioPlayer::SFX), 0.8f);
  EXPECT_FLOAT_EQ(player->Volume(AudioPlayer::MUSIC), 0.0f);
}

TEST_F(AudioTest, StoredSwitchesApplyWhenThePlayerStarts) {
  Prefs().SetInt("MUSIC", 1);
  MakeAudio();
  // Checked without a step in between, so the stored switch must take effect while the components
  // are being added.
  EXPECT_FLOAT_EQ(player->Volume(AudioPlayer::MUSIC), 0.0f);
  EXPECT_FLOAT_EQ(player->Volume(AudioPlayer::SFX), 0.8f);
}

TEST_F(AudioTest, ButtonsPlayPressOrFailSoundsAndCustomClipsWin) {
  MakeAudio();
  Node* n = CreateNode("Button");
  auto* button = n->AddComponent<Button>();
  auto* sound = n->AddComponent<ButtonAudio>();
  button->onPointerDown.Raise();
  // From here a press counts as failed: first the default fail clip sounds, then the custom one
  // once it is set.
  button->interactable = false;
  button->onPointerDown.Raise();
  sound->CustomSFX_Failed = "sfx_custom";
  button->onPointerDown.Raise();
  ASSERT_EQ(device.effects.size(), 3u);
  EXPECT_EQ(device.effects[0].clip, "sfx_button");
  EXPECT_EQ(device.effects[1].clip, "sfx_fail");
  EXPECT_EQ(device.effects[2].clip, "sfx_custom");
  for (auto& e : device.effects) EXPECT_FLOAT_EQ(e.pitch, 1.0f);
  // A toggle works the same way.
  Node* t = CreateNode("Toggle");
  t->AddComponent<Toggle>();
  t->AddComponent<ButtonAudio>();
  WidgetPress::Press(GetScene(), "Toggle");
  EXPECT_EQ(device.effects.back().clip, "sfx_button");
}

TEST_F(AudioTest, SettingsToggleShowsTheSwitchAndFlipsIt) {
  MakeAudio();
  Prefs().SetInt("SFX", 1);
  Node* n = CreateNode("SfxToggle");
  auto* toggle = n->AddComponent<Toggle>();
  int oldListenerCalls = 0;
  // Subscribed before the audio toggle takes over. The count must stay 0 through the clicks, so
  // the takeover has to drop listeners that were there earlier.
  toggle->onValueChanged.Subscribe([&](bool) { ++oldListenerCalls; });
  auto* label = CreateNode("Label", n)->AddComponent<Text>();
  auto* atb = n->AddComponent<AudioToggleButton>();
  atb->AudioType = AudioPlayer::SFX;
  // The channel is chosen before this first step, after which the toggle and its label must show
  // the stored switch.
  Step();
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(label->text, "SFX OFF");
  // The stored value is the reverse of what the toggle shows: turning it on writes 0, turning it
  // off writes 1.
  toggle->Click();
  EXPECT_EQ(Prefs().GetInt("SFX", -1), 0);
  EXPECT_EQ(label->text, "SFX ON");
  EXPECT_EQ(oldListenerCalls, 0);
  toggle->Click();
  EXPECT_EQ(label->text, "SFX OFF");
  EXPECT_EQ(Prefs().GetInt("SFX", -1), 1);
}

}  // namespace
}  // namespace ev
