// A value between minValue and maxValue set by dragging along the widget's width. The fill
// image (fillAmount) and the handle widget (anchored at the value) follow it when given.
#pragma once
#include "engine/node.h"
#include "engine/ui/selectable.h"

namespace ev {

class Image;
class Widget;

class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float Value() const { return value; }
  float NormalizedValue() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetFill(Image* image) { fill = image; Refresh(); }
  void SetHandle(Widget* handle);

  void PointerDown(Vec2 canvasPos) override { Drag(canvasPos); }
  void Drag(Vec2 canvasPos) override;
  bool KeepsDrag() const override { return true; }

  // Fields: "minValue", "maxValue", "wholeNumbers", "value", and the Selectable fields.
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;

 private:
  float Clamp(float v) const;
  void Refresh();
  float value = 0.0f;
  Ref<Image> fill;
  Ref<Widget> handle;
};

}  // namespace ev
