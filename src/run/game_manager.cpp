/*
 * Runs the fight from start-up through each result to the next wave: it puts the equipped heroes
 * on the field, decides when a wave is won or lost and moves the wave number. Events from the
 * roster, the spawner, the entities, the zones and prestige lead into its handlers. A result
 * passes from CheckProgress to ShowWinScreen and ends in ContinueWave. canCheckProgress is shut
 * from a result or a reset until play goes on, so no second result starts in between. Beside this,
 * the Transition routine holds the entities still until isMovingOn is cleared.
 */
#include "run/game_manager.h"

#include <algorithm>
#include <cmath>

#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "combat/sound_rules.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/services/ad_mediation.h"
#include "engine/services/display_settings.h"
#include "engine/services/install_attribution.h"
#include "engine/services/review_prompt.h"
#include "engine/services/service_keys.h"
#include "engine/time.h"
#include "research/skill_manager.h"
#include "run/area_manager.h"
#include "run/camera_controller.h"
#include "run/hero_manager.h"
#include "run/run_json.h"
#include "run/run_links.h"
#include "run/run_save.h"
#include "run/run_text.h"
#include "run/spawn_manager.h"
#include "run/ui_boss_overlay.h"
#include "run/ui_win_screen.h"
#include "run/wave_manager.h"
#include "run/zone_wave_records.h"

namespace ev {

EV_REGISTER_COMPONENT(GameManager, "GameManager");

namespace {
using F = Entity::FactionTypes;

// Without an entity manager, or when it has no answer, the list is empty, which callers take as
// nobody on the field.
std::vector<Entity*> Living(F faction, bool includeHidden) {
  EntityManager* em = EntityManager::Ins();
  if (!em) return {};
  return em->GetAllEntitiesOfType(faction, includeHidden, false).value_or(std::vector<Entity*>{});
}
}  // namespace

Event<>& GameManager::OnStartMoving() {
  static Event<> e;
  return e;
}
Event<>& GameManager::OnStopMoving() {
  static Event<> e;
  return e;
}
Event<>& GameManager::OnWaveTransition() {
  static Event<> e;
  return e;
}
Event<>& GameManager::OnWaveWon() {
  static Event<> e;
  return e;
}
Event<>& GameManager::OnContinueWave() {
  static Event<> e;
  return e;
}
Event<Entity*>& GameManager::OnHeroSpawned() {
  static Event<Entity*> e;
  return e;
}
Event<Entity*>& GameManager::OnHeroRemoved() {
  static Event<Entity*> e;
  return e;
}

void GameManager::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  heroRandomPos = runjson::FloatPair(f, "heroRandomPos", heroRandomPos);
  VersionNumber = JsonGet<int32_t>(f, "VersionNumber", VersionNumber);
  ApplicationVersion = JsonGet<std::string>(f, "ApplicationVersion", ApplicationVersion);
  MusicClip = JsonGet<std::string>(f, "MusicClip", MusicClip);
  const float share = JsonGet<float>(f, "CatchUpShare", CatchUpShare);
  // A share out of range switches catch-up off and is not clamped: 1.5 becomes 0, and each win
  // then advances a single wave.
  const bool shareOk = share >= 0 && share <= 1;
  if (!shareOk) Log::Warning("GameManager: CatchUpShare must be within 0 and 1; using 0");
  CatchUpShare = shareOk ? share : 0;
}

void GameManager::Awake() {
  SetIns(this);
  idleModeEnabled = PreferenceStore::Current().GetInt(kIdleModeKey, 0) == 1;
  TextToggleIdleMode = RunText::Format("Idle Mode\n{0}", {idleModeEnabled ? "ON" : "OFF"});
}

void GameManager::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void GameManager::OnEnable() {
  // Cleared first, so that enabling twice does not leave two handlers on one event.
  subscriptions.clear();
  subscriptions.emplace_back(WaveManager::OnWaveChanged(), [this] { OnWaveChanged(); });
  subscriptions.emplace_back(EntityManager::OnEntityDeath(), [this] { CheckProgress(); });
  subscriptions.emplace_back(SpawnManager::OnSpawnedEverything(), [this] { CheckProgress(); });
  subscriptions.emplace_back(AreaManager::OnAreaChanged(), [this] { ResetGame(true); });
  subscriptions.emplace_back(HeroManager::OnHeroEquipped(), [this](const std::string& id) { CreateHero(id); });
  subscriptions.emplace_back(HeroManager::OnHeroUnequipped(), [this](const std::string& id) { OnHeroUnequip(id); });
  subscriptions.emplace_back(HeroManager::OnHeroUpgraded(), [this](const std::string& id) { HeroTieredUp(id); });
  subscriptions.emplace_back(SkillManager::OnPrestiged(), [this](SkillType* t) { OnPrestiged(t); });
}

void GameManager::OnDisable() {
  subscriptions.clear();
  // Left set, the flag would make StartTransition turn down every later transition.
  transitionRunning = false;  // its routine stops with the node
}

void GameManager::Start() {
  if (!WinScreen) WinScreen = GetScene().FindObjectOfType<UIWinScreen>(true);
  if (!BossOverlay) BossOverlay = GetScene().FindObjectOfType<UIBossOverlay>(true);
  StartRoutine(StartUp());
}

Routine GameManager::StartUp() {
  PreferenceStore& prefs = PreferenceStore::Current();
  DisplaySettings::neverSleep = true;
  DisplaySettings::targetFrameRate = prefs.GetInt("use30fpsMode", 0) == 1 ? 30 : 60;

  AdMediationService& ads = AdMediationService::Current();
  // The opt-out reaches the ad service before its Init below. A player who opted out also gets no
  // install attribution, as that service is started only in the other branch.
  if (prefs.GetInt("optedOut", 0) == 1) {
    ads.SetMetaData("do_not_sell", "true");
    ads.SetConsent(false);
  } else {
    const std::string devKey = ServiceKeys::CurrentAttributionDevKey();
    if (ServiceKeys::IsValidAttributionDevKey(devKey)) {
      InstallAttributionService::Current().Init(devKey, "");
      InstallAttributionService::Current().Start();
    } else {
      Log::Warning("The install-attribution developer key is missing or not 22 letters and digits; the service is not started");
    }
  }
  const std::string adKey = ServiceKeys::CurrentAdAppKey();
  // A bad key costs only the service: start-up goes on and the heroes are still created.
  if (ServiceKeys::IsValidAdAppKey(adKey)) ads.Init(adKey);
  else Log::Warning("The ad-mediation application key is missing or not 8 hexadecimal digits; the service is not initialised");

  SoundRules::SetMusic(MusicClip);

  co_await NextFrame();  // every manager has loaded its state by now
  CreateHeroes();
  isRunning = true;
  ReviewPromptService::Current().Preload();
}

std::string GameManager::VersionLabel() const {
  return RunText::Format("v{0} b{1}", {ApplicationVersion, std::to_string(VersionNumber)});
}

void GameManager::ToggleIdleMode() {
  idleModeEnabled = !idleModeEnabled;
  PreferenceStore::Current().SetInt(kIdleModeKey, idleModeEnabled ? 1 : 0);
  TextToggleIdleMode = RunText::Format("Idle Mode\n{0}", {idleModeEnabled ? "ON" : "OFF"});
}

// ---------------------------------------------------------------- heroes

float GameManager::ViewBottom() const {
  if (CameraController* cc = CameraController::Ins()) return cc->CurrentViewArea[CameraController::BOTTOM];
  return -10;
}

// Shares a width of 8 units among the places, centred on x = 0 and 3 above the view's lower edge.
// With 4 heroes the step is 2 and the places are -3, -1, 1 and 3; a single hero stands at 0. A
// count of 0 is treated as 1, which avoids a division by zero.
Vec2 GameManager::RowPlace(int index, int count, float viewBottom) {
  const int n = std::max(1, count);
  const float s = 8.0f / static_cast<float>(n);
  return {s * static_cast<float>(index) - s * static_cast<float>(n - 1) / 2.0f, viewBottom + 3};
}

// heroRandomPos is the reach to either side of the row place, drawn anew at each call, so asking
// twice for one index gives two different positions.
Vec3 GameManager::HeroPosition(int index, int count) const {
  const Vec2 p = RowPlace(index, count, ViewBottom());
  const float jx = Random::Range(-heroRandomPos.x, heroRandomPos.x);
  const float jy = Random::Range(-heroRandomPos.y, heroRandomPos.y);
  return {p.x + jx, p.y + jy, 0};
}

void GameManager::PlaceHeroes(const std::vector<Entity*>& heroes) {
  const int n = static_cast<int>(heroes.size());
  // A null entry still counts towards n, so its place in the row stays empty.
  for (int i = 0; i < n; ++i)
    if (heroes[static_cast<size_t>(i)]) heroes[static_cast<size_t>(i)]->GetNode().SetPosition(HeroPosition(i, n));
}

Entity* GameManager::FindHeroEntity(const std::string& heroID) const {
  for (Entity* e : Living(F::PLAYER, true))
    if (e->ID == heroID) return e;
  return nullptr;
}

void GameManager::CreateHeroes() {
  HeroManager* hm = HeroManager::Ins();
  if (!hm) {
    Log::Warning("No hero roster; no hero is created");
    return;
  }
  const auto equipped = hm->GetEquippedHeroes();
  for (size_t i = 0; i < equipped.size(); ++i) CreateHero(equipped[i], static_cast<int>(i));
}

void GameManager::CreateHero(const std::string& heroID) {
  HeroManager* hm = HeroManager::Ins();
  const Prefab* p = hm ? hm->GetHeroByID(heroID) : nullptr;
  if (!p) {
    Log::Warning("Hero " + heroID + " has no template; not created");
    return;
  }
  // A hero created by ID comes in at the row's first place; the next wave change or transition
  // spreads the heroes out.
  CreateHero(p, 0);
}

Entity* GameManager::CreateHero(const Prefab* hero, int index) {
  if (!hero) return nullptr;
  // The ID is read from the template's data, so a repeat is turned down before any node is made. A
  // template without an ID skips this check.
  const json* comp = hero->FindComponent("Hero");
  const std::string id = comp ? JsonGet<std::string>(*comp, "ID", "") : "";
  if (!id.empty() && FindHeroEntity(id)) {
    Log::Info("Hero already spawned in world, skip");
    return nullptr;
  }
  HeroManager* hm = HeroManager::Ins();
  const int count = hm ? static_cast<int>(hm->GetEquippedHeroIDs().size()) : 1;
  Node* node = GetScene().Instantiate(*hero, HeroPosition(index, count));
  Entity* e = node ? node->GetComponent<Entity>() : nullptr;
  if (!e) {
    Log::Warning("Hero template " + hero->name + " has no Entity component; removed");
    if (node) GetScene().Destroy(node);
    return nullptr;
  }
  // Full health now, so a death elsewhere in this frame does not count the new hero as dead.
  e->SetCurHealth(e->GetMaxHealth());
  if (EntityManager* em = EntityManager::Ins()) em->RegisterEntity(e);
  // Raised last, when the hero's health and registration are already settled.
  OnHeroSpawned().Raise(e);
  return e;
}

// False means a null entity, which is what OnHeroUnequip passes when the hero is not on the field.
bool GameManager::RemoveHero(Entity* entity) {
  if (!entity) return false;
  if (EntityManager* em = EntityManager::Ins()) em->UnregisterEntity(entity);
  entity->RemoveEntity();
  OnHeroRemoved().Raise(entity);
  return true;
}

void GameManager::HeroTieredUp(const std::string& heroID) {
  HeroManager* hm = HeroManager::Ins();
  if (!hm || !hm->IsHeroEquipped(heroID)) return;
  Entity* e = FindHeroEntity(heroID);
  if (!e) return;
  // The old hero has to go first, because CreateHero refuses an ID that is already on the field.
  // Its position is kept here since CreateHero would put the new one at the start of the row.
  const Vec3 where = e->GetNode().Position();
  // The old entity leaves before the new one exists; that gap is not a lost wave.
  rebuildingHero = true;
  RemoveHero(e);
  rebuildingHero = false;
  if (Entity* fresh = CreateHero(hm->GetHeroByID(heroID), 0)) fresh->GetNode().SetPosition(where);
}

void GameManager::OnHeroUnequip(const std::string& heroID) { RemoveHero(FindHeroEntity(heroID)); }

void GameManager::OnWaveChanged() {
  HeroManager* hm = HeroManager::Ins();
  // Taken before the missing heroes are recreated: those start at full health, so only the ones
  // already on the field need healing below.
  const std::vector<Entity*> aliveBefore = Living(F::PLAYER, true);
  if (hm)
    for (const std::string& id : hm->GetEquippedHeroIDs())
      if (!FindHeroEntity(id)) CreateHero(hm->GetHeroByID(id), 0);
  std::vector<Entity*> all;
  if (EntityManager* em = EntityManager::Ins())
    all = em->GetAllEntitiesOfType(F::PLAYER, true, true).value_or(std::vector<Entity*>{});
  PlaceHeroes(all);
  for (Entity* e : aliveBefore) {
    // Heals exactly what is lacking: 60 of 100 gives 40, and a hero at full health is left alone.
    const float missing = e->GetMaxHealth() - e->GetCurHealth();
    if (missing > 0) e->Heal(nullptr, missing, true);
  }
}

void GameManager::OnPrestiged(SkillType* type) {
  SkillManager* sm = SkillManager::Ins();
  // Only a prestige of the Strength track restarts the fight; other tracks leave the wave running.
  if (type && sm && type == sm->SKT_Strength) ResetGame(true);
}

// ---------------------------------------------------------------- results

int GameManager::CatchUpWaves(int c, int best, float share) {
  // Moves on by a share of the gap to the best wave, rounded down, but by at least 1 and never
  // past the best. From wave 10 with best 30 and share 0.25, the gap is 20 and the step 5; with a
  // gap of 3 the product 0.75 is raised to 1. The early return also covers a best at or below the
  // current wave, and keeps the clamp's upper bound from falling under its lower one.
  if (!(share > 0) || best - c <= 1) return 1;
  const int gap = best - c;
  return std::clamp(static_cast<int>(std::floor(static_cast<float>(gap) * std::min(share, 1.0f))), 1, gap);
}

// A loss costs one wave until a floor below the highest wave is reached, and the floor lies one
// wave deeper for every 25 waves. With h = 50, t is 50 - 5 - 2 = 43: losing at 50 leads to 49,
// while losing at 43 stays at 43. The result never falls below 1.
int GameManager::DropBackWave(int c, int h) {
  const int t = h - 5 - h / 25;
  const int wave = c > t ? c - 1 : c;
  return std::max(1, wave);
}

void GameManager::CheckProgress() {
  if (!canCheckProgress || rebuildingHero) return;
  const std::vector<Entity*> enemies = Living(F::ENEMY, false);
  const std::vector<Entity*> heroes = Living(F::PLAYER, true);
  lastResult.heroesAlive = static_cast<int>(heroes.size());
  // The heroes are looked at first, so a wave in which both sides are gone counts as lost. Hidden
  // heroes still count as present; hidden enemies do not hold up a win.
  if (heroes.empty()) {
    ShowWinScreen(false);
    return;
  }
  SpawnManager* spm = SpawnManager::Ins();
  // The end group released above the view is not yet visible: the wave waits for it.
  if (enemies.empty() && spm && spm->SpawnedEverything() && spm->EndGroupDefeated()) ShowWinScreen(true);
}

void GameManager::ShowWinScreen(bool won) {
  if (!canCheckProgress) return;
  // Closed at once: a death raised while this result unfolds starts no second one.
  canCheckProgress = false;
  isRunning = false;
  WaveManager* wm = WaveManager::Ins();
  EntityManager* em = EntityManager::Ins();
  SpawnManager* spm = SpawnManager::Ins();
  // Read before the wave number moves, so everything below works from the wave that was just
  // fought.
  const int c = wm ? wm->GetWaveCurrent() : 0;
  lastResult.wave = c;
  lastResult.won = won;
  lastResult.unitsReleased = spm ? spm->ZombiesSpawnedThisWave : 0;
  lastResult.heroesAlive = static_cast<int>(Living(F::PLAYER, true).size());
  lastResult.gameTime = Time::time;

  if (BossOverlay) BossOverlay->PlayAnimation(won);
  if (em) em->KillAllEntities(F::ENEMY, true);
  OnWaveTransition().Raise();
  if (won && wm) {
    // The record holds the wave after the one completed: winning wave 7 passes 8.
    wm->SetWaveHighestCompletedPerPrestige(c + 1);
    wm->SetWaveHighestCompleted(c + 1);
  }
  if (WinScreen) {
    WinScreen->GetNode().SetActive(true);
    WinScreen->SetInfo(won);
  }
  if (wm) {
    if (won) {
      const ZoneWaveRecords* records = ZoneWaveRecords::Ins();
      // Tournaments and the tutorial go wave by wave, and so does a scene without zone records, as
      // there is no best wave to catch up to.
      const bool oneByOne = RunLinks::InTournament() || RunLinks::TutorialActive() || !records;
      const int steps = oneByOne ? 1 : CatchUpWaves(c, records->HighestIn(AreaManager::CurrentAreaIndex), CatchUpShare);
      wm->AdvanceWave(steps);
      // Shown after the advance, so the screen gets the wave actually landed on.
      if (steps > 1 && WinScreen) WinScreen->ShowCatchUp(wm->GetWaveCurrent());
    } else if (RunLinks::TutorialActive()) {
      // A loss in the tutorial repeats the same wave; elsewhere DropBackWave decides.
      wm->SetWave(std::max(1, c), 0);
    } else {
      wm->SetWave(DropBackWave(c, wm->GetWaveHighestPerPrestige()), 0);
    }
  }
  // Asked for after the wave number has moved.
  RunSave::Request();
  isMovingOn = false;
  StartTransition();
  // ContinueWave reads this to decide whether enemies still have to be cleared.
  wonLastWave = won;
  // Transition does this too, but StartTransition can return without starting it.
  if (em) em->SetEntityCanAct(false);
  lastResult.newWave = wm ? wm->GetWaveCurrent() : 0;
  ++lastResult.count;
  // Raised after a loss as well. lastResult is complete by now, so listeners can tell the outcome
  // from its won field.
  OnWaveWon().Raise();
  // Without a result screen nobody would ever continue: play goes on at once.
  if (!WinScreen) {
    Log::Warning("No result screen in the scene; the next wave starts at once");
    ContinueWave();
  }
}

// After a loss the enemies are cleared while canCheckProgress is still shut, so their deaths
// cannot be taken for a new result. Clearing isMovingOn then lets a waiting Transition finish.
void GameManager::ContinueWave() {
  if (!wonLastWave)
    if (EntityManager* em = EntityManager::Ins()) em->KillAllEntities(F::ENEMY, true);
  canCheckProgress = true;
  isRunning = true;
  isMovingOn = false;
  OnContinueWave().Raise();
  RunSave::Request();
}

void GameManager::ResetGame(bool skipOverlay) {
  ResetWave(true, skipOverlay);
  RunLinks::ShowPanel("[Panel] Game HUD");
}

void GameManager::ResetWave(bool killEnemiesInstantly, bool skipOverlay) {
  // A reset that arrives during a result or another reset is ignored.
  if (!canCheckProgress) return;
  canCheckProgress = false;
  StartTransition();
  // Captures by value because the overlay may call it after ResetWave has returned. The enemies
  // are killed and the wave is lowered before canCheckProgress opens again, so neither step can
  // set off a result.
  auto finish = [this, killEnemiesInstantly](bool lowerWave) {
    if (EntityManager* em = EntityManager::Ins()) em->KillAllEntities(F::ENEMY, killEnemiesInstantly);
    isMovingOn = false;
    if (lowerWave)
      if (WaveManager* wm = WaveManager::Ins()) wm->SetWave(std::max(1, wm->GetWaveCurrent() - 1), 0);
    canCheckProgress = true;
  };
  if (!skipOverlay && BossOverlay) {
    BossOverlay->PlayAnimation(false, [finish] { finish(true); });
  } else if (!skipOverlay) {
    finish(true);  // no overlay to wait for
  } else {
    // With the overlay skipped the wave number stays as it is; both resets started in this class,
    // by a zone change and by a prestige, go this way.
    finish(false);
  }
}

// ---------------------------------------------------------------- transition

void GameManager::StartTransition() {
  if (transitionRunning) return;  // one at a time: a second start ends at once
  if (!GetNode().ActiveInHierarchy()) return;
  StartRoutine(Transition());
}

Routine GameManager::Transition() {
  transitionRunning = true;
  isMovingOn = true;
  EntityManager* em = EntityManager::Ins();
  CameraController* cc = CameraController::Ins();
  if (em) em->SetEntityCanAct(false);
  if (cc) cc->AutoZoom = false;
  co_await NextFrame();

  if (cc) cc->SetHeight(0);
  // The view area has to follow the camera's new height, because HeroPosition measures the row
  // from the view's lower edge.
  if ((cc = CameraController::Ins())) cc->UpdateViewArea();
  // Held as references that are checked on use, since a hero can be removed during the frame
  // waited for below.
  std::vector<Ref<Entity>> heroes;
  for (Entity* e : Living(F::PLAYER, true)) heroes.emplace_back(e);
  co_await NextFrame();

  // The count is taken before the frame; heroes removed meanwhile keep their places empty.
  const int n = static_cast<int>(heroes.size());
  for (int i = 0; i < n; ++i)
    if (Entity* e = heroes[static_cast<size_t>(i)].Get()) e->GetNode().SetPosition(HeroPosition(i, n));
  OnStartMoving().Raise();

  while (isMovingOn) co_await NextFrame();

  // Both objects are looked up again, as the wait above can last many frames and either may be
  // gone by then.
  if ((em = EntityManager::Ins())) em->SetEntityCanAct(true);
  if ((cc = CameraController::Ins())) cc->AutoZoom = true;
  transitionRunning = false;
  OnStopMoving().Raise();
  isMovingOn = false;
}

// A wave without any hero on the field (content without usable heroes, all unequipped by a
// broken record) would never see a death to end it: it is lost instead of waiting forever.
void GameManager::Update() {
  // isRunning stays false until StartUp has created the heroes, so the empty field before that is
  // not taken for a loss.
  if (!isRunning || !canCheckProgress) return;
  if (Living(F::PLAYER, true).empty()) CheckProgress();
}

// ---------------------------------------------------------------- application

void GameManager::OnApplicationPause(bool paused) {
  AdMediationService::Current().OnApplicationPause(paused);
  // Mobile systems can end a paused application without a quit call, so the save is requested here
  // already; resuming requests none.
  if (paused) RunSave::Request();
}

void GameManager::OnApplicationQuit() { RunSave::Request(); }

}  // namespace ev
