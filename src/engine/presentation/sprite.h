// A world sprite: which picture (an SVG under data/sprites/ by id), its tint, flips, draw
// order, size in world units, and material values the renderer reads ("FlashColor" adds a
// colour over the picture, black = none; "DissolveFade" 1 = whole, 0 = gone).
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/presentation/animation_target.h"

namespace ev {

// A picture drawn on top of a sprite with the sprite's own transform, pose, flips and
// material: armour on a body, a mark on a shield. Its area is a fraction of the sprite's
// picture (x from the left, y from the bottom), so it stays in place through every pose.
struct SpriteDecal {
  std::string spriteId;
  Rect area{0, 0, 1, 1};
  Color color = Color::White();
  bool operator==(const SpriteDecal&) const = default;
};

class Sprite : public Component, public AnimationTarget {
 public:
  static constexpr const char* kFlashColor = "FlashColor";
  static constexpr const char* kDissolveFade = "DissolveFade";

  std::string spriteId;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;      // higher draws later (on top)
  Vec2 size{1, 1};           // world units before the node's scale
  Vec2 pivot{0.5f, 0.5f};    // the point of the picture at the node position, fraction of size
  bool visible = true;
  std::vector<SpriteDecal> decals;  // drawn right after the sprite, in order

  // Pose from an Animator, applied on top of the node's transform when drawn.
  AnimationPose pose;

  void SetMaterialFloat(const std::string& name, float value);
  void SetMaterialColor(const std::string& name, Color value);
  // def when the value is missing or of the other type.
  float GetMaterialFloat(const std::string& name, float def = 0.0f) const;
  Color GetMaterialColor(const std::string& name, Color def = Color::Clear()) const;
  bool HasMaterialValue(const std::string& name) const { return material.count(name) > 0; }
  void ClearMaterialValue(const std::string& name) { material.erase(name); }

  Color FlashColor() const { return GetMaterialColor(kFlashColor, {0, 0, 0, 1}); }
  float DissolveFade() const { return GetMaterialFloat(kDissolveFade, 1.0f); }
  // Tint times the pose alpha and the dissolve: what the renderer multiplies the picture by.
  Color DrawColor() const;
  // Whether the renderer has anything to draw.
  bool IsDrawn() const;

  // Every enabled sprite of every scene, in enabling order.
  static const std::vector<Sprite*>& Enabled();

  void ApplyAnimationFrame(const std::string& id) override { spriteId = id; }
  void ApplyAnimationPose(const AnimationPose& p) override { pose = p; }

  // Fields: "sprite", "color", "flipX", "flipY", "sortingOrder", "size" ([w, h] or one number),
  // "pivot", "visible", "material" {name: number or colour}, "decals" [{"sprite", "area"
  // [x, y, w, h], "color"}].
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  template <class>
  friend class LiveList;
  std::map<std::string, std::variant<float, Color>> material;
  size_t liveSlot = static_cast<size_t>(-1);  // place in the enabled list
};

}  // namespace ev
