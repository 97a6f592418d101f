/*
 * Turns fight events into brief screen effects and a change of music. Kick starts the shake and
 * flash timers, and LateUpdate runs them down, writes the camera's draw offset and the veil's
 * colour, and puts the banner away. Spawned groups, shown damage numbers and wave transitions
 * arrive through subscriptions held from OnEnable to OnDisable, while ScreenKick reaches Kick
 * through the singleton. A boss's entrance remembers the current music, and the next wave
 * transition restores it. Timers and banner use unscaled time, so slowed or paused game time does
 * not stretch them.
 */
#include "ui/hud/fight_feedback.h"

#include <algorithm>
#include <cmath>

#include "combat/entity.h"
#include "combat/popoff_text_manager.h"
#include "combat/ui_damage_number.h"
#include "engine/prefab.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/presentation_random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "run/game_manager.h"
#include "run/spawn_manager.h"
#include "ui/audio/game_audio.h"
#include "ui/common/ui_build.h"
#include "ui/overlays/fighter_look.h"
#include "ui/overlays/fighter_look_binder.h"

namespace ev {

EV_REGISTER_COMPONENT(FightFeedback, "FightFeedback");
EV_REGISTER_COMPONENT(ScreenKick, "ScreenKick");

void FightFeedback::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  // ShakeTime and FlashTime are divisors in Kick, LateUpdate and FlashAlpha, so values read from
  // the settings are held at 0.01 s or more.
  ShakeTime = std::max(0.01f, JsonGet<float>(f, "ShakeTime", ShakeTime));
  MaxShake = JsonGet<float>(f, "MaxShake", MaxShake);
  FlashColor = ColorFromJson(f, "FlashColor", FlashColor);
  FlashTime = std::max(0.01f, JsonGet<float>(f, "FlashTime", FlashTime));
  BossTitle = JsonGet<std::string>(f, "BossTitle", BossTitle);
  BossFormat = JsonGet<std::string>(f, "BossFormat", BossFormat);
  BannerSprite = JsonGet<std::string>(f, "BannerSprite", BannerSprite);
  BannerAnimations = db.Ref<AnimationSet>(f, "BannerAnimations", "FightFeedback");
  BossKick = JsonGet<float>(f, "BossKick", BossKick);
  BossMusic = JsonGet<std::string>(f, "BossMusic", BossMusic);
  BossMusicIntro = JsonGet<std::string>(f, "BossMusicIntro", BossMusicIntro);
  CritSound = JsonGet<std::string>(f, "CritSound", CritSound);
}

void FightFeedback::Awake() { SetIns(this); }

// The draw offset is cleared here because no later LateUpdate of this component would do it, and a
// shake cut short would leave the world drawn off its place.
void FightFeedback::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
  if (Camera2D* cam = Camera2D::Main()) cam->drawOffset = {};
}

void FightFeedback::Start() { Build(); }

// The flash and the banner sit over the game screen's panels (under the result screen), so a
// boss's name is never hidden behind them; neither takes a touch.
void FightFeedback::Build() {
  // The flash reference doubles as the "already built" mark. Build is called from Start and again
  // from BossEntered, since a boss may come before Start has run.
  if (flash) return;
  Canvas* canvas = Canvas::Create(GetScene(), "FightFeedbackCanvas", 44);
  auto* group = canvas->GetNode().AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  group->interactable = false;
  Widget* veil = Widget::Create(GetScene(), &canvas->GetNode(), "Flash");
  veil->Stretch();
  auto* img = veil->GetNode().AddComponent<Image>();
  img->color = Color::Clear();
  img->raycastTarget = false;
  flash.Reset(img);

  Widget* b = ui::Box(&canvas->GetNode(), "BossBanner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 140}, {860, 230});
  banner.Reset(b);
  if (!BannerSprite.empty()) {
    auto* back = b->GetNode().AddComponent<Image>();
    back->spriteId = BannerSprite;
    back->raycastTarget = false;
  }
  Text* title = ui::Label(&b->GetNode(), "Title", BossTitle, 50, {0.5f, 0.5f}, {0, 46}, {760, 70});
  title->color = ui::Palette::Gold;
  bannerTitle.Reset(title);
  bannerName.Reset(ui::Label(&b->GetNode(), "Name", "", 76, {0.5f, 0.5f}, {0, -26}, {800, 100}));
  auto* a = b->GetNode().AddComponent<Animator>();
  a->animationSet = BannerAnimations;
  a->useUnscaledTime = true;
  bannerAnimator.Reset(a);
  b->GetNode().SetActive(false);
}

void FightFeedback::OnEnable() {
  // Clearing first keeps a repeated enable from handling each event twice.
  subscriptions.clear();
  subscriptions.emplace_back(SpawnManager::OnGroupSpawned(),
                             [this](EntityGroupData*, const std::vector<Entity*>& units) { OnGroup(units); });
  subscriptions.emplace_back(PopoffTextManager::OnNumberShown(), [this](const UIDamageNumber& n) { OnNumber(n); });
  subscriptions.emplace_back(GameManager::OnWaveTransition(), [this] { EndWave(); });
}

// Dropping the Subscription objects is what ends the listening.
void FightFeedback::OnDisable() { subscriptions.clear(); }

// A new shake replaces the running one only if it is at least as strong as what is left of it,
// measured linearly. Halfway through a 0.6 kick 0.3 is left, so a 0.4 kick takes over with the
// full ShakeTime, while a 0.2 kick leaves the shake alone.
void FightFeedback::Kick(float strength, bool withFlash) {
  strength = std::clamp(strength, 0.0f, 1.0f);
  if (strength >= shakeStrength * (shakeTimer / ShakeTime)) {
    shakeStrength = strength;
    shakeTimer = ShakeTime;
  }
  if (withFlash) {
    // A flash restarts its time on each request but never drops below the starting strength of one
    // still running. Once the timer has ended, the old strength no longer counts.
    flashStart = std::max(flashTimer > 0 ? flashStart : 0.0f, strength);
    flashTimer = FlashTime;
  }
}

// The alpha fades linearly to 0. With the default colour alpha 0.45, a strength of 0.5 and half
// the time left it is 0.45 * 0.5 * 0.5 = 0.1125.
float FightFeedback::FlashAlpha() const {
  return flashTimer > 0 ? FlashColor.a * flashStart * (flashTimer / FlashTime) : 0.0f;
}

bool FightFeedback::BannerShown() const {
  Widget* b = banner.Get();
  return b && b->GetNode().ActiveSelf();
}

const std::string& FightFeedback::BannerName() const {
  // The result is a reference, so the case without a label needs a string that outlives the call.
  static const std::string none;
  Text* t = bannerName.Get();
  return t ? t->text : none;
}

// The first boss in the group gets the entrance; the search stops there.
void FightFeedback::OnGroup(const std::vector<Entity*>& units) {
  for (Entity* e : units)
    if (e && e->IsBoss()) return BossEntered(*e);
}

void FightFeedback::BossEntered(Entity& boss) {
  // Besides limiting the entrance to one per wave, this keeps a second boss from storing the
  // boss's theme as the music to return to.
  if (bossThisWave) return;
  bossThisWave = true;
  Kick(BossKick, false);
  Build();
  if (Text* t = bannerName.Get()) t->text = FighterLookSettings::FormatPlate(BossFormat, boss.Name);
  if (Widget* b = banner.Get()) {
    b->GetNode().SetActive(true);
    // Without an "enter" state nothing is played, and LateUpdate hides the banner again at its
    // next run.
    if (Animator* a = bannerAnimator.Get(); a && a->HasState("enter")) a->PlayOneShot("enter", "hidden");
  }
  if (!BossMusic.empty())
    if (GameAudio* audio = GameAudio::Ins()) {
      // The current clip has to be read before SetMusic replaces it.
      musicBefore = audio->CurrentGroup().LoopingClip;
      audio->SetMusic(BossMusic, BossMusicIntro);
      bossMusicOn = true;
    }
}

void FightFeedback::OnNumber(const UIDamageNumber& n) {
  // A critical hit is recognised by its text: "120!" passes, "120" does not. An empty text is
  // ruled out before back() is called on it.
  if (CritSound.empty() || n.Text().empty() || n.Text().back() != '!') return;
  if (FighterLookBinder* binder = FighterLookBinder::Ins()) binder->PlayFightSound(CritSound, 0.05f);
}

void FightFeedback::EndWave() {
  // The boss mark is reset even when no boss music was started, or the next wave's boss would get
  // no entrance.
  bossThisWave = false;
  if (!bossMusicOn) return;
  bossMusicOn = false;
  if (GameAudio* audio = GameAudio::Ins(); audio && !musicBefore.empty()) audio->SetMusic(musicBefore);
}

void FightFeedback::LateUpdate() {
  const float dt = static_cast<float>(Time::unscaledDeltaTime);
  Camera2D* cam = Camera2D::Main();
  // The timer steps before the offset is computed, so the last step gives k = 0 and a zero offset.
  // Squaring k makes the shake die away quickly: with MaxShake 0.5 and strength 0.6, the reach is
  // 0.3 units at full time and 0.075 at half. The vertical reach is 60% of the horizontal.
  if (shakeTimer > 0) {
    shakeTimer = std::max(0.0f, shakeTimer - dt);
    const float k = shakeTimer / ShakeTime;
    const float amp = MaxShake * shakeStrength * k * k;
    if (cam)
      cam->drawOffset = {PresentationRandom::Range(-amp, amp), PresentationRandom::Range(-amp, amp) * 0.6f};
  } else if (cam && (cam->drawOffset.x != 0 || cam->drawOffset.y != 0)) {
    cam->drawOffset = {};
  }
  if (flashTimer > 0) flashTimer = std::max(0.0f, flashTimer - dt);
  if (Image* img = flash.Get()) img->color = {FlashColor.r, FlashColor.g, FlashColor.b, FlashAlpha()};
  // The banner leaves once its animation has run back to its hidden state.
  if (Widget* b = banner.Get(); b && b->GetNode().ActiveSelf())
    if (Animator* a = bannerAnimator.Get(); !a || !a->HasState("enter") || !a->IsInOneShot()) b->GetNode().SetActive(false);
}

void ScreenKick::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  Strength = JsonGet<float>(f, "Strength", Strength);
  Flash = JsonGet<bool>(f, "Flash", Flash);
}

// The kick is tied to enabling, so an effect node that is switched off and on again kicks again.
// Without a FightFeedback nothing happens.
void ScreenKick::OnEnable() {
  if (FightFeedback* fb = FightFeedback::Ins()) fb->Kick(Strength, Flash);
}

}  // namespace ev
