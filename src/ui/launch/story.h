// The story scene: a few illustrated pages, each faded in, held and faded out in game time,
// then the game. Two taps less than 0.3 s of game time apart skip to the game at once.
//
// Content: asset kind "StoryScript" with "pages": [{"image": sprite id, "caption": text,
// "seconds": how long it stays}].
#pragma once
#include <string>
#include <vector>

#include "engine/asset_database.h"
#include "engine/node.h"

namespace ev {

class Image;
class Text;
class SceneLoader;

class StoryScript : public Asset {
 public:
  struct Page {
    std::string image;
    std::string caption;
    double seconds = 4.0;
  };
  std::vector<Page> pages;
  void Load(const json& fields, AssetDatabase& db) override;
};

class StoryPlayer : public Component {
 public:
  static constexpr double kFadeSeconds = 0.6;
  const StoryScript* Script = nullptr;
  Ref<Image> Picture;
  Ref<Text> Caption;
  Ref<Node> PageRoot;  // faded as a whole
  Ref<SceneLoader> Loader;

  int CurrentPage() const { return page; }
  bool Finished() const { return finished; }

  void Start() override;

 private:
  Routine Play();
  Routine Fade(float from, float to);
  int page = -1;
  bool finished = false;
};

class SkipIntro : public Component {
 public:
  static constexpr double kDoubleTapSeconds = 0.3;
  Ref<SceneLoader> Loader;
  // A tap at game time t; true when it completes a double tap (and skips).
  bool Tap(double t);
  bool Skipped() const { return skipped; }
  void Update() override;

 private:
  double lastTap = -1e9;
  bool skipped = false;
};

}  // namespace ev
