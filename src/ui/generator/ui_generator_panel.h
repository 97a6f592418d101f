// "[Panel] Generator", reached from the generator button of the game screen: the machine
// (running faster with each level), "+{0} per minute", the progress through the current
// minute, the time left, one row per level buff (on and opaque once its level is reached)
// and the "Power Up!" button.
//
// Node paths under the panel: PowerUpButton, Buffs/Buff<i>, Header/BackButton.
#pragma once
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/singleton.h"
#include "engine/presentation/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace ev {

class UIGeneratorPanel : public Singleton<UIGeneratorPanel>, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Generator";

  // One level's buff: its name and icon, on at full opacity once reached.
  struct UIGeneratorBuff {
    Ref<Node> Root;
    Ref<Text> TextName;
    Ref<Image> Icon, OnMark;
    Ref<CanvasGroup> Group;
    bool IsOn() const;
  };

  Ref<Text> TextRate, TextTime, TextCaption;
  Ref<Slider> MinuteProgress;
  Ref<Button> PowerUpButton;
  Ref<Image> Machine;
  Ref<Animator> MachineAnimator;
  std::vector<UIGeneratorBuff> BuffRows;

  static UIGeneratorPanel* Create(Scene& scene, Node* parent);

  void PressPowerUp();
  void RebuildBuffs();
  void Refresh();

  void ShowPanel() override;
  void Awake() override { SetIns(this); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  Subscription finishedWatch;
  double captionTimer = 0;
};

}  // namespace ev
