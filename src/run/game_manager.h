// The fight loop: starts the game when the scene opens, puts the equipped heroes on the
// field, decides after every death whether the wave is won or lost, shows the result,
// moves the wave counter forward (the catch-up rule) or back (the drop-back rule), runs the short transition
// between waves and restarts the wave after a prestige or a zone change. It owns no record:
// the counters it moves live in the ledger.
//
// Prefab component "GameManager", fields: heroRandomPos [x, y], VersionNumber,
// ApplicationVersion, MusicClip, CatchUpShare (0..1, 0: every win moves one wave on).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/singleton.h"

namespace ev {

class Entity;
class Prefab;
class SkillType;
class UIWinScreen;
class UIBossOverlay;

class GameManager : public Singleton<GameManager> {
 public:
  static constexpr const char* kIdleModeKey = "idleModeEnabled";

  Vec2 heroRandomPos{0.5f, 0.5f};
  int32_t VersionNumber = 1;
  std::string ApplicationVersion = "0.1.0";
  std::string MusicClip = "music_fight";
  // Catch-up: a win below the best wave this zone has seen moves on by this share of the gap
  // to it (rounded down, at least one wave), so ground already taken goes by quickly after a
  // prestige or a long slide. Tournaments and the tutorial move one wave at a time.
  float CatchUpShare = 0;
  UIWinScreen* WinScreen = nullptr;
  UIBossOverlay* BossOverlay = nullptr;
  std::string TextToggleIdleMode;

  // What the last result was, for reports and the headless log.
  struct ResultInfo {
    int count = 0;        // results so far in this session
    int wave = 0;         // the wave fought
    bool won = false;
    int unitsReleased = 0;
    int heroesAlive = 0;
    int newWave = 0;      // the wave counter after the result
    double gameTime = 0;
  };

  static Event<>& OnStartMoving();
  static Event<>& OnStopMoving();
  static Event<>& OnWaveTransition();
  static Event<>& OnWaveWon();
  static Event<>& OnContinueWave();
  static Event<Entity*>& OnHeroSpawned();
  static Event<Entity*>& OnHeroRemoved();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  bool IdleModeEnabled() const { return idleModeEnabled; }
  bool IsRunning() const { return isRunning; }
  bool IsMovingOn() const { return isMovingOn; }
  bool CanCheckProgress() const { return canCheckProgress; }
  bool WonLastWave() const { return wonLastWave; }
  bool TransitionRunning() const { return transitionRunning; }
  const ResultInfo& LastResult() const { return lastResult; }
  std::string VersionLabel() const;

  void ToggleIdleMode();
  void CheckProgress();
  void ShowWinScreen(bool won);
  void ContinueWave();
  void ResetGame() { ResetGame(false); }
  void ResetGame(bool skipOverlay);
  void ResetWave(bool killEnemiesInstantly, bool skipOverlay);

  void CreateHeroes();
  void CreateHero(const std::string& heroID);
  Entity* CreateHero(const Prefab* hero, int index);
  bool RemoveHero(Entity* entity);
  void HeroTieredUp(const std::string& heroID);
  void OnHeroUnequip(const std::string& heroID);
  void OnPrestiged(SkillType* type);
  void OnWaveChanged();

  // The wave after a loss at wave c with h the highest wave of this prestige.
  static int DropBackWave(int current, int highestPerPrestige);
  // The waves a win at wave c moves on with best the highest wave the zone has seen.
  static int CatchUpWaves(int current, int best, float share);
  // Place i of n in the hero row (without the random jitter).
  static Vec2 RowPlace(int index, int count, float viewBottom);
  // The registered player entity of a hero id (hidden included, dead not).
  Entity* FindHeroEntity(const std::string& heroID) const;

 private:
  Routine StartUp();
  Routine Transition();
  void StartTransition();
  void PlaceHeroes(const std::vector<Entity*>& heroes);
  Vec3 HeroPosition(int index, int count) const;
  float ViewBottom() const;

  bool idleModeEnabled = false;
  bool isRunning = false;
  bool isMovingOn = false;
  bool canCheckProgress = true;
  bool wonLastWave = false;
  bool transitionRunning = false;
  bool rebuildingHero = false;
  ResultInfo lastResult;
  std::vector<Subscription> subscriptions;
};

}  // namespace ev
