// The fight's big moments as the player feels them: a short shake of the drawn world and a
// flash of the field for a bomb (or any effect that asks through ScreenKick), a boss's
// entrance with a banner, a shake and its own music until the wave ends (then the music it
// replaced comes back), and the ring of a
// critical hit. The shake moves only where the world is drawn (Camera2D::drawOffset); the
// fight's camera, its view and every input keep their place.
//
// Prefab component "FightFeedback", fields: ShakeTime, MaxShake (world units), FlashColor,
// FlashTime, BossTitle, BossFormat ("{0}" = the boss's name), BannerSprite, BannerAnimations
// (AnimationSet with the state "enter"), BossKick, BossMusic, BossMusicIntro, CritSound.
#pragma once
#include <string>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/presentation/animation_clip.h"
#include "engine/singleton.h"

namespace ev {

class Animator;
class Entity;
class EntityGroupData;
class Image;
class Text;
class UIDamageNumber;
class Widget;

class FightFeedback : public Singleton<FightFeedback> {
 public:
  float ShakeTime = 0.35f;
  float MaxShake = 0.5f;
  Color FlashColor{1, 0.93f, 0.75f, 0.45f};
  float FlashTime = 0.18f;
  std::string BossTitle = "Boss";
  std::string BossFormat = "{0}";
  std::string BannerSprite;
  const AnimationSet* BannerAnimations = nullptr;
  float BossKick = 0.6f;
  std::string BossMusic, BossMusicIntro;
  std::string CritSound;

  // strength 0..1 of the largest shake; flash: whether the field lights up too. Stronger
  // kicks take over weaker ones still running.
  void Kick(float strength, bool flash);
  // A boss came onto the field: once per wave.
  void BossEntered(Entity& boss);

  float ShakeLeft() const { return shakeTimer; }
  float FlashAlpha() const;
  bool BannerShown() const;
  const std::string& BannerName() const;
  bool BossMusicPlaying() const { return bossMusicOn; }

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Build();
  void OnGroup(const std::vector<Entity*>& units);
  void OnNumber(const UIDamageNumber& number);
  void EndWave();

  std::vector<Subscription> subscriptions;
  float shakeTimer = 0, shakeStrength = 0, flashTimer = 0, flashStart = 0;
  bool bossThisWave = false, bossMusicOn = false;
  std::string musicBefore;  // what the fight played before the boss's theme
  Ref<Image> flash;
  Ref<Widget> banner;
  Ref<Text> bannerTitle, bannerName;
  Ref<Animator> bannerAnimator;
};

// On an effect template: when the effect is shown it kicks the screen (a bomb's blast).
// Prefab component "ScreenKick": Strength (0..1), Flash (bool).
class ScreenKick : public Component {
 public:
  float Strength = 0.5f;
  bool Flash = false;
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
};

}  // namespace ev
