/*
 * Shows a modal card with one bug loot and pays it on the claim button. Create registers the panel
 * with BugManager as its AdPanel. Show takes the next loot and rolls it into pending, Claim pays
 * pending, and Close empties the state and hides the card. The flag showing is true only between a
 * successful Show and the following Close.
 */
#include "ui/offers/ui_bug_ads_panel.h"

#include <cmath>

#include "economy/loot.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/widget.h"
#include "ui/common/ui_build.h"

namespace ev {

void UIBugAdsPanel::OnDestroy() {
  // Clears the manager's pointer only if it still names this panel, so a replacement stays
  // registered.
  if (BugManager* bm = BugManager::Ins(); bm && bm->AdPanel == this) bm->AdPanel = nullptr;
  if (Ins() == this) SetIns(nullptr);
}

void UIBugAdsPanel::Show() {
  BugManager* bm = BugManager::Ins();
  loot = bm ? bm->GetNextLoot() : nullptr;
  if (!loot) {
    Log::Warning("Rolled no loot!");
    return Close();
  }
  RolledLoot preview;
  LootManager::MergeLoot(preview, loot.get(), loot->GetLoot());
  if (preview.empty()) {
    Log::Warning("Rolled no loot!");
    return Close();
  }
  // The roll is made once, here: what the text promises is what the claim pays.
  pending = preview;
  if (Text* t = TextOffer.Get()) t->text = kText;
  // Names only the first rolled item, with the fraction cut off: 12.9 reads x12. The check for an
  // empty preview above makes index 0 valid.
  if (Text* t = TextPrize.Get())
    t->text = pending[0].Name() + " x" + std::to_string(static_cast<long long>(std::trunc(pending[0].Amount())));
  showing = true;
  if (Node* r = Root.Get()) r->SetActive(true);
}

void UIBugAdsPanel::Claim() {
  // Close resets this flag, so a second call pays nothing and does not raise the count.
  if (showing) {
    LootManager::PayLoot(pending, false);
    ++claimed;
  }
  Close();
}

void UIBugAdsPanel::Close() {
  showing = false;
  // The rolled list goes before the loot entry it was rolled from; both are kept until the payment
  // is done.
  pending.clear();
  loot.reset();
  if (Node* r = Root.Get()) r->SetActive(false);
}

UIBugAdsPanel* UIBugAdsPanel::Create(Node* parent) {
  Image* shade = ui::Block(parent, "BugOffer", ui::Palette::Shade);
  shade->raycastTarget = true;
  ui::Fill(&shade->GetNode());
  auto* panel = shade->GetNode().AddComponent<UIBugAdsPanel>();
  panel->Root = &shade->GetNode();
  Image* card = ui::Block(&shade->GetNode(), "Card", ui::Palette::Surface, "ui_panel");
  card->type = Image::Types::SLICED;
  card->borderLeft = card->borderRight = card->borderTop = card->borderBottom = 24;
  ui::At(&card->GetNode(), {0.5f, 0.5f}, {0, 0}, {820, 720});
  Node* c = &card->GetNode();
  Image* bat = ui::Block(c, "Bat", Color::White(), "glowbat_0");
  bat->preserveAspect = true;
  ui::At(&bat->GetNode(), {0.5f, 1}, {0, -30}, {220, 220});
  Text* offer = ui::Label(c, "Text", UIBugAdsPanel::kText, ui::Fonts::Body, ui::Palette::Text);
  ui::At(&offer->GetNode(), {0.5f, 1}, {0, -270}, {760, 110});
  Text* prize = ui::Label(c, "Prize", "", ui::Fonts::Heading, ui::Palette::Accent);
  prize->bold = true;
  ui::At(&prize->GetNode(), {0.5f, 1}, {0, -390}, {760, 80});
  Button* claim = ui::MakeButton(c, "ClaimButton", "Claim", ui::Palette::Accent, ui::Fonts::Heading);
  ui::At(&claim->GetNode(), {0.5f, 0}, {0, 40}, {440, 130});
  claim->onClick.Subscribe([panel] { panel->Claim(); });
  panel->TextOffer = offer;
  panel->TextPrize = prize;
  panel->ClaimButton = claim;
  shade->GetNode().SetActive(false);
  if (BugManager* bm = BugManager::Ins()) bm->AdPanel = panel;
  return panel;
}

}  // namespace ev
