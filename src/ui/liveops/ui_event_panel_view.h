// Draws the mining-event screen from UIEventPanel's state: title, score, countdown, the
// prize list with the current place, the start/end, claim and income-doubler buttons and
// the result view. Redrawn every frame it is open (the countdown runs in real time) and at
// each opening; a closed screen draws nothing.
#pragma once
#include <vector>

#include "engine/node.h"
#include "ui/panel.h"

namespace ev {

class Text;
class Image;
class Button;
class Scene;

class UIEventPanelView : public Component, public IPanelView {
 public:
  static constexpr int kPrizeRows = 5;
  static UIEventPanelView* Create(Scene& scene, Node* parent);
  void Update() override;
  void ShowPanel() override { Refresh(); }
  void Refresh();

 private:
  Ref<Text> title, score, countdown, resultText;
  Ref<Image> cover, resultBox;
  Ref<Button> start, claim, doubler, resultClaim;
  std::vector<Ref<Text>> rows;
  std::vector<Ref<Image>> rowBacks;
};

}  // namespace ev
