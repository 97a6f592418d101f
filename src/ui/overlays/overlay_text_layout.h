// Keeps the texts over the fight from piling up: the gain lines hold their column, name
// plates step aside from the column, from the parts of the screen marked UIKeepClear (the
// header, the wave label, the task bar) and from each other, and each damage number that would
// land on a text already placed (older numbers first) moves to the nearest free spot around
// it. Rectangles are estimated from the text (TextMetrics), so the headless game lays out
// exactly as the window does. It runs after the overlays have followed their fighters.
//
// Prefab component "OverlayTextLayout": Gap (canvas units kept between texts), Search (how
// many spots around a number are tried), FieldMargin (canvas units kept from the screen's
// sides).
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/singleton.h"

namespace ev {

class UIDamageNumber;
class UIEntityInfoName;
class Text;

class OverlayTextLayout : public Singleton<OverlayTextLayout> {
 public:
  // HUD: a part of the game screen over the field (UIKeepClear) that texts keep clear of.
  enum class Kinds { GAIN_LINE, NAME_PLATE, NUMBER, HUD };
  struct Placed {
    Kinds kind;
    Rect rect;  // canvas units, y up
    std::string text;
  };

  float Gap = 4;
  int Search = 600;
  float FieldMargin = 8;

  // The drawn texts over the fight as they stand now (what Arrange keeps apart).
  static std::vector<Placed> Collect();
  // The estimated ink of a widget text inside its rectangle.
  static Rect InkRect(const Text& text);
  static Rect NumberRect(const UIDamageNumber& number);
  static bool Overlap(const Rect& a, const Rect& b, float margin = 0);

  void Arrange();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override { Arrange(); }

 private:
  std::vector<Rect> placed_, hud_;
  std::vector<UIEntityInfoName*> plates_;
  std::vector<UIDamageNumber*> numbers_;
};

}  // namespace ev
