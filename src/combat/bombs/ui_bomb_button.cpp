/*
 * Runs a bomb button from two sides that meet in the charge count. RechargeRoutine loops for as
 * long as the button is active and adds charges, while Activate leads to Throw, either directly or
 * through AimingRoutine, and takes one away. The count and the recharge start go to the preference
 * store, from which OnEnable and the recharge loop pick them up again. The skill is run by a
 * separate proxy entity that the button owns.
 */
#include "combat/bombs/ui_bomb_button.h"

#include <algorithm>
#include <cmath>

#include "combat/entity.h"
#include "combat/skill.h"
#include "core/statistic_manager.h"
#include "economy/player_stat_source.h"
#include "economy/stat_type.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/wall_clock.h"

namespace ev {

EV_REGISTER_COMPONENT(UIBombButton, "UIBombButton");

void UIBombButton::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  const std::string owner = "UIBombButton";
  ThrowRandomly = JsonGet<bool>(f, "ThrowRandomly", ThrowRandomly);
  BGNormal = JsonGet<std::string>(f, "BGNormal", BGNormal);
  BGSelected = JsonGet<std::string>(f, "BGSelected", BGSelected);
  BombID = JsonGet<std::string>(f, "BombID", BombID);
  BombCount = JsonGet<int32_t>(f, "BombCount", BombCount);
  SkillToUse = db.Ref<Skill>(f, "SkillToUse", owner);
  FakeEntityTemplate = db.Ref<Prefab>(f, "FakeEntity", owner);
  ST_Bomb_Cooldown = db.Ref<StatType>(f, "ST_Bomb_Cooldown", owner);
  ST_Bomb_Capacity = db.Ref<StatType>(f, "ST_Bomb_Capacity", owner);
  MaxCharges = JsonGet<int32_t>(f, "MaxCharges", MaxCharges);
  ChargeCooldown = JsonGet<int32_t>(f, "ChargeCooldown", ChargeCooldown);
  pathIcon = JsonGet<std::string>(f, "ImageIcon", pathIcon);
  pathCooldown = JsonGet<std::string>(f, "ImageCooldown", pathCooldown);
  pathBackground = JsonGet<std::string>(f, "ImageBackground", pathBackground);
  pathButton = JsonGet<std::string>(f, "BombButton", pathButton);
  pathCharges = JsonGet<std::string>(f, "TextCharges", pathCharges);
}

// Fills in just the widgets that are still missing, so those given through SetWidgets are kept. An
// empty path means the button's own node. It runs in Awake and again in OnEnable, which finds
// children added in between.
void UIBombButton::ResolvePaths() {
  auto at = [this](const std::string& path) -> Node* { return path.empty() ? &GetNode() : GetNode().Find(path); };
  if (!imageIcon)
    if (Node* n = at(pathIcon)) imageIcon.Reset(n->GetComponent<Image>());
  if (!imageCooldown)
    if (Node* n = at(pathCooldown)) imageCooldown.Reset(n->GetComponent<Image>());
  if (!imageBackground)
    if (Node* n = at(pathBackground)) imageBackground.Reset(n->GetComponent<Image>());
  if (!textCharges)
    if (Node* n = at(pathCharges)) textCharges.Reset(n->GetComponent<Text>());
  if (!bombButton)
    if (Node* n = at(pathButton)) SetWidgets(nullptr, nullptr, nullptr, n->GetComponent<Button>(), nullptr);
}

void UIBombButton::SetWidgets(Image* icon, Image* cooldown, Image* background, Button* button, Text* text) {
  if (icon) imageIcon.Reset(icon);
  if (cooldown) imageCooldown.Reset(cooldown);
  if (background) imageBackground.Reset(background);
  if (text) textCharges.Reset(text);
  // The old subscription is released before the new one is made, and the same button is not
  // subscribed twice; otherwise one click would call Activate more than once.
  if (button && !(bombButton == button)) {
    clickToken.Reset();
    bombButton.Reset(button);
    clickToken = Subscription(button->onClick, [this] { Activate(0); });
  }
}

void UIBombButton::SetFakeEntity(Entity* e) { fakeEntity.Reset(e); }

void UIBombButton::Awake() {
  // Stats made in code are found by their usual names.
  if (auto* db = AssetDatabase::Current()) {
    if (!ST_Bomb_Cooldown) ST_Bomb_Cooldown = db->Get<StatType>("ST_Bomb_Cooldown");
    if (!ST_Bomb_Capacity) ST_Bomb_Capacity = db->Get<StatType>("ST_Bomb_Capacity");
  }
  ResolvePaths();
  // A proxy handed over earlier through SetFakeEntity takes precedence over the template.
  if (!fakeEntity && FakeEntityTemplate)
    if (Node* n = GetScene().Instantiate(*FakeEntityTemplate)) fakeEntity.Reset(n->GetComponent<Entity>());
}

void UIBombButton::OnEnable() {
  ResolvePaths();
  if (ST_Bomb_Cooldown && !subscribedStat) {
    subscribedStat = ST_Bomb_Cooldown;
    statToken = Subscription(ST_Bomb_Cooldown->OnStatUpdated, [this](StatType* t) { UpdateStat(t); });
  }
  tempMaxCharges = MaxCharges;
  const int stored = PreferenceStore::Current().GetInt(CountKey(), MaxCharges);
  charges = std::clamp(stored, 0, std::max(0, MaxCharges));
  if (Image* c = imageCooldown.Get()) c->fillAmount = 0;
  RefreshText();
  // The proxy lives in the world, not under the button.
  if (Entity* e = fakeEntity.Get())
    if (e->GetNode().Parent()) e->GetNode().SetParent(nullptr);
  SetInteractable(charges > 0);
  // A flag left set from an earlier aim would make Activate ignore presses on an aimed button.
  waitingForClick = false;
  SetBackground(BGNormal);
  // Shown again after being hidden: the recharge picks up from the stored start.
  if (started) {
    UpdateStat();
    StartRoutine(RechargeRoutine());
  }
}

void UIBombButton::Start() {
  started = true;
  UpdateStat();
  StartRoutine(RechargeRoutine());
}

void UIBombButton::OnDisable() {
  if (subscribedStat) statToken.Reset();
  subscribedStat = nullptr;
}

void UIBombButton::OnDestroy() {
  clickToken.Reset();
  // The proxy was detached from the button in OnEnable, so it does not go away with the button's
  // node.
  if (Entity* e = fakeEntity.Get()) GetScene().Destroy(&e->GetNode());
}

void UIBombButton::UpdateStat(StatType*) {
  extraCooldown = PlayerStatSource::Get(ST_Bomb_Cooldown);
  // Fractions of capacity are cut off: MaxCharges 5 with a stat of 2.9 gives 7.
  tempMaxCharges = MaxCharges + static_cast<int32_t>(std::trunc(PlayerStatSource::Get(ST_Bomb_Capacity)));
}

// An unreadable start is replaced in the store by the present time, so the next call can read it.
// The warning is logged once per button.
double UIBombButton::SecondsSinceStoredStart() {
  auto& prefs = PreferenceStore::Current();
  const UtcTime now = WallClock::Current().UtcNow();
  auto start = ParseUtc(prefs.GetString(CooldownKey(), ""));
  if (!start) {
    if (!warnedUnreadable) Log::Warning("Bomb " + BombID + ": stored recharge start is unreadable; recharging from now");
    warnedUnreadable = true;
    prefs.SetString(CooldownKey(), FormatUtc(now));
    return 0;
  }
  // A start in the future (the clock was turned back) counts as now.
  return std::max(0.0, SecondsBetween(*start, now));
}

void UIBombButton::StoreRechargeStart() {
  PreferenceStore::Current().SetString(CooldownKey(), FormatUtc(WallClock::Current().UtcNow()));
}

void UIBombButton::StoreCount() {
  if (!TutorialActive()) PreferenceStore::Current().SetInt(CountKey(), charges);
}

// Idles frame by frame while full. Otherwise it counts from the stored start up to one cooldown,
// adds the charges gained and starts over.
Routine UIBombButton::RechargeRoutine() {
  auto& prefs = PreferenceStore::Current();
  while (true) {
    if (charges >= tempMaxCharges) {
      if (Text* t = textCharges.Get()) t->color = kTextFull;
      co_await NextFrame();
      continue;
    }
    // A start that is already stored is kept, so time spent away counts towards the recharge.
    if (!prefs.HasKey(CooldownKey())) StoreRechargeStart();
    if (Text* t = textCharges.Get()) t->color = kTextCounting;
    double timer = SecondsSinceStoredStart();
    // The lower bound of 1 keeps the divisions below from dividing by zero.
    const double cooldown = std::max(1, ChargeCooldown);
    while (timer < cooldown) {
      // extraCooldown is a speed factor: at 2, a cooldown of 5 takes 2.5 seconds. It applies to
      // time counted here, while the seconds read from the store count at plain speed.
      timer += Time::deltaTime * extraCooldown;
      if (Image* c = imageCooldown.Get()) c->fillAmount = static_cast<float>(timer / cooldown);
      co_await NextFrame();
    }
    if (Image* c = imageCooldown.Get()) c->fillAmount = 0;
    // The loop above ends with the timer at or past the cooldown, so at least one charge is
    // gained. After 17 seconds away with a cooldown of 5 it is floor(3.4) = 3.
    const double gained = std::floor(timer / cooldown);
    // Clamping as a double comes before the cast, so a very long absence cannot overflow the
    // integer. The inner max keeps the upper bound from falling below the lower one.
    charges = static_cast<int32_t>(std::clamp<double>(charges + gained, 0, std::max(0, tempMaxCharges)));
    if (!TutorialActive()) {
      StoreRechargeStart();
      prefs.SetInt(CountKey(), charges);
    }
    RefreshText();
    SetInteractable(true);
    co_await NextFrame();
  }
}

void UIBombButton::Throw(bool atPointer, int runs) {
  if (Entity* e = fakeEntity.Get()) {
    if (atPointer) e->GetNode().SetPosition(Vec3{Input::PointerWorldPosition(), 0});
    // A throw costs one charge however often the skill runs: with BombCount 3 the skill runs three
    // times and the count drops by one.
    for (int i = 0; i < runs; ++i) {
      e->SetFaction(Entity::FactionTypes::PLAYER);
      e->ExecuteSkill(SkillToUse);
    }
  }
  // While the button is full, the recharge loop leaves the stored start alone and it grows old.
  // Without a new start here, that idle time would count as recharge right after the throw.
  StoreRechargeStart();
  StatisticManager::AddStatistic(StatisticManager::StatisticTypes::BOMBS_USED, "all", 1);
  charges -= 1;
  StoreCount();
  RefreshText();
  OnThrown.Raise(runs);
}

// A random throw spends its charge at once. An aimed one just starts AimingRoutine, which spends
// the charge later and does its own check for an empty button. While aiming, further presses do
// nothing.
void UIBombButton::Activate(float) {
  if (charges <= 0) return;
  if (ThrowRandomly) {
    if (BombCount <= 0) return;
    Throw(false, BombCount);
  } else if (!waitingForClick) {
    SetBackground(BGSelected);
    waitingForClick = true;
    StartRoutine(AimingRoutine());
  }
  if (charges <= 0) SetInteractable(false);
}

Routine UIBombButton::AimingRoutine() {
  // The press that chose the bomb must end first, or it could be taken as the target point.
  co_await WaitUntil([] { return !Input::pointerHeld; });
  co_await WaitUntil([] { return Input::pointerDown; });
  // A touch on the UI cancels the aim and costs no charge. The waiting flag stays set until
  // release, so this same touch cannot start a new aim while it is held.
  if (Input::IsPointerOverUI()) {
    SetBackground(BGNormal);
    co_await WaitUntil([] { return !Input::pointerHeld; });
    waitingForClick = false;
    co_return;
  }
  Throw(true, 1);
  SetBackground(BGNormal);
  co_await WaitUntil([] { return !Input::pointerHeld; });
  if (charges <= 0) SetInteractable(false);
  waitingForClick = false;
}

void UIBombButton::RefreshText() {
  if (Text* t = textCharges.Get()) t->text = std::to_string(charges);
}

void UIBombButton::SetInteractable(bool on) {
  if (Button* b = bombButton.Get()) b->interactable = on;
}

void UIBombButton::SetBackground(const std::string& sprite) {
  // An empty sprite name leaves the present background in place.
  if (Image* bg = imageBackground.Get(); bg && !sprite.empty()) bg->spriteId = sprite;
}

}  // namespace ev
