// One floating number's motion: a random sideways step (towards the screen's middle), an
// upward step that gravity bends down, a growing scale and a fade from timer 0.75 to 1, when
// it hides and becomes free again. Steps are per frame, not scaled by frame time. The node
// follows the screen position when something draws (see PopoffTextManager).
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/math.h"

namespace ev {

class FloatingText;
class PopoffTextManager;

class UIDamageNumber : public Component {
 public:
  float maxDistX = 1;
  float startAlphaAt = 0.75f;

  void Awake() override;
  void StartNumber(const std::string& text, Vec2 screenPos, Color color, float gravity, float lifeTime, float startScale,
                   float speed, float screenWidth);
  void Update() override;

  bool IsFree() const { return !active; }
  const std::string& Text() const { return text; }
  Vec2 ScreenPosition() const { return position; }
  Vec2 Step() const { return step; }
  float Scale() const { return scale; }
  float Alpha() const { return alpha; }
  float Timer() const { return timer; }
  Color TextColor() const { return color; }
  float FontSize() const;
  // Moves the number (it goes on from there): the overlay layout steps it aside.
  void Nudge(Vec2 delta);
  // Puts the node at the screen position when it is not there yet (its keeper does this for
  // every number before anything is drawn).
  void PlaceNode();

 private:
  friend class PopoffTextManager;
  void Apply();
  bool active = false;
  bool placeOwed = false;  // the node is not at the screen position yet
  Ref<PopoffTextManager> keeper;  // told when this number is free again
  size_t keeperIndex = 0;
  std::string text;
  Vec2 position;
  Vec2 step;
  Color color;
  float gravity = 0, lifeTime = 1, scale = 1, speed = 1, timer = 0, alpha = 1;
  FloatingText* label = nullptr;
};

}  // namespace ev
