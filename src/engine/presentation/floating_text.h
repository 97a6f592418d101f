// A short-lived text drawn over the world: it moves by a velocity with gravity, grows, holds
// its colour and fades out over the end of its life, then hides (and its node goes inactive
// when deactivateOnEnd). Drivers that animate the text themselves leave velocity and gravity
// at zero and move the node.
#pragma once
#include <cstddef>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace ev {

class FloatingText : public Component {
 public:
  enum class Spaces { WORLD, CANVAS };

  std::string text;
  Color color = Color::White();
  float fontSize = 48.0f;   // canvas units at scale 1
  float scale = 1.0f;
  float alpha = 1.0f;       // multiplies color.a; the fade drives it
  // WORLD: the node position is in world units (through the camera). CANVAS: reference
  // canvas units, y up from the bottom-left.
  Spaces space = Spaces::WORLD;
  Vec2 velocity{};          // units per second
  float gravity = 0.0f;     // units per second squared, pulling down
  float scaleGrowth = 0.0f; // per second
  float lifetime = 1.0f;    // seconds
  float fadeStartAt = 0.75f;  // fraction of the life where the fade begins
  bool useUnscaledTime = false;
  bool deactivateOnEnd = true;

  Event<> OnFinished;

  // Starts (or restarts) the text's life.
  void Show(const std::string& text, Color color, float lifetime);
  bool Running() const { return running; }
  // 0 at the start, 1 at the end of the life.
  float Progress() const { return progress; }
  Color DrawColor() const { return {color.r, color.g, color.b, color.a * alpha}; }
  bool IsDrawn() const { return running && IsActiveAndEnabled() && !text.empty() && DrawColor().a > 0; }

  void Step(float dt);

  static const std::vector<FloatingText*>& Enabled();

  // Fields: "text", "color", "fontSize", "scale", "space" ("WORLD"/"CANVAS"), "velocity",
  // "gravity", "scaleGrowth", "lifetime", "fadeStartAt", "useUnscaledTime", "deactivateOnEnd",
  // "playOnEnable".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  template <class>
  friend class LiveList;
  size_t liveSlot = static_cast<size_t>(-1);  // place in the enabled list
  bool running = false;
  bool playOnEnable = false;
  float progress = 0;
};

}  // namespace ev
