// The launch scenes: "Title" (title screen and terms) and "Intro" (the story). The app
// registers them with Scenes beside the game scene.
#pragma once

namespace ev {
class Scene;
class AssetDatabase;
void BuildTitleScene(Scene& scene, AssetDatabase& assets);
void BuildStoryScene(Scene& scene, AssetDatabase& assets);
}  // namespace ev
