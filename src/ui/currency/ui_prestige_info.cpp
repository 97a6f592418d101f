/*
 * Shows and fades one line of icon and text. Create builds the nodes in code and wires them with
 * SetWidgets; a line from a prefab finds its children "Icon" and "Text" in Awake instead. The
 * alpha field drives the fade and is copied to both widgets, and a finished fade leaves the node
 * inactive with alpha 0, so whoever shows the line again must activate it and call SetAlpha(1).
 */
#include "ui/currency/ui_prestige_info.h"

#include <algorithm>

#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"

namespace ev {

EV_REGISTER_COMPONENT(UIPrestigeInfo, "UIPrestigeInfo");

void UIPrestigeInfo::Awake() {
  if (!icon)
    if (Node* n = GetNode().Find("Icon")) icon.Reset(n->GetComponent<Image>());
  if (!text)
    if (Node* n = GetNode().Find("Text")) text.Reset(n->GetComponent<Text>());
}

void UIPrestigeInfo::SetWidgets(Image* i, Text* t) {
  icon.Reset(i);
  text.Reset(t);
}

void UIPrestigeInfo::SetInfo(const std::string& sprite, const std::string& info) {
  if (Image* i = icon.Get()) {
    i->spriteId = sprite;
    i->GetNode().SetActive(!sprite.empty());
  }
  if (Text* t = text.Get()) t->text = info;
}

void UIPrestigeInfo::SetAlpha(float a) {
  alpha = a;
  if (Image* i = icon.Get()) i->color.a = a;
  if (Text* t = text.Get()) t->color.a = a;
}

void UIPrestigeInfo::StopFade() { StopRoutine(fade); }

void UIPrestigeInfo::FadeOut(float delay) {
  // Ends an earlier fade first, so two routines never lower the same alpha.
  StopRoutine(fade);
  // An inactive line starts no fade; activate it before calling this.
  if (GetNode().ActiveInHierarchy()) fade = StartRoutine(Fade(delay));
}

Routine UIPrestigeInfo::Fade(float delay) {
  co_await WaitForSeconds(delay);
  while (alpha > 0) {
    // From alpha 1 this takes half a second. The clamp makes the last step land on exactly 0,
    // which ends the loop.
    SetAlpha(std::max(0.0f, alpha - 2.0f * static_cast<float>(Time::deltaTime)));
    co_await NextFrame();
  }
  GetNode().SetActive(false);
}

UIPrestigeInfo* UIPrestigeInfo::Create(Scene& scene, Node* parent, const std::string& name, bool right) {
  Widget* line = Widget::Create(scene, parent, name);
  // Anchor and pivot share the same edge, so x = 0 lies flush with it and a slide can simply move
  // x.
  line->SetAnchor({right ? 1.0f : 0.0f, 0}).SetPivot({right ? 1.0f : 0.0f, 0}).SetSize({420, 44});
  Widget* iconW = Widget::Create(scene, &line->GetNode(), "Icon");
  iconW->SetAnchor({right ? 1.0f : 0.0f, 0.5f}).SetPivot({right ? 1.0f : 0.0f, 0.5f}).SetSize({40, 40});
  auto* img = iconW->GetNode().AddComponent<Image>();
  img->raycastTarget = false;
  img->preserveAspect = true;
  Widget* textW = Widget::Create(scene, &line->GetNode(), "Text");
  // Keeps 48 units free on the icon's side: its 40 units of width and a gap of 8.
  textW->Stretch(right ? 0 : 48, 0, right ? 48 : 0, 0);
  auto* txt = textW->GetNode().AddComponent<Text>();
  txt->fontSize = 32;
  txt->bold = true;
  txt->wrap = false;
  txt->alignment = right ? Text::HorizontalAlignments::RIGHT : Text::HorizontalAlignments::LEFT;
  auto* info = line->GetNode().AddComponent<UIPrestigeInfo>();
  info->SetWidgets(img, txt);
  return info;
}

}  // namespace ev
