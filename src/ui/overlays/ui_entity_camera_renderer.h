// The hero model view of the hero screens. Models are made once per hero and tier under the
// renderer (from a prefab of the model's name, else a sprite of that id), and the one asked
// for stands at the view position while the others wait off to the side. The picture the
// hero screens show is 512 x 512 and mirrors the model at the view position. Padlock and
// tier-up effect are animated objects shown over it.
// Prefab component "UIEntityCameraRenderer": Padlock, TierUpEffect (child paths),
// ModelAnimationSet (AnimationSet for sprite-only models).
#pragma once
#include <map>
#include <string>

#include "engine/node.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/sprite.h"
#include "engine/singleton.h"

namespace ev {

class UIEntityCameraRenderer : public Singleton<UIEntityCameraRenderer> {
 public:
  static constexpr int kPictureSize = 512;
  Vec3 defaultPosition{0, -1, 2};
  Vec3 offscreenPosition{0, -1, -10};
  const AnimationSet* ModelAnimationSet = nullptr;

  struct Picture {
    int width = 0, height = 0;
    int colorBits = 0, depthBits = 0;
    bool Created() const { return width > 0; }
  };
  const Picture& RenderPicture() const { return picture; }

  // The view at a spot, with its padlock and tier-up effect (sets "AS_Padlock", "AS_TierUp")
  // and "AS_HeroModel" for sprite-only models.
  static UIEntityCameraRenderer* Create(Scene& scene, Vec3 at);

  void SetWidgets(Animator* padlock, Animator* tierUp);
  void SetEntityModel(const std::string& heroID);
  void SetEntityModel(const std::string& heroID, int tier);
  void ShowPadlock();
  void HidePadlock();
  void PlayUnlockPadlock();
  // The unlock burst is still playing.
  bool PadlockBursting() const;
  void PlayTierUpEffect();

  // The model at the view position (null before the first SetEntityModel).
  Node* ShownModel() const;
  Sprite* ShownSprite() const;
  const std::map<std::string, Ref<Node>>& EntityInfos() const { return entityInfos; }
  Animator* Padlock() const { return padlock.Get(); }
  Animator* TierUpEffect() const { return tierUp.Get(); }

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  Node* CreateModel(const std::string& model);
  Picture picture;
  std::map<std::string, Ref<Node>> entityInfos;
  std::string shownKey;
  Ref<Animator> padlock, tierUp;
  std::string padlockPath = "Padlock", tierUpPath = "TierUp";
};

}  // namespace ev
