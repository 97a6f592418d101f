#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/object_pool.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/presentation/audio_player.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/floating_text.h"
#include "engine/presentation/sprite.h"
#include "engine/presentation/timed_effect.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

using test::SceneFixture;

class PresentationTest : public SceneFixture {};

TEST_F(PresentationTest, SpriteReadsPrefabFieldsAndMaterial) {
  AddAssets(R"({"kind": "Prefab", "name": "P_Zombie", "components": [
    {"type": "Sprite", "sprite": "zombie", "color": "#ff000080", "flipX": true, "sortingOrder": 3,
     "size": [1.5, 2], "material": {"FlashColor": "#ffffff", "DissolveFade": 0.5}}]})");
  Node* n = GetScene().Instantiate(*Assets().Get<Prefab>("P_Zombie"));
  auto* s = n->GetComponent<Sprite>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->spriteId, "zombie");
  EXPECT_TRUE(s->flipX);
  EXPECT_FALSE(s->flipY);
  EXPECT_EQ(s->sortingOrder, 3);
  EXPECT_EQ(s->size, (Vec2{1.5f, 2}));
  EXPECT_EQ(s->FlashColor(), (Color{1, 1, 1, 1}));
  // Tint alpha 128/255 times the dissolve 0.5.
  EXPECT_NEAR(s->DrawColor().a, 128.0f / 255.0f * 0.5f, 1e-4f);
  // Sprite keeps a static list of the enabled sprites; deactivating the node takes the sprite out
  // at once, with no step in between.
  EXPECT_NE(std::find(Sprite::Enabled().begin(), Sprite::Enabled().end(), s), Sprite::Enabled().end());
  n->SetActive(false);
  EXPECT_EQ(std::find(Sprite::Enabled().begin(), Sprite::Enabled().end(), s), Sprite::Enabled().end());
}

// The enabled lists stay in enabling order (a kind enabled again goes last) through every way a
// sprite or text goes and comes back, whether the list is read after each change or only now
// and then (gaps left by the ones that went are closed up in between).
TEST_F(PresentationTest, EnabledListsKeepEnablingOrder) {
  std::mt19937 rng(11);
  std::vector<Node*> nodes;
  std::vector<Sprite*> sprites, expectSprites;
  std::vector<FloatingText*> texts, expectTexts;
  for (int i = 0; i < 60; ++i) {
    Node* n = CreateNode("N" + std::to_string(i));
    nodes.push_back(n);
    sprites.push_back(n->AddComponent<Sprite>());
    texts.push_back(n->AddComponent<FloatingText>());
    expectSprites.push_back(sprites.back());
    expectTexts.push_back(texts.back());
  }
  auto drop = [](auto& list, auto* item) { list.erase(std::remove(list.begin(), list.end(), item), list.end()); };
  auto listed = [](const auto& list, auto* item) { return std::find(list.begin(), list.end(), item) != list.end(); };
  auto on = [](const Component* c) { return c->Enabled(); };
  for (int step = 0; step < 3000; ++step) {
    const size_t i = rng() % nodes.size();
    Node* n = nodes[i];
    Sprite* s = sprites[i];
    FloatingText* t = texts[i];
    // One component switched: on an active node it joins the end of its list or leaves it.
    auto toggle = [&](auto* c, auto& expect) {
      c->SetEnabled(!on(c));
      if (!n->ActiveSelf()) return;
      if (on(c)) expect.push_back(c);
      else drop(expect, c);
    };
    switch (rng() % 4) {
      case 0: {  // the node goes off or comes back: both of its components follow
        const bool back = !n->ActiveSelf();
        n->SetActive(back);
        if (!back) {
          drop(expectSprites, s);
          drop(expectTexts, t);
        } else {
          if (on(s)) expectSprites.push_back(s);
          if (on(t)) expectTexts.push_back(t);
        }
        break;
      }
      case 1: toggle(s, expectSprites); break;
      case 2: toggle(t, expectTexts); break;
      default:  // enabled twice over: listed once
        if (n->ActiveSelf() && on(s)) {
          EXPECT_TRUE(listed(expectSprites, s));
          s->OnEnable();
        }
        break;
    }
    if (rng() % 7 == 0) {
      ASSERT_EQ(Sprite::Enabled(), expectSprites) << "step " << step;
      ASSERT_EQ(FloatingText::Enabled(), expectTexts) << "step " << step;
    }
  }
  // Destroyed ones leave at the end of the frame.
  for (size_t i = 0; i < nodes.size(); i += 3) {
    GetScene().Destroy(nodes[i]);
    drop(expectSprites, sprites[i]);
    drop(expectTexts, texts[i]);
  }
  Step(1);
  EXPECT_EQ(Sprite::Enabled(), expectSprites);
  EXPECT_EQ(FloatingText::Enabled(), expectTexts);
}

TEST_F(PresentationTest, MaterialValuesKeepTheirTypeAndDefaults) {
  auto* s = CreateNode("S")->AddComponent<Sprite>();
  EXPECT_EQ(s->FlashColor(), (Color{0, 0, 0, 1}));  // no flash
  EXPECT_FLOAT_EQ(s->DissolveFade(), 1.0f);         // whole
  s->SetMaterialFloat("DissolveFade", 0.0f);
  EXPECT_FALSE(s->IsDrawn());
  // Storing a colour under the name replaces the float, and the getter does not convert: it
  // returns the caller's fallback. 0.25 differs from both the stored 0 and the default 1, so it
  // shows where the value came from.
  s->SetMaterialColor("DissolveFade", Color::White());  // a colour under a float's name
  EXPECT_FLOAT_EQ(s->GetMaterialFloat("DissolveFade", 0.25f), 0.25f);
  EXPECT_EQ(s->GetMaterialColor("Missing", Color{0.1f, 0.2f, 0.3f, 1}), (Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(PresentationTest, FloatingTextMovesFadesAndHides) {
  Node* n = CreateNode("Number");
  auto* t = n->AddComponent<FloatingText>();
  t->velocity = {0, 2};
  t->gravity = 4;
  t->fadeStartAt = 0.5f;
  int finished = 0;
  t->OnFinished.Subscribe([&] { ++finished; });
  t->Show("-12", Color::White(), 1.0f);
  Step(30, 1.0 / 60);  // half a second: y = 2*0.5 - 0.5*4*0.25 (in frame steps, about 0.5)
  EXPECT_NEAR(n->LocalPosition().y, 0.5f, 0.05f);
  EXPECT_NEAR(t->alpha, 1.0f, 0.05f);
  Step(15, 1.0 / 60);  // 0.75: half-way through the fade
  EXPECT_NEAR(t->alpha, 0.5f, 0.05f);
  EXPECT_TRUE(t->Running());
  Step(16, 1.0 / 60);
  EXPECT_FALSE(t->Running());
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(n->ActiveSelf());
}

TEST_F(PresentationTest, TimedEffectReturnsToThePoolAndRestartsWhenReused) {
  AddAssets(R"([{"kind": "Prefab", "name": "P_Spark", "components": [
     {"type": "Sprite", "sprite": "spark"}, {"type": "TimedEffect", "lifetime": 0.5, "fadeOutSeconds": 0.25}]},
     {"kind": "Prefab", "name": "P_Pool", "components": [{"type": "ObjectPool"}]}])");
  Node* poolNode = CreateNode("Pool");
  auto* pool = poolNode->AddComponent<ObjectPool>();
  const Prefab* spark = Assets().Get<Prefab>("P_Spark");
  Node* a = pool->GetObject(spark);
  ASSERT_NE(a, nullptr);
  auto* fx = a->GetComponent<TimedEffect>();
  auto* sprite = a->GetComponent<Sprite>();
  EXPECT_FALSE(fx->IsAvailable());
  Step(21, 1.0 / 60);  // 0.35 s: fading (0.15 s left of 0.25)
  EXPECT_NEAR(sprite->color.a, 0.6f, 0.05f);
  Step(10, 1.0 / 60);  // past 0.5 s
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_TRUE(fx->IsAvailable());
  // Nothing is stepped between taking the copy and the checks, so the reset happens when the pool
  // hands it out; fx and sprite still point to its components.
  Node* b = pool->GetObject(spark);
  EXPECT_EQ(a, b);  // the same copy again, life and alpha restored
  EXPECT_TRUE(b->ActiveSelf());
  EXPECT_FLOAT_EQ(fx->Elapsed(), 0.0f);
  EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
}

// The effect fades the first sprite at or below its node, whichever that is by now: a sprite
// on the node that goes hands the fade to the next one (on the node, then below it).
TEST_F(PresentationTest, TimedEffectFadesWhicheverSpriteComesFirstNow) {
  Node* n = CreateNode("Fx");
  Node* child = CreateNode("Glow", n);
  auto* inChild = child->AddComponent<Sprite>();
  auto* first = n->AddComponent<Sprite>();
  auto* second = n->AddComponent<Sprite>();
  auto* fx = n->AddComponent<TimedEffect>();
  fx->lifetime = 1.0f;
  fx->fadeOutSeconds = 1.0f;
  fx->Restart();
  Step(15);  // a quarter gone
  EXPECT_NEAR(first->color.a, 0.75f, 0.02f);
  EXPECT_FLOAT_EQ(second->color.a, 1.0f);
  GetScene().Destroy(first);  // from now on the second one is first
  Step(15);
  EXPECT_NEAR(second->color.a, 0.5f, 0.02f);
  GetScene().Destroy(second);
  Step(2);  // none left on the node: the child's
  EXPECT_NEAR(inChild->color.a, 1.0f - 32.0f / 60, 0.02f);
  Node* front = CreateNode("Front", n);
  front->SetSiblingIndex(0);
  auto* inFront = front->AddComponent<Sprite>();  // a child before the other one: its sprite comes first
  Step(13);
  EXPECT_NEAR(inFront->color.a, 0.25f, 0.02f);
  EXPECT_NEAR(inChild->color.a, 1.0f - 32.0f / 60, 0.02f) << "no longer faded";
  n->AddComponent<Sprite>();  // one on the node comes before any child's
  Step(3);
  EXPECT_NEAR(n->GetComponent<Sprite>()->color.a, 0.2f, 0.02f);
  EXPECT_NEAR(inFront->color.a, 0.25f, 0.02f);
}

// Takes the place of the sound output: it keeps each effect with its volume and pitch, and the
// current track with its volume. One id, missing_clip, is reported as absent so that the missing
// path can be tested. A musicVolume of -1 means that no volume has been set yet.
class RecordingAudioDevice : public AudioDevice {
 public:
  struct Played {
    std::string id;
    float volume, pitch;
  };
  std::vector<Played> effects;
  std::string music;
  float musicVolume = -1;
  bool HasClip(const std::string& id) const override { return id != "missing_clip"; }
  float ClipLength(const std::string&) const override { return 2.0f; }
  void PlayEffect(const std::string& id, float v, float p) override { effects.push_back({id, v, p}); }
  void PlayMusic(const std::string& id, bool, float v) override {
    music = id;
    musicVolume = v;
  }
  void StopMusic() override { music.clear(); }
  void SetMusicVolume(float v) override { musicVolume = v; }
  const std::string& CurrentMusic() const override { return music; }
};

class AudioPlayerTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // The device is made current before the player is created, and TearDown takes the scene down
    // before clearing it, so the player has a current device for its whole life.
    AudioDevice::SetCurrent(&device);
    player = CreateNode("AudioPlayer")->AddComponent<AudioPlayer>();
  }
  void TearDown() override {
    SceneFixture::TearDown();
    AudioDevice::SetCurrent(nullptr);
  }
  RecordingAudioDevice device;
  AudioPlayer* player = nullptr;
};

TEST_F(AudioPlayerTest, ChannelsMuteAndScaleIndependently) {
  EXPECT_EQ(AudioPlayer::Ins(), player);
  player->SetVolume(AudioPlayer::SFX, 0.5f);
  EXPECT_TRUE(player->PlayEffect("sfx_hit", 2.0f, 1.1f));
  ASSERT_EQ(device.effects.size(), 1u);
  // The channel volume multiplies the one asked for: 0.5 * 2.0 = 1.0.
  EXPECT_FLOAT_EQ(device.effects[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(device.effects[0].pitch, 1.1f);

  player->SetMuted(AudioPlayer::SFX, true);
  EXPECT_FALSE(player->PlayEffect("sfx_hit"));
  EXPECT_EQ(device.effects.size(), 1u);

  // Music keeps its own switch; muting it keeps the track at volume 0.
  EXPECT_TRUE(player->PlayMusic("music_fight"));
  // SFX is still muted here, so the track reaching the device shows that the channels do not share
  // a switch.
  EXPECT_EQ(device.music, "music_fight");
  EXPECT_FLOAT_EQ(device.musicVolume, 1.0f);
  player->SetMuted(AudioPlayer::MUSIC, true);
  EXPECT_FLOAT_EQ(device.musicVolume, 0.0f);
  EXPECT_EQ(player->CurrentMusic(), "music_fight");
  player->SetMuted(AudioPlayer::MUSIC, false);
  EXPECT_FLOAT_EQ(device.musicVolume, 1.0f);
}

TEST_F(AudioPlayerTest, MissingClipIsSilentWithOneWarning) {
  LogCapture log;
  EXPECT_FALSE(player->PlayEffect("missing_clip"));
  EXPECT_FALSE(player->PlayEffect("missing_clip"));
  EXPECT_FALSE(player->PlayMusic("missing_clip"));
  EXPECT_EQ(log.Count("Sound missing_clip is missing"), 1);
  EXPECT_TRUE(device.effects.empty());
}

TEST(SoundFolderIndexTest, KnowsTheShippedClipsAndTheirLengths) {
  const char* env = std::getenv("EMBERVAULT_DATA_DIR");
  // An empty variable counts as unset, and then the path built into the program is used.
  std::filesystem::path data = env && *env ? env : EMBERVAULT_SOURCE_DATA_DIR;
  SoundFolderIndex index;
  index.Scan(data / "sounds");
  ASSERT_TRUE(index.Has("sfx_button"));
  EXPECT_GT(index.Length("sfx_button"), 0.0f);
  EXPECT_LT(index.Length("sfx_button"), 5.0f);
  EXPECT_FALSE(index.Has("no_such_sound"));
}

TEST(SoundFolderIndexTest, NonWaveFileHasNoLength) {
  auto file = std::filesystem::temp_directory_path() / "ev_not_a_wave.wav";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before WavLength reads it.
  std::ofstream(file) << "RIFF but not really";
  EXPECT_FLOAT_EQ(SoundFolderIndex::WavLength(file), 0.0f);
  std::filesystem::remove(file);
}

TEST_F(PresentationTest, CameraMapsWorldAndScreenBothWaysAtTwoWindowSizes) {
  Node* camNode = CreateNode("Camera");
  camNode->SetLocalPosition({2, 10, 0});
  auto* cam = camNode->AddComponent<Camera2D>();
  cam->orthographicSize = 8;
  EXPECT_EQ(Camera2D::Main(), cam);
  struct Case {
    int w, h;
  };
  for (Case c : {Case{540, 960}, Case{1000, 960}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The camera centre is the centre of the window.
    Vec2 centre = cam->WorldToScreen({2, 10}, c.w, c.h);
    EXPECT_NEAR(centre.x, c.w / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.y, c.h / 2.0f, 1e-3f);
    // The top edge of the view is the top of the (letterboxed) frame: 960 px tall in both.
    Vec2 top = cam->WorldToScreen({2, 18}, c.w, c.h);
    EXPECT_NEAR(top.y, 0.0f, 1e-3f);
    Vec2 back = cam->ScreenToWorld({100, 700}, c.w, c.h);
    Vec2 again = cam->WorldToScreen(back, c.w, c.h);
    EXPECT_NEAR(again.x, 100, 1e-2f);
    EXPECT_NEAR(again.y, 700, 1e-2f);
    EXPECT_NEAR(cam->PixelsPerUnit(c.w, c.h), 960.0f / 16.0f, 1e-3f);
  }
  // The view keeps the portrait aspect: half width = 8 * 9/16.
  EXPECT_NEAR(cam->HalfExtents().x, 4.5f, 1e-4f);
  Input::screenWidth = 540;
  Input::screenHeight = 960;
  Vec2 w = Input::ScreenToWorld({270, 480});
  EXPECT_NEAR(w.x, 2.0f, 1e-3f);
  EXPECT_NEAR(w.y, 10.0f, 1e-3f);
}

}  // namespace
}  // namespace ev
