// The first screen: the title over the background with a status line, built from the
// P_TitleScreen prefab (data/ui/title_screen.json) under its own canvas below the panels.
// The launch flow's "Title" scene builds it.
#pragma once
#include <string>

#include "engine/component.h"

namespace ev {

class Scene;
class AssetDatabase;
class Node;

// Fills the Text on its node with the status of the player's vault: whether a saved game
// exists and how much content was loaded ("{0}" is the asset count), or that another copy of
// the game holds the vault, so this one saves nothing.
class TitleStatus : public Component {
 public:
  std::string newGameText;
  std::string returningText;
  std::string heldElsewhereText;

  std::string StatusText() const;
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;
};

struct TitleScreen {
  static constexpr const char* kPrefab = "P_TitleScreen";
  // The screen's root, or nullptr (with a warning) when the prefab is missing.
  static Node* Build(Scene& scene, AssetDatabase& assets);
};

}  // namespace ev
