/*
 * Implements toggle and slider state, and registers both with the button as components. Setters
 * store the value, refresh the visuals, and in the notifying variants then raise onValueChanged,
 * so listeners see updated visuals. Slider drags use the notifying setter too.
 */
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/asset_database.h"
#include "engine/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget.h"

namespace ev {

EV_REGISTER_COMPONENT(Button, "Button");
EV_REGISTER_COMPONENT(Toggle, "Toggle");
EV_REGISTER_COMPONENT(Slider, "Slider");

void Toggle::SetIsOn(bool on) {
  // A listener that sets the same state again stops here instead of raising the event without end.
  if (on == isOn) return;
  isOn = on;
  Refresh();
  onValueChanged.Raise(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  Refresh();
}

void Toggle::SetCheckmark(Node* node) {
  checkmark = node;
  Refresh();
}

void Toggle::Refresh() {
  if (Node* c = checkmark.Get()) c->SetActive(isOn);
}

void Toggle::Start() {
  if (!checkmarkPath.empty() && !checkmark) checkmark = GetNode().Find(checkmarkPath);
  Refresh();
}

void Toggle::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  ReadSelectableFields(f);
  isOn = JsonGet<bool>(f, "isOn", isOn);
  checkmarkPath = JsonGet<std::string>(f, "checkmark", "");
}

float Slider::Clamp(float v) const {
  // Ordering the bounds allows a reversed range, as std::clamp needs the lower one first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::floor(v + 0.5f);
  return v;
}

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  // A reversed range works too: from 10 to 0, value 7.5 gives -2.5 / -10 = 0.25.
  return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetValue(float v) {
  v = Clamp(v);
  // Compared after clamping, so dragging on past an end raises no further events.
  if (v == value) return;
  value = v;
  Refresh();
  onValueChanged.Raise(value);
}

void Slider::SetValueWithoutNotify(float v) {
  value = Clamp(v);
  Refresh();
}

void Slider::SetHandle(Widget* h) {
  handle = h;
  Refresh();
}

void Slider::Drag(Vec2 canvasPos) {
  if (!IsInteractable()) return;
  auto* w = GetComponent<Widget>();
  if (!w) return;
  Rect r = w->VisualCanvasRect();
  if (r.width <= 0) return;
  float t = Clamp01((canvasPos.x - r.x) / r.width);
  // For a range of 0 to 10 and a rect at x 100, 200 wide, a pointer at 150 gives t 0.25 and value
  // 2.5, or 3 with wholeNumbers.
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::Refresh() {
  float t = NormalizedValue();
  if (Image* img = fill.Get()) img->fillAmount = t;
  if (Widget* h = handle.Get()) {
    h->anchorMin = {t, h->anchorMin.y};
    h->anchorMax = {t, h->anchorMax.y};
    h->anchoredPosition.x = 0;
  }
}

void Slider::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  ReadSelectableFields(f);
  minValue = JsonGet<float>(f, "minValue", minValue);
  maxValue = JsonGet<float>(f, "maxValue", maxValue);
  wholeNumbers = JsonGet<bool>(f, "wholeNumbers", wholeNumbers);
  // Read last, because Clamp uses the range and rounding fields set above.
  value = Clamp(JsonGet<float>(f, "value", value));
}

}  // namespace ev
