// The bug offer, opened by a tapped bug: the next bug loot on offer, granted at the press of
// the claim button (no video: play is ad-free). With no loot it says so and closes.
#pragma once
#include <memory>

#include "economy/loot.h"
#include "engine/node.h"
#include "engine/singleton.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "production/boost/bug_manager.h"

namespace ev {

class UIBugAdsPanel : public Singleton<UIBugAdsPanel>, public IBugOfferPanel {
 public:
  static constexpr const char* kText = "Claim a boost from the glow bat?";
  Ref<Node> Root;
  Ref<Text> TextOffer, TextPrize;
  Ref<Button> ClaimButton;

  static UIBugAdsPanel* Create(Node* parent);

  void Show() override;
  void Claim();
  void Close();
  bool IsShowing() const { return showing; }
  int Claimed() const { return claimed; }

  void Awake() override { SetIns(this); }
  void OnDestroy() override;

 private:
  std::unique_ptr<LootEntry> loot;
  RolledLoot pending;
  bool showing = false;
  int claimed = 0;
};

}  // namespace ev
