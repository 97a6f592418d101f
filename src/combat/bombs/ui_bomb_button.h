// A bomb button of the game screen: a number of charges that refill one per ChargeCooldown
// seconds (faster with the player's ST_Bomb_Cooldown, more of them with ST_Bomb_Capacity),
// thrown either at once (the skill picks its own targets) or at the next touch on the field.
// Charges and the start of the running recharge are stored ("currentBombCount" + BombID,
// "bomb_lastCooldown" + BombID), so charges come back while the game is closed.
// Prefab component "UIBombButton": ThrowRandomly, BGNormal, BGSelected, BombID, BombCount,
// SkillToUse, FakeEntity (prefab), ST_Bomb_Cooldown, ST_Bomb_Capacity, MaxCharges,
// ChargeCooldown, and the child paths ImageIcon, ImageCooldown, ImageBackground, BombButton,
// TextCharges.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace ev {

class Entity;
class Prefab;
class Skill;
class StatType;

class UIBombButton : public Component {
 public:
  static constexpr Color kTextCounting{1, 1, 1, 1};
  static constexpr Color kTextFull{1.0f, 0.92f, 0.016f, 1};

  bool ThrowRandomly = true;
  std::string BGNormal, BGSelected;
  std::string BombID;
  int32_t BombCount = 1;
  Skill* SkillToUse = nullptr;
  const Prefab* FakeEntityTemplate = nullptr;
  StatType* ST_Bomb_Cooldown = nullptr;
  StatType* ST_Bomb_Capacity = nullptr;
  int32_t MaxCharges = 5;
  int32_t ChargeCooldown = 5;

  // Whether the tutorial runs (it keeps the stored count unchanged). Set by the tutorial.
  static inline std::function<bool()> IsTutorialActive;

  // Widgets (given by the panel that builds the button, or found by the child paths).
  void SetWidgets(Image* icon, Image* cooldown, Image* background, Button* button, Text* charges);
  void SetFakeEntity(Entity* e);

  void Activate(float maxTime = 0);
  void UpdateStat(StatType* changed = nullptr);

  int32_t Charges() const { return charges; }
  int32_t TempMaxCharges() const { return tempMaxCharges; }
  float ExtraCooldown() const { return extraCooldown; }
  bool WaitingForClick() const { return waitingForClick; }
  Entity* FakeEntityPtr() const { return fakeEntity.Get(); }
  Image* CooldownImage() const { return imageCooldown.Get(); }
  Image* BackgroundImage() const { return imageBackground.Get(); }
  Button* BombButtonWidget() const { return bombButton.Get(); }
  Text* ChargesText() const { return textCharges.Get(); }
  std::string CountKey() const { return "currentBombCount" + BombID; }
  std::string CooldownKey() const { return "bomb_lastCooldown" + BombID; }

  // Raised after every throw (aimed or random) with the number of skill runs.
  Event<int> OnThrown;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Routine RechargeRoutine();
  Routine AimingRoutine();
  // Seconds from the stored recharge start to now; an unreadable start restarts from now.
  double SecondsSinceStoredStart();
  void StoreRechargeStart();
  void StoreCount();
  bool TutorialActive() const { return IsTutorialActive && IsTutorialActive(); }
  void Throw(bool atPointer, int runs);
  void RefreshText();
  void SetInteractable(bool on);
  void SetBackground(const std::string& sprite);
  void ResolvePaths();

  Ref<Image> imageIcon, imageCooldown, imageBackground;
  Ref<Button> bombButton;
  Ref<Text> textCharges;
  Ref<Entity> fakeEntity;
  std::string pathIcon = "Icon", pathCooldown = "Cooldown", pathBackground = "", pathButton = "", pathCharges = "Charges";
  Subscription clickToken;
  Subscription statToken;
  StatType* subscribedStat = nullptr;
  int32_t charges = 0;
  bool waitingForClick = false;
  float extraCooldown = 1;
  int32_t tempMaxCharges = 0;
  bool started = false;
  bool warnedUnreadable = false;
};

}  // namespace ev
