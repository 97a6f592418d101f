/*
 * Plays the card shown when a hero gains tokens: it slides in, fills the bar span by span with an
 * unlock or tier-up fanfare between spans, waits for a close and slides out. TriggerListener is
 * the coroutine that runs all of this, while ShowBar and Announce write its results to the
 * widgets. The flag keepGoing is the skip signal it polls, and is cleared after each stage that
 * consumes it. The tokens must already have been added to HeroManager before the coroutine starts,
 * because it works backwards from the owned count.
 */
#include "ui/heroes/ui_hero_tier_up.h"

#include <algorithm>
#include <cmath>

#include "engine/asset_database.h"
#include "engine/time.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "ui/audio/game_audio.h"
#include "ui/common/ui_build.h"
#include "ui/common/ui_slide.h"
#include "ui/overlays/ui_assign_hero_render_texture.h"
#include "ui/overlays/ui_entity_camera_renderer.h"

namespace ev {

namespace {
void PlayOn(Image* img, const char* state) {
  if (!img) return;
  if (auto* a = img->GetComponent<Animator>()) a->Play(state, true);
}
}  // namespace

// Stores the raw value and maximum, then draws them clamped. The text rounds down, so a value of
// 7.9 out of 20 reads "7/20" and a number appears only once it is reached; a negative value reads
// 0. The plain count is used only when full is set.
void UIHeroTierUp::ShowBar(double value, double maximum, bool full, int plainCount) {
  barValue = value;
  barMax = maximum;
  if (Image* f = BarFill.Get()) f->fillAmount = full ? 1.0f : static_cast<float>(maximum > 0 ? std::clamp(value / maximum, 0.0, 1.0) : 1.0);
  if (Text* t = TextBar.Get())
    t->text = full ? std::to_string(plainCount)
                   : std::to_string(static_cast<long long>(std::max(0.0, std::floor(value)))) + "/" +
                         std::to_string(static_cast<long long>(maximum));
}

void UIHeroTierUp::Announce(const std::string& text, const std::string& sfx) {
  if (Text* t = TextFanfare.Get()) t->text = text;
  if (Animator* a = Fanfare.Get()) a->Play("levelup", true);
  // Sound is optional: without GameAudio or with an empty name the text and fanfare still play and
  // the event is still raised.
  if (GameAudio* audio = GameAudio::Ins(); audio && !sfx.empty()) audio->PlaySFX(sfx);
  OnAnnouncement.Raise(text);
}

Routine UIHeroTierUp::TriggerListener(const ResourceType* type, int amount) {
  HeroManager* hm = HeroManager::Ins();
  const std::string id = hm ? hm->GetHeroIDByResource(type) : "";
  const HeroInfo* hero = hm ? hm->GetInfo(id) : nullptr;
  // A resource that belongs to no hero leaves the card hidden, and the coroutine ends after one
  // frame.
  if (!hero) {
    co_await NextFrame();
    co_return;
  }
  keepGoing = false;
  showing = true;
  GetNode().SetActive(true);
  const std::string name = hero->DisplayName.empty() ? hero->ID : hero->DisplayName;
  UIEntityCameraRenderer* models = UIEntityCameraRenderer::Ins();
  if (models) models->SetEntityModel(id);
  if (Text* t = TextTokens.Get()) t->text = "+" + std::to_string(amount) + " Tokens";
  if (Image* l = Logo.Get()) l->spriteId = hm->GetHeroLogo(id);
  if (Image* p = Padlock.Get()) p->GetNode().SetActive(!hm->IsHeroUnlocked(id));
  PlayOn(Padlock.Get(), "padlock_idle");

  const int held = hm->TokensOwned(id);
  bool locked = !hm->IsHeroUnlocked(id);
  const bool wasLocked = locked;
  const int cost = hero->UnlockCost;
  const int last = hm->TierCount();
  // Tokens beyond the unlock cost once unlocked, all tokens while locked.
  int end = held - (locked ? 0 : cost);
  // Example with a cost of 10 and thresholds 10, 30 and 60: an unlocked hero holding 45 after
  // gaining 20 has end 35 and start 15, which is tier 1. The bar opens at "5/20", fills, steps to
  // tier 2 and then runs from 0 to "5/30".
  int start = end - amount;
  int tier = locked ? 0 : hm->GetTierForTokens(start);
  int lower = locked ? 0 : hm->GetMaxTokensForTier(tier - 1);
  int upper = locked ? cost : hm->GetMaxTokensForTier(tier);
  ShowBar(start - lower, upper - lower, !locked && tier >= last, held);

  if (Widget* w = Container.Get()) w->anchoredPosition.y = 0;
  co_await ui::SlideX(Container.Get(), SlideDistance, 0, true, &keepGoing);
  keepGoing = false;  // a close during the slide-in still lets the fill show

  // One pass per span, either the unlock cost or one tier. It ends at the top tier, when the
  // tokens run out before the span is full, or on a skip.
  for (;;) {
    if (!locked && tier >= last) {
      ShowBar(1, 1, true, std::max(0, end));
      break;
    }
    const double maximum = upper - lower;
    const double from = start - lower;
    // Capped at the end of the span; tokens beyond it are left for the next pass.
    const double to = std::min(maximum, static_cast<double>(end - lower));
    bool stepped = false;
    double t = 0;
    for (;;) {
      // The factor 2 makes a span last half a second whatever its size. Unscaled time keeps it
      // moving while the game's time scale is 0.
      t += 2 * Time::unscaledDeltaTime;
      const double v = from + (to - from) * ui::SmoothStep(t);
      ShowBar(v, maximum, false, 0);
      // Tested before the skip flag, so a span that fills in this frame still gets its
      // announcement. A span of 0 never counts as filled and ends the outer loop instead.
      if (maximum > 0 && v >= maximum) {
        stepped = true;
        break;
      }
      if (t >= 1 || keepGoing) break;
      co_await NextFrame();
    }
    if (!stepped) break;
    // Example with a cost of 10: 14 held after gaining 8 fills from 6 to 10, unlocks, and leaves
    // end at 4 for the first tier's span.
    if (locked) {
      locked = false;
      PlayOn(Padlock.Get(), "padlock_explode");
      if (models) models->PlayUnlockPadlock();
      Announce(name + " Unlocked!", SFX_Unlocked);
      // The bar starts again at 0 with the first tier's span, in tokens beyond the cost.
      end -= cost;
      start = 0;
      tier = 0;
    } else {
      ++tier;
      PlayOn(TierUpEffect.Get(), "tierup");
      if (models) {
        models->PlayTierUpEffect();
        // Tiers run from 0 to last inclusive, so the index is held at last.
        models->SetEntityModel(id, std::min(tier, last));
      }
      Announce(name + " Tier Up!", SFX_TierUp);
      // The threshold just passed is also the lower bound computed below for the new tier, so the
      // next span starts at 0.
      start = upper;
    }
    lower = hm->GetMaxTokensForTier(tier - 1);
    upper = hm->GetMaxTokensForTier(tier);
    // The pause does not look at keepGoing, so a close pressed during it takes effect when the
    // second is over.
    co_await WaitForSecondsRealtime(1.0);
    if (keepGoing) break;
  }
  // The roster decides: an unlock first, then the tier the remaining tokens give.
  hm->CalculateHeroTier(id);
  // The fill above works on local copies, and this part runs however the loop ended, so a skipped
  // animation still gets its unlock and tier. The second call is made only if the first one has
  // just unlocked the hero.
  if (wasLocked && hm->IsHeroUnlocked(id)) hm->CalculateHeroTier(id);

  // If keepGoing was set during the fill or the pause, the wait is passed at once, so a single
  // press both skips the fill and closes the card.
  waiting = true;
  while (!keepGoing) co_await NextFrame();
  waiting = false;
  // Cleared so that the press that ended the wait does not also cut the slide-out short.
  keepGoing = false;
  co_await ui::SlideX(Container.Get(), 0, -SlideDistance, true, &keepGoing);
  showing = false;
  GetNode().SetActive(false);
}

UIHeroTierUp* UIHeroTierUp::Create(Node* parent) {
  Widget* root = ui::Group(parent, "HeroReveal");
  root->Stretch();
  auto* card = root->GetNode().AddComponent<UIHeroTierUp>();
  Widget* box = ui::Group(&root->GetNode(), "Card");
  box->SetSize({860, 1100});
  card->Container = box;
  Node* c = &box->GetNode();
  Image* bg = ui::Block(c, "Back", ui::Palette::Surface, "ui_panel");
  bg->type = Image::Types::SLICED;
  bg->borderLeft = bg->borderRight = bg->borderTop = bg->borderBottom = 24;
  ui::Fill(&bg->GetNode());
  Image* model = ui::Block(c, "Model", Color::White());
  model->preserveAspect = true;
  model->GetNode().AddComponent<UIAssignHeroRenderTexture>();
  ui::At(&model->GetNode(), {0.5f, 1}, {0, -150}, {520, 520});
  card->Model = model;
  AssetDatabase* db = AssetDatabase::Current();
  // Builds the padlock and tier-up images in the same spot over the model. Without an asset
  // database the animator gets no animation set, but the image is still made.
  auto effect = [&](const char* nodeName, const char* sprite, const char* set) {
    Image* img = ui::Block(c, nodeName, Color::White(), sprite);
    img->preserveAspect = true;
    ui::At(&img->GetNode(), {0.5f, 1}, {0, -330}, {220, 220});
    auto* a = img->GetNode().AddComponent<Animator>();
    a->animationSet = db ? db->Get<AnimationSet>(set) : nullptr;
    // Like the bar, the effect has to run while game time is stopped.
    a->useUnscaledTime = true;
    return img;
  };
  card->Padlock = effect("Padlock", "hud_padlock", "AS_Padlock");
  card->TierUpEffect = effect("TierUp", "hud_tierup", "AS_TierUp");
  Image* logo = ui::Block(c, "Logo", Color::White());
  logo->preserveAspect = true;
  ui::At(&logo->GetNode(), {1, 1}, {-30, -30}, {130, 130});
  card->Logo = logo;
  Text* tokens = ui::Label(c, "Tokens", "", ui::Fonts::Heading, ui::Palette::Accent);
  tokens->bold = true;
  ui::At(&tokens->GetNode(), {0.5f, 1}, {0, -60}, {700, 80});
  card->TextTokens = tokens;
  Image* back = ui::Block(c, "BarBack", ui::Palette::SurfaceHigh);
  ui::At(&back->GetNode(), {0.5f, 0}, {0, 330}, {700, 70});
  Image* fill = ui::Block(&back->GetNode(), "Fill", ui::Palette::Accent);
  fill->fillMethod = Image::FillMethods::HORIZONTAL;
  ui::Fill(&fill->GetNode(), 5, 5, 5, 5);
  card->BarFill = fill;
  Text* bar = ui::Label(&back->GetNode(), "Text", "", ui::Fonts::Body);
  bar->bold = true;
  ui::Fill(&bar->GetNode());
  card->TextBar = bar;
  Text* fanfare = ui::Label(c, "Fanfare", "", ui::Fonts::Title, ui::Palette::PrestigeTint);
  fanfare->bold = true;
  ui::At(&fanfare->GetNode(), {0.5f, 0}, {0, 430}, {820, 100});
  auto* fa = fanfare->GetNode().AddComponent<Animator>();
  fa->animationSet = db ? db->Get<AnimationSet>("AS_Fanfare") : nullptr;
  fa->useUnscaledTime = true;
  card->TextFanfare = fanfare;
  card->Fanfare = fa;
  Button* close = ui::MakeButton(c, "CloseButton", "Continue", ui::Palette::Accent, ui::Fonts::Heading);
  ui::At(&close->GetNode(), {0.5f, 0}, {0, 110}, {520, 140});
  close->onClick.Subscribe([card] { card->Close(); });
  card->CloseButton = close;
  // The card starts hidden; TriggerListener activates this node and switches it off again after
  // the slide-out.
  root->GetNode().SetActive(false);
  return card;
}

}  // namespace ev
