/*
 * Keeps a stack of lines in infoLabels, fed in two ways. AddResourceInfo adds to a running sum per
 * resource in tempResourceLabels and reuses that resource's line; AddFreeLabel shows a one-off
 * line, taken from the tempLabels pool when it can be. Both let StartSlide bring the line in
 * through a routine remembered in slides. While enabled, a continued wave or a change of area
 * calls ResetLabels, which starts the sums again from zero.
 */
#include "ui/currency/ui_scroller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/helper.h"
#include "economy/resource_data.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "ui/currency/ui_prestige_info.h"

namespace ev {

EV_REGISTER_COMPONENT(UIScroller, "UIScroller");

namespace {
// Drops the fraction and saturates at the 32-bit limits; NaN gives 0, as casting it or an
// out-of-range value would be undefined.
int32_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
// Eases in and out over 0 to 1: 0.25 gives 0.15625 and 0.5 gives 0.5. Larger inputs stay at 1.
float SmoothStep01(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}
Widget* WidgetOf(UIPrestigeInfo* line) { return line ? line->GetComponent<Widget>() : nullptr; }
}  // namespace

void UIScroller::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  MaxLabels = JsonGet<int32_t>(f, "MaxLabels", MaxLabels);
  const std::string side = JsonGet<std::string>(f, "Type", "RIGHT");
  // Any value other than "LEFT" means the right side.
  Type = side == "LEFT" ? ResourceType::ScrollerTypes::LEFT : ResourceType::ScrollerTypes::RIGHT;
  heightOffset = JsonGet<int32_t>(f, "heightOffset", heightOffset);
  LineTemplateLeft = db.Ref<Prefab>(f, "LineTemplateLeft", "UIScroller");
  LineTemplateRight = db.Ref<Prefab>(f, "LineTemplateRight", "UIScroller");
}

void UIScroller::OnEnable() {
  // Old subscriptions go first, so enabling again does not make one event reset the labels twice.
  resets.clear();
  resets.emplace_back(GameManager::OnContinueWave(), [this] { ResetLabels(); });
  resets.emplace_back(AreaManager::OnAreaChanged(), [this] { ResetLabels(); });
}

void UIScroller::OnDisable() {
  resets.clear();
  slides.clear();  // routines end with the node
}

std::string UIScroller::LineText(int64_t amount, const std::string& name) {
  const int64_t magnitude = amount < 0 ? -amount : amount;
  return std::string(amount > 0 ? "+" : "-") + Helper::AmountString(static_cast<double>(magnitude)) + " " + name;
}

// The result points into the vector; a tally added later may move the entries and leave it
// dangling.
const UIScroller::ResourceInfo* UIScroller::TallyOf(const ResourceType* type) const {
  for (auto& t : tempResourceLabels)
    if (t.Type == type) return &t;
  return nullptr;
}

bool UIScroller::IsShown(const UIPrestigeInfo* line) const {
  return std::any_of(infoLabels.begin(), infoLabels.end(), [line](const Ref<UIPrestigeInfo>& r) { return r.Get() == line; });
}

// Builds a line from the side's template, or in code when there is no template or it lacks a
// UIPrestigeInfo. The line comes back inactive, so the caller has to activate it.
UIPrestigeInfo* UIScroller::MakeLine() {
  const Prefab* templ = RightSide() ? LineTemplateRight : LineTemplateLeft;
  const std::string name = "Line" + std::to_string(made++);
  UIPrestigeInfo* line = nullptr;
  if (templ) {
    if (Node* n = GetScene().Instantiate(*templ, &GetNode())) {
      n->name = name;
      line = n->GetComponent<UIPrestigeInfo>();
      if (!line) {
        Log::Warning("UIScroller: line template " + templ->name + " has no UIPrestigeInfo; using the built-in line");
        GetScene().Destroy(n);
      }
    }
  }
  if (!line) line = UIPrestigeInfo::Create(GetScene(), &GetNode(), name, RightSide());
  line->GetNode().SetActive(false);
  return line;
}

// Drops references to destroyed lines first so they leave no gap, then puts line k at k *
// heightOffset: with 30, the third line sits at 60.
void UIScroller::Restack() {
  infoLabels.erase(std::remove_if(infoLabels.begin(), infoLabels.end(), [](auto& r) { return !r; }), infoLabels.end());
  for (size_t k = 0; k < infoLabels.size(); ++k)
    if (Widget* w = WidgetOf(infoLabels[k].Get())) w->anchoredPosition.y = static_cast<float>(k) * heightOffset;
}

void UIScroller::StartSlide(UIPrestigeInfo* line) {
  Widget* w = WidgetOf(line);
  if (!w) return;
  w->anchoredPosition.x = RightSide() ? kSlideDistance : -kSlideDistance;
  // Stops a slide still running on this line, or two routines would both write its x.
  if (auto it = slides.find(line); it != slides.end()) StopRoutine(it->second);
  // Routines need an active scroller; otherwise the line goes straight to its resting place.
  if (IsActiveAndEnabled()) slides[line] = StartRoutine(Slide(Ref<UIPrestigeInfo>(line)));
  else w->anchoredPosition.x = 0;
}

// Takes the reference by value, so the routine keeps its own copy across waits. The widget is
// looked up again after each wait because the line may have been destroyed meanwhile.
Routine UIScroller::Slide(Ref<UIPrestigeInfo> line) {
  Widget* w = WidgetOf(line.Get());
  if (!w) co_return;
  const float start = w->anchoredPosition.x;
  float timer = 0;
  while (timer < 1) {
    // Four per second in unscaled time: a slide lasts 0.25 s and goes on while game time stands
    // still.
    timer += 4 * static_cast<float>(Time::unscaledDeltaTime);
    if (!(w = WidgetOf(line.Get()))) co_return;
    w->anchoredPosition.x = Lerp(start, 0, SmoothStep01(timer));
    co_await NextFrame();
  }
  if ((w = WidgetOf(line.Get()))) w->anchoredPosition.x = 0;
}

void UIScroller::AddResourceInfo(const ResourceData& data) { AddResourceInfo(data.Type, Truncate(data.Amount)); }

void UIScroller::AddResourceInfo(ResourceType* type, int32_t amount) {
  if (!type) return;
  ResourceInfo* tally = nullptr;
  // A tally is continued only while its line exists. After ResetLabels the entry and line are
  // still there with a sum of 0, so a gain of 5 reads "+5" again on the same line.
  for (auto& t : tempResourceLabels)
    if (t.Type == type && t.Label) tally = &t;
  if (tally) {
    tally->Amount += amount;
  } else {
    UIPrestigeInfo* line = MakeLine();
    tempResourceLabels.push_back({type, amount, Ref<UIPrestigeInfo>(line)});
    // Taken after the push, which may have moved the vector's storage.
    tally = &tempResourceLabels.back();
    if (Text* t = line->Label()) t->color = Color::White();
    line->SetAlpha(1);
  }
  UIPrestigeInfo* line = tally->Label.Get();
  // New lines and lines hidden by a reset slide in; a line already in the stack just gets its new
  // sum.
  if (!IsShown(line)) {
    infoLabels.emplace_back(line);
    line->GetNode().SetActive(true);
    StartSlide(line);
  }
  Restack();
  line->SetInfo(type->Icon, LineText(tally->Amount, type->Name));
}

// Takes the most recently pooled line, skipping destroyed ones, and makes a new one when the pool
// is empty.
UIPrestigeInfo* UIScroller::FreeLine() {
  while (!tempLabels.empty()) {
    UIPrestigeInfo* line = tempLabels.back().Get();
    tempLabels.pop_back();
    if (line) return line;
  }
  return MakeLine();
}

void UIScroller::AddFreeLabel(const std::string& text, const std::string& icon) {
  UIPrestigeInfo* line = FreeLine();
  // Activation has to come before FadeOut, which starts nothing on an inactive node. Alpha is
  // restored because a pooled line may have faded to 0.
  line->GetNode().SetActive(true);
  if (Text* t = line->Label()) t->color = Color::White();
  line->SetAlpha(1);
  // Moves the present lines on by one row to free row 0 for the new one.
  for (auto& r : infoLabels)
    if (Widget* w = WidgetOf(r.Get())) {
      w->anchoredPosition.y += heightOffset;
      w->anchoredPosition.x = 0;
    }
  line->FadeOut(3.0f);
  // Destroyed lines must go before the size check, so that the front entry used below is a live
  // line.
  infoLabels.erase(std::remove_if(infoLabels.begin(), infoLabels.end(), [](auto& r) { return !r; }), infoLabels.end());
  // With MaxLabels 6, a seventh line pushes out the first in the list, which goes to the pool.
  // Zero or less means no limit.
  if (MaxLabels > 0 && static_cast<int>(infoLabels.size()) >= MaxLabels) {
    UIPrestigeInfo* oldest = infoLabels.front().Get();
    infoLabels.erase(infoLabels.begin());
    oldest->StopFade();
    oldest->GetNode().SetActive(false);
    tempLabels.emplace_back(oldest);
  }
  infoLabels.emplace_back(line);
  if (Widget* w = WidgetOf(line)) w->anchoredPosition.y = 0;
  line->SetInfo(icon, text);
  StartSlide(line);
}

// Zeroes the sums and takes the tally lines out of the stack, but keeps entries and nodes for the
// next gain. Free lines stay and close the gaps in Restack.
void UIScroller::ResetLabels() {
  for (auto& t : tempResourceLabels) {
    t.Amount = 0;
    UIPrestigeInfo* line = t.Label.Get();
    if (!line) continue;
    line->GetNode().SetActive(false);
    infoLabels.erase(std::remove_if(infoLabels.begin(), infoLabels.end(), [line](auto& r) { return r.Get() == line; }),
                     infoLabels.end());
  }
  Restack();
}

}  // namespace ev
