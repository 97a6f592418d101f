// Scenes by name: "Title" (title screen and terms), "Intro" (the story) and "Main" (the game,
// assembled from the modules); the app registers their builders. A scene asks for the next one; the app switches after the
// frame in which it was asked, so nothing runs in a half-torn-down scene.
//
// The SceneLoader component of the story scene names the scene that follows; the switch
// itself is immediate because content is loaded once at start-up, so "loading in the
// background" amounts to checking that the scene exists.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"

namespace ev {

class Scene;
class AssetDatabase;

struct Scenes {
  static constexpr const char* kTitle = "Title";
  static constexpr const char* kIntro = "Intro";
  static constexpr const char* kMain = "Main";

  using Builder = std::function<void(Scene&, AssetDatabase&)>;
  // The app registers every scene's builder (src/app/game_modules.cpp).
  static void RegisterBuilder(const std::string& name, Builder builder);
  static bool Exists(const std::string& name);
  // Builds the named scene into an empty scene; an unknown name warns and builds "Main".
  static void Build(Scene& scene, AssetDatabase& assets);

  static void RequestSwitch(const std::string& name);
  static std::optional<std::string> TakePendingSwitch();
  static const std::optional<std::string>& PendingSwitch();
  // Forgets the pending switch and every builder.
  static void Reset();
};

class SceneLoader : public Component {
 public:
  std::string sceneName = Scenes::kMain;
  bool IsPreloaded() const { return preloaded; }
  void Start() override;
  void LoadScene();

 private:
  bool preloaded = false;
};

}  // namespace ev
