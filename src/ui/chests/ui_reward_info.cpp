/*
 * Builds reward cards in code and fills them. A screen makes a card with one of the Create
 * functions, gives it the rarity sprite list, then calls SetInfo, which turns the reward into
 * strings and sprite ids that Fill writes to the widgets. The list is a borrowed pointer read at
 * each Fill, so it has to be set before SetInfo and stay alive while the card is in use.
 */
#include "ui/chests/ui_reward_info.h"

#include <cmath>

#include "core/helper.h"
#include "economy/resource_type.h"
#include "engine/ui/widget.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "ui/common/ui_build.h"
#include "ui/heroes/hero_screen_texts.h"

namespace ev {

namespace {
// Cuts the fraction before formatting, so 2.9 is passed on as 2 and never rounded up to 3.
std::string WholeNumber(double amount) {
  return Helper::AmountString(std::trunc(amount));
}
}  // namespace

// A rarity beyond the list falls back to the first sprite: with 3 sprites, value 1 gives the
// second and value 5 the first.
std::string UIRewardInfo::RaritySprite(const std::vector<std::string>* sprites, LootEntry::RarityTypes rarity) {
  if (!sprites || sprites->empty()) return "";
  const size_t i = static_cast<size_t>(rarity);
  return i < sprites->size() ? (*sprites)[i] : sprites->front();
}

// Each widget is checked on its own, so a card that lacks some of them still fills the rest.
void UIRewardInfo::Fill(const std::string& name, const std::string& amount, const std::string& icon,
                        LootEntry::RarityTypes rarity) {
  if (Text* t = TextName.Get()) t->text = name;
  if (Text* t = TextAmount.Get()) t->text = amount;
  if (Image* i = ResourceIcon.Get()) i->spriteId = icon;
  if (Image* i = RarityImage.Get()) i->spriteId = RaritySprite(RaritySprites, rarity);
}

void UIRewardInfo::SetInfo(const ResourceType* type, double amount, LootEntry::RarityTypes rarity) {
  Fill(type ? type->Name : "", "x" + WholeNumber(amount), type ? type->Icon : "", rarity);
}

// Resources go through the virtual SetInfo, so a hero-token card reached by a base pointer runs
// its own version; grants have no resource type and go straight to Fill.
void UIRewardInfo::SetInfo(const RolledLootInfo& reward) {
  if (reward.IsGrant()) Fill(reward.Name(), "x" + WholeNumber(reward.Amount()), reward.Icon(), reward.Rarity());
  else SetInfo(reward.Result.Type, reward.Result.Amount, reward.Rarity());
}

void UIRewardInfo::Build(UIRewardInfo* info) {
  Node* n = &info->GetNode();
  ui::WidgetOf(n)->SetSize({300, 360});
  Image* frame = ui::Block(n, "Rarity", Color::White());
  ui::Fill(&frame->GetNode());
  frame->type = Image::Types::SLICED;
  frame->borderLeft = frame->borderRight = frame->borderTop = frame->borderBottom = 24;
  info->RarityImage = frame;
  Image* icon = ui::Block(n, "Icon", Color::White());
  icon->preserveAspect = true;
  ui::At(&icon->GetNode(), {0.5f, 1}, {0, -30}, {170, 170});
  info->ResourceIcon = icon;
  Text* name = ui::Label(n, "Name", "", ui::Fonts::Small);
  name->bold = true;
  name->wrap = true;
  // Heights count up from the card's bottom edge: the amount takes 20 to 80, the name 80 to 170.
  ui::At(&name->GetNode(), {0.5f, 0}, {0, 80}, {280, 90});
  info->TextName = name;
  Text* amount = ui::Label(n, "Amount", "", ui::Fonts::Body, ui::Palette::Accent);
  amount->bold = true;
  ui::At(&amount->GetNode(), {0.5f, 0}, {0, 20}, {280, 60});
  info->TextAmount = amount;
}

UIRewardInfo* UIRewardInfo::Create(Node* parent, const std::string& name) {
  auto* info = ui::Group(parent, name)->GetNode().AddComponent<UIRewardInfo>();
  Build(info);
  return info;
}

// Calls Fill itself because the base version would prefix "x" instead of "+". Without a
// HeroManager the id stays empty and the hero icon is cleared.
void UIRewardInfoHeroToken::SetInfo(const ResourceType* type, double amount, LootEntry::RarityTypes rarity) {
  HeroManager* hm = HeroManager::Ins();
  const std::string id = hm ? hm->GetHeroIDByResource(type) : "";
  const HeroInfo* hero = hm ? hm->GetInfo(id) : nullptr;
  Fill(type ? type->Name : "", "+" + WholeNumber(amount), type ? type->Icon : "", rarity);
  if (Image* i = HeroIcon.Get()) i->spriteId = hm ? hm->GetHeroIcon(id) : "";
  if (!hero) return;
  // The bar is worked out from the tokens owned at this moment, not from the amount shown.
  const HeroTokenBarValues v = HeroScreenTexts::RewardBar(*hm, *hero, hm->TokensOwned(id));
  if (Image* bar = TokenProgressBar.Get()) bar->fillAmount = v.full ? 1.0f : v.Fill();
  if (Text* t = TextBar.Get()) t->text = v.text;
}

UIRewardInfoHeroToken* UIRewardInfoHeroToken::Create(Node* parent, const std::string& name) {
  auto* info = ui::Group(parent, name)->GetNode().AddComponent<UIRewardInfoHeroToken>();
  Build(info);
  Node* n = &info->GetNode();
  Image* hero = ui::Block(n, "Hero", Color::White());
  hero->preserveAspect = true;
  ui::At(&hero->GetNode(), {1, 1}, {-14, -14}, {90, 90});
  info->HeroIcon = hero;
  Image* back = ui::Block(n, "BarBack", ui::Palette::SurfaceHigh);
  ui::At(&back->GetNode(), {0.5f, 0}, {0, 172}, {250, 34});
  Image* fill = ui::Block(&back->GetNode(), "Fill", ui::Palette::Accent);
  fill->fillMethod = Image::FillMethods::HORIZONTAL;
  ui::Fill(&fill->GetNode(), 3, 3, 3, 3);
  info->TokenProgressBar = fill;
  Text* text = ui::Label(&back->GetNode(), "Text", "", 26);
  text->bold = true;
  ui::Fill(&text->GetNode());
  info->TextBar = text;
  return info;
}

}  // namespace ev
