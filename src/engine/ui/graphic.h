// Something a widget shows: a colour, and whether it catches the pointer (raycastTarget).
#pragma once
#include "engine/component.h"
#include "engine/math.h"

namespace ev {

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

 protected:
  void ReadGraphicFields(const nlohmann::json& fields);
};

}  // namespace ev
