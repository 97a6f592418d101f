/*
 * Builds the live-operations interface in two passes and connects it to the singletons behind it.
 * BuildLiveOpsScreens needs a PanelManager and does nothing without one; BuildLiveOpsOverlays
 * finds the events button by its path, so the menu bar must stand by then. The small view
 * components copy state from the logic each frame, while click handlers look up their singleton at
 * the click and do nothing if it is absent. Missing optional content is logged and its part left
 * out.
 */
#include "ui/liveops/liveops_views.h"

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/time.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "liveops/event_manager.h"
#include "liveops/push_notifications.h"
#include "liveops/tutorial.h"
#include "liveops/ui_event_panel.h"
#include "liveops/ui_in_app_review_prompt.h"
#include "ui/android_input_handler.h"
#include "ui/common/ui_build.h"
#include "ui/hud/game_hud.h"
#include "ui/liveops/tutorial_overlay_view.h"
#include "ui/liveops/ui_event_panel_view.h"
#include "ui/liveops/ui_task_bar_view.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/settings/ui_settings_panel.h"

namespace ev {

namespace {

// The event button's mark and countdown on the menu bar's "events" button.
class UIEventButtonView : public Component {
 public:
  Ref<Text> label, mark;
  Ref<Image> icon;
  void Update() override {
    // The state is computed anew each frame, so the mark and the countdown need no change events.
    const UIEventPanel::ButtonState b = UIEventPanel::BuildButton();
    if (Text* m = mark.Get()) m->GetNode().SetActive(b.exclamation);
    if (Text* l = label.Get()) l->text = b.text;
    if (Image* i = icon.Get()) {
      // Fades to its target over a quarter of a second.
      const float step = static_cast<float>(Time::unscaledDeltaTime / 0.25 * 0.5);
      // The step comes to 2 alpha units per second, so a change of 0.5 takes 0.25 s. With a 0.05 s
      // frame the step is 0.1, and going from 0.5 to 1 takes five frames. The min and max stop it
      // at the target instead of swinging around it. Unscaled time keeps the fade running when
      // game time is slowed or stopped.
      i->color.a = i->color.a < b.iconAlpha ? std::min(b.iconAlpha, i->color.a + step) : std::max(b.iconAlpha, i->color.a - step);
    }
  }
};

// The review question: drawn from UIInAppReviewPrompt; its texts come from the prefab of
// the same name ("Question", "Accept", "Cancel").
class UIReviewPromptView : public Component {
 public:
  Ref<Node> box;
  void LateUpdate() override {
    const UIInAppReviewPrompt* p = UIInAppReviewPrompt::Ins();
    // A missing prompt counts as not shown. SetActive is called just when the state differs, not
    // on each frame.
    if (Node* b = box.Get(); b && b->ActiveSelf() != (p && p->IsShown())) b->SetActive(p && p->IsShown());
  }
};

void BuildReviewQuestion(Scene& scene, AssetDatabase& db) {
  // These texts stand when the prefab or its component is missing.
  std::string question = "Enjoying the climb? Tell us what you think!", accept = "Rate it", cancel = "Not now";
  if (const Prefab* p = db.Get<Prefab>("P_UIInAppReviewPrompt"))
    if (const json* f = p->FindComponent("UIInAppReviewPrompt")) {
      // The current text is passed as the fallback, so a prefab that sets one field keeps the
      // defaults for the others.
      question = JsonGet<std::string>(*f, "Question", question);
      accept = JsonGet<std::string>(*f, "Accept", accept);
      cancel = JsonGet<std::string>(*f, "Cancel", cancel);
    }
  Canvas* canvas = Canvas::Create(scene, "ReviewCanvas", 70);
  // The view sits on the canvas node, not on the part it hides; on the hidden node its LateUpdate
  // would stop and could not show the question again.
  auto* view = canvas->GetNode().AddComponent<UIReviewPromptView>();
  Image* shade = ui::Block(&canvas->GetNode(), "ReviewPrompt", ui::Palette::Shade);
  shade->raycastTarget = true;
  ui::Fill(&shade->GetNode());
  Image* box = ui::Block(&shade->GetNode(), "Box", ui::Palette::Surface);
  ui::At(&box->GetNode(), {0.5f, 0.5f}, {0, 0}, {900, 520});
  Text* q = ui::Label(&box->GetNode(), "Question", question, ui::Fonts::Body);
  ui::TopStrip(&q->GetNode(), 40, 220, 40);
  Button* yes = ui::MakeButton(&box->GetNode(), "AcceptButton", accept, ui::Palette::Accent);
  ui::At(&yes->GetNode(), {0.5f, 0}, {-210, 100}, {360, 120});
  Button* no = ui::MakeButton(&box->GetNode(), "CancelButton", cancel, ui::Palette::SurfaceHigh);
  ui::At(&no->GetNode(), {0.5f, 0}, {210, 100}, {360, 120});
  yes->onClick.Subscribe([] {
    if (UIInAppReviewPrompt* p = UIInAppReviewPrompt::Ins()) p->AcceptReview();
  });
  no->onClick.Subscribe([] {
    if (UIInAppReviewPrompt* p = UIInAppReviewPrompt::Ins()) p->CancelReview();
  });
  // Points at the shade, the parent of the question box, so the dimming and the box appear and
  // vanish together.
  view->box = &shade->GetNode();
  shade->GetNode().SetActive(false);
}

void BuildEventButton(Scene& scene) {
  // The lookup depends on these exact node names; renaming the canvas, the bar or the button drops
  // the countdown with just an info line in the log.
  Node* button = scene.Find("Canvas/MainMenu/events");
  if (!button) return Log::Info("No events button on the menu bar; the event shows no countdown there");
  auto* v = button->AddComponent<UIEventButtonView>();
  // The icon is optional: without it the mark and the countdown still work and the fade is
  // skipped.
  if (Node* icon = button->Find("Icon")) v->icon = icon->GetComponent<Image>();
  Text* mark = ui::Label(button, "Exclamation", "!", ui::Fonts::Heading, ui::Palette::Bad);
  mark->bold = true;
  ui::At(&mark->GetNode(), {1, 1}, {-22, -30}, {40, 60});
  // Starts empty and is filled by the view's Update.
  Text* label = ui::Label(button, "Countdown", "", 22, ui::Palette::Text);
  ui::At(&label->GetNode(), {0.5f, 1}, {0, 20}, {200, 60});
  v->mark = mark;
  v->label = label;
}

// The event's research page gets the tab back to the event page (it is alone in its tab group).
void BuildEventUpgradesTab(PanelManager& pm) {
  // The page is looked up by name among the manager's panels, so it must be there before this
  // runs. Its absence is a normal case and logged as info, whereas a page without its tab row is a
  // warning.
  Panel* page = pm.GetPanel(UIEventPanel::kUpgradesPanelName);
  if (!page) return Log::Info("No event research page in the content; the event screen has no upgrades");
  Node* tabs = page->GetNode().Find("Tabs");
  if (!tabs) return Log::Warning("The event research page has no tab row; it has no way back to the event page");
  Button* back = ui::MakeButton(tabs, "EventTab", UIEventPanel::kEventTabLabel, ui::Palette::SurfaceHigh);
  back->GetComponent<Widget>()->SetSize({320, 90});
  back->onClick.Subscribe([] { UIEventPanel::ShowEventScreen(); });
}

}  // namespace

void BuildLiveOpsScreens(Scene& scene, AssetDatabase&) {
  PanelManager* pm = PanelManager::Ins();
  if (!pm) return;
  // The event panel is created under the manager's node, like the other panels.
  UIEventPanelView::Create(scene, &pm->GetNode());
  BuildEventUpgradesTab(*pm);
  // The task bar belongs to the game screen, so without a HUD it is left out and the event screen
  // is still built.
  if (GameHud* hud = GameHud::Ins()) UITaskBarView::Create(scene, &hud->GetNode());
}

void BuildLiveOpsOverlays(Scene& scene, AssetDatabase& db) {
  BuildEventButton(scene);
  TutorialOverlayView::Create(scene);
  BuildReviewQuestion(scene, db);
  // The settings' switch goes through the notifications, which store it and cancel what is pending.
  UISettingsPanel::PushNotesToggle = [] {
    // Looked up when the switch is used, so the notifications may be created after this hook is
    // set.
    if (PushNotifications* p = PushNotifications::Ins()) p->TogglePushNotes();
  };
  // Without a tutorial the answer is false, which leaves the back key to its normal handling.
  AndroidInputHandler::TutorialActive = [] {
    const Tutorial* t = Tutorial::Ins();
    return t && t->IsActive();
  };
}

}  // namespace ev
