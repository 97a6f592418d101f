/*
 * Scrolls a content widget vertically by one number, offset, kept between 0 and MaxOffset when it
 * is set. Dragging, the wheel and coasting all go through SetContentOffset, which ends in Apply,
 * where the content's anchors and position are written. A drag runs BeginDrag, DragTo, EndDrag;
 * the velocity it leaves is what Update spends afterwards.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/asset_database.h"
#include "engine/prefab.h"
#include "engine/time.h"
#include "engine/ui/widget.h"

namespace ev {

EV_REGISTER_COMPONENT(ScrollView, "ScrollView");

Widget* ScrollView::Content() const {
  // The stored reference wins; the path is searched only while there is none.
  if (Widget* w = content.Get()) return w;
  if (Node* n = GetNode().Find(contentPath)) return n->GetComponent<Widget>();
  return nullptr;
}

void ScrollView::SetContent(Widget* c) {
  content = c;
  Apply();
}

float ScrollView::MaxOffset() const {
  Widget* c = Content();
  auto* self = GetComponent<Widget>();
  if (!c || !self) return 0;
  return std::max(0.0f, c->Size().y - self->Size().y);
}

void ScrollView::SetContentOffset(float value) {
  offset = std::clamp(value, 0.0f, MaxOffset());
  Apply();
}

float ScrollView::VerticalNormalizedPosition() const {
  float m = MaxOffset();
  // Content that fits counts as being at the top, which also avoids dividing by zero.
  return m <= 0 ? 1.0f : 1.0f - offset / m;
}

void ScrollView::SetVerticalNormalizedPosition(float value) { SetContentOffset((1.0f - Clamp01(value)) * MaxOffset()); }

void ScrollView::BeginDrag(Vec2 canvasPos) {
  dragging = true;
  velocity = 0;
  lastY = canvasPos.y;
  lastDragTime = Time::unscaledTime;
}

void ScrollView::DragTo(Vec2 canvasPos) {
  if (!dragging) return;
  float dy = canvasPos.y - lastY;  // pointer up (y grows) moves the content up
  lastY = canvasPos.y;
  double dt = Time::unscaledTime - lastDragTime;
  lastDragTime = Time::unscaledTime;
  float before = offset;
  SetContentOffset(offset + dy);
  // Measured from the offset after clamping, so pushing against an end adds no speed. Each move is
  // averaged with the last speed: 10 units in 0.02 s from rest gives 250. Moves at the same time
  // stamp are left out, as dt would be zero.
  if (dt > 1e-6) velocity = Lerp(velocity, static_cast<float>((offset - before) / dt), 0.5f);
}

void ScrollView::EndDrag() {
  dragging = false;
  if (!inertia) velocity = 0;
}

void ScrollView::Scroll(float wheelSteps) {
  velocity = 0;
  SetContentOffset(offset - wheelSteps * scrollSensitivity);
}

void ScrollView::Start() {
  if (!content) content = Content();
  Apply();
}

void ScrollView::Update() {
  if (dragging || velocity == 0) return;
  float dt = static_cast<float>(Time::unscaledDeltaTime);
  float before = offset;
  SetContentOffset(offset + velocity * dt);
  // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a speed of 1000
  // is 135 after one second.
  velocity *= std::pow(decelerationRate, dt);
  if (std::fabs(velocity) < 1.0f || offset == before) velocity = 0;
}

void ScrollView::Apply() {
  Widget* c = Content();
  if (!c) return;
  c->anchorMin = {0, 1};
  c->anchorMax = {1, 1};
  c->pivot = {0.5f, 1};
  c->sizeDelta.x = 0;  // vertical only: the content is as wide as the viewport
  c->anchoredPosition.x = 0;
  // Clamped again because content or viewport may have changed size since offset was set.
  c->anchoredPosition.y = std::clamp(offset, 0.0f, MaxOffset());
}

void ScrollView::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  contentPath = JsonGet<std::string>(f, "content", contentPath);
  inertia = JsonGet<bool>(f, "inertia", inertia);
  decelerationRate = JsonGet<float>(f, "decelerationRate", decelerationRate);
  scrollSensitivity = JsonGet<float>(f, "scrollSensitivity", scrollSensitivity);
}

}  // namespace ev
