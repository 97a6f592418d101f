// The game screen "[Panel] Game HUD": the currency header, the wave label and progress bar,
// the hero bar, the bomb buttons, the idle-mode button, the gain scroller, and the wave
// result screen with the boss overlay drawn over it; next to it the canvas for the entity
// overlays (below every panel). Built in code from the authored settings of P_GameHud.
// Prefab component "GameHud": HeaderTypes [resource names; slot 0 follows the zone's soft
// currency], WaveFormat, HeldElsewhereText, BombButtons [prefab names], ScrollerMaxLabels,
// ScrollerHeightOffset, GainColumn {Position, Size, Line (prefab), Backing (colour)},
// HealthBars {Hero, Enemy, Champion, Boss, HeroOffset, EnemyOffset, ManagerOffset, Anchor}, OverlayAnimations
// (AnimationSet), FighterAnimations {Default, ByID {entity ID: AnimationSet}}.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/presentation/animation_clip.h"
#include "engine/singleton.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui/panel.h"

namespace ev {

class Prefab;
class ResourceType;

class GameHud : public Singleton<GameHud> {
 public:
  static constexpr const char* kPanelName = "[Panel] Game HUD";

  std::vector<ResourceType*> HeaderTypes;
  std::string WaveFormat = "Wave {0}";
  // Shown under the wave while another copy of the game holds the vault (this one saves nothing).
  std::string HeldElsewhereText;
  std::vector<const Prefab*> BombButtons;
  int ScrollerMaxLabels = 6;
  int ScrollerHeightOffset = 46;
  // Where the gain lines tally (their column's bottom-right corner, from the screen's
  // bottom-right, and its size), the line template and the column's backing.
  Vec2 GainColumnPosition{-16, 1140};
  Vec2 GainColumnSize{440, 400};
  const Prefab* GainLine = nullptr;
  Color GainBacking{0, 0, 0, 0};
  const Prefab* HeroBar = nullptr;
  const Prefab* EnemyBar = nullptr;
  const Prefab* ChampionBar = nullptr;
  const Prefab* BossBar = nullptr;
  float HeroBarOffset = 0;
  float EnemyBarOffset = 0;
  float BarHeight = 1.9f;  // world units above an entity's centre (or its bar anchor)
  std::string BarAnchor;  // child of a fighter's node its bar follows, when it has one
  const AnimationSet* OverlayAnimations = nullptr;
  const AnimationSet* FighterAnimations = nullptr;
  std::map<std::string, const AnimationSet*> FighterAnimationsByID;
  // Makes the panel under the panel manager and everything the game screen shows.
  static GameHud* Create(Scene& scene, AssetDatabase& db);

  Button* IdleButton() const { return idleButton.Get(); }
  Text* IdleLabel() const { return idleLabel.Get(); }

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void LateUpdate() override;
  // The result screen and the boss overlay (drawn last on the game screen).
  Node* ResultScreen() const { return resultLayers[0].Get(); }

 private:
  void Build(Scene& scene);
  void BuildHeader(Node* panel);
  void BuildWave(Node* panel);
  void BuildBottom(Node* panel);
  void BuildScroller(Node* panel, Scene& scene);
  void BuildWorldCanvases(Scene& scene);
  Ref<Button> idleButton;
  Ref<Text> idleLabel;
  std::array<Ref<Node>, 2> resultLayers;
};

}  // namespace ev
