/*
 * Mirrors the current tutorial entry onto a canvas of its own and sends taps and panel changes
 * back to the Tutorial. Create builds the parts hidden; LateUpdate then shows them while an entry
 * is current, narrows down which stay visible and places the bubble and the finger. The finger's
 * target is searched by name on the other enabled canvases each frame, so it follows objects that
 * move, appear or go away. No tutorial progress is kept here.
 */
#include "ui/liveops/tutorial_overlay_view.h"

#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "liveops/tutorial.h"
#include "ui/common/ui_build.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/audio/button_audio.h"

namespace ev {

namespace {
void Show(Node& n, bool on) {
  if (n.ActiveSelf() != on) n.SetActive(on);
}
// Depth-first: the first active node whose name is the wanted one.
Node* FindByName(Node* n, const std::string& name) {
  // An inactive node rules out its whole branch. Null is accepted, so searches can be nested: when
  // the outer one finds nothing, the inner one returns null as well.
  if (!n || !n->ActiveInHierarchy()) return nullptr;
  if (n->name == name) return n;
  for (Node* c : n->Children())
    if (Node* f = FindByName(c, name)) return f;
  return nullptr;
}
}  // namespace

TutorialOverlayView* TutorialOverlayView::Create(Scene& scene) {
  Canvas* canvas = Canvas::Create(scene, "TutorialCanvas", 60);
  Node* root = &canvas->GetNode();
  auto* v = root->AddComponent<TutorialOverlayView>();
  Image* bg = ui::Block(root, "Background", ui::Palette::Shade);
  bg->raycastTarget = true;
  ui::Fill(&bg->GetNode());
  bg->GetNode().AddComponent<Button>()->onClick.Subscribe([] {
    if (Tutorial* t = Tutorial::Ins()) t->BackgroundTapped();
  });
  bg->GetNode().AddComponent<ButtonAudio>();
  Image* bubble = ui::Block(root, "Bubble", ui::Palette::Text);
  bubble->raycastTarget = true;
  // The bubble takes the pointer itself, so it needs its own handler; without it a tap on the text
  // would not advance the tutorial.
  bubble->GetNode().AddComponent<Button>()->onClick.Subscribe([] {
    if (Tutorial* t = Tutorial::Ins()) t->BackgroundTapped();
  });
  bubble->GetNode().AddComponent<ButtonAudio>();
  Text* text = ui::Label(&bubble->GetNode(), "Text", "", ui::Fonts::Body, ui::Palette::Backdrop, Text::HorizontalAlignments::LEFT);
  ui::Fill(&text->GetNode(), 40, 60, 40, 30);
  Text* hint = ui::Label(&bubble->GetNode(), "Continue", "Tap to continue", 28, ui::Palette::AccentDark, Text::HorizontalAlignments::RIGHT);
  ui::At(&hint->GetNode(), {1, 0}, {-200, 30}, {360, 40});
  Image* finger = ui::Block(root, "Finger", ui::Palette::Accent);
  ui::At(&finger->GetNode(), {0, 0}, {0, 0}, {60, 90});
  Button* skip = ui::MakeButton(root, "SkipButton", "Skip tutorial", ui::Palette::SurfaceHigh, ui::Fonts::Small);
  ui::At(&skip->GetNode(), {1, 1}, {-20, -150}, {300, 90});
  skip->onClick.Subscribe([] {
    if (Tutorial* t = Tutorial::Ins()) t->Skip();
  });
  v->background = bg;
  v->bubble = bubble;
  v->finger = finger;
  v->text = text;
  v->hint = hint;
  v->skip = skip;
  // Just the children are hidden. The root stays active, because its LateUpdate is what shows them
  // again.
  for (Node* c : root->Children()) c->SetActive(false);  // hidden until a step shows
  return v;
}

void TutorialOverlayView::OnEnable() {
  // The subscriptions are held while the view is enabled and dropped in OnDisable, so a disabled
  // view passes on no panel changes.
  opened = Subscription(PanelManager::OnPanelOpened(), [](Panel* p) {
    // Panels are reported by node name, so an entry waiting for a panel depends on that name
    // staying the same.
    if (Tutorial* t = Tutorial::Ins(); t && p) t->NotifyPanelChanged(p->GetNode().name, true);
  });
  closed = Subscription(PanelManager::OnPanelClosed(), [](Panel* p) {
    if (Tutorial* t = Tutorial::Ins(); t && p) t->NotifyPanelChanged(p->GetNode().name, false);
  });
}
void TutorialOverlayView::OnDisable() {
  opened.Reset();
  closed.Reset();
}

Node* TutorialOverlayView::FindHighlighted() const {
  const Tutorial* t = Tutorial::Ins();
  if (!t) return nullptr;
  const Tutorial::Highlight& h = t->CurrentHighlight();
  using K = Tutorial::Highlight::Kinds;
  for (Canvas* c : Canvas::Enabled()) {
    // The overlay's own canvas is left out, so a node of the overlay is not taken for the target.
    if (&c->GetNode() == &GetNode()) continue;
    Node* root = &c->GetNode();
    Node* found = nullptr;
    switch (h.kind) {
      // Ends the whole search, not just this canvas, as there is nothing to look for.
      case K::NONE: return nullptr;
      // The claim button is looked for inside the task bar, because other screens have a node of
      // the same name.
      case K::CLAIM_BUTTON: found = FindByName(FindByName(root, "TaskBar"), "ClaimButton"); break;
      // The highlight holds the part after "Bomb": a name of "2" looks for "Bomb2".
      case K::BOMB_BUTTON: found = FindByName(root, "Bomb" + h.name); break;
      case K::OBJECT_BY_NAME: found = FindByName(root, h.name); break;
      case K::FIRST_RESEARCH_BUTTON: {
        Node* panel = FindByName(root, h.name);
        // Runs at most once, since n is cleared at the end; a panel that is absent or inactive
        // skips it and leaves found null.
        for (Node* n = panel; n && !found;) {
          // The first node carrying a button below the screen's content.
          std::vector<Node*> stack{n};
          // Nodes are taken from the front and children added at the back, so despite its name the
          // list works as a queue and the search goes level by level. A button directly under the
          // panel is found before one nested deeper, even in an earlier branch.
          while (!stack.empty() && !found) {
            Node* x = stack.front();
            stack.erase(stack.begin());
            // The name must contain "Research", which passes over tabs and other buttons on the
            // page. The panel itself is excluded, as its own name may contain the word too.
            if (x != panel && x->GetComponent<Button>() && x->name != "BackButton" && x->ActiveInHierarchy() &&
                x->name.find("Research") != std::string::npos)
              found = x;
            for (Node* ch : x->Children()) stack.push_back(ch);
          }
          n = nullptr;
        }
        break;
      }
    }
    // The first canvas with a match wins; the later ones are not searched.
    if (found) return found;
  }
  return nullptr;
}

void TutorialOverlayView::LateUpdate() {
  const Tutorial* t = Tutorial::Ins();
  const TutorialEntry* e = t ? t->CurrentEntry() : nullptr;
  // Switches all parts on or off first; the lines below then hide what this entry does not want.
  // Their order matters, as this line would undo them if it came later.
  for (Node* c : GetNode().Children()) Show(*c, e != nullptr);
  if (!e) return;
  if (Image* bg = background.Get()) {
    // ForceShowBackground wins when both flags are set.
    Show(bg->GetNode(), !e->HideBackground || e->ForceShowBackground);
    // Separate from visibility: the dimming can be shown and still let touches through to the
    // game.
    bg->raycastTarget = !e->PassthroughBG;
  }
  if (Image* b = bubble.Get()) {
    Show(b->GetNode(), e->ShowBubble);
    // The bubble hangs from the top edge or stands on the bottom one, and the offset is added to
    // that. An offset of 30 gives -490 at the top and 450 at the bottom.
    ui::At(&b->GetNode(), {0.5f, e->isAtTop ? 1.0f : 0.0f},
           {e->BubbleOffset.x, (e->isAtTop ? -520.0f : 420.0f) + e->BubbleOffset.y}, {980, 260});
  }
  if (Text* x = text.Get()) x->text = t->VisibleText();
  if (Text* x = hint.Get())
    Show(x->GetNode(), t->TextComplete() && e->ActiveBGButton && !e->HighlightedButtonTriggersNextStep);
  if (Button* s = skip.Get()) Show(s->GetNode(), t->CanBeSkipped());
  if (Image* f = finger.Get()) {
    Node* target = FindHighlighted();
    Widget* tw = target ? target->GetComponent<Widget>() : nullptr;
    // Without a target that has a widget there is no finger, even if ShowPointer is set.
    Show(f->GetNode(), tw != nullptr && (e->ShowPointer || t->CurrentHighlight().kind != Tutorial::Highlight::Kinds::NONE));
    if (tw) {
      const Rect r = tw->CanvasRect();
      // The finger is centred on the target, 10 above its top edge, or with FlipPointer 100 below
      // its lower edge. For a target at y 300 with height 80 that is 390 or 200. Pointer offsets
      // count in thousands, so 0.05 moves it by 50.
      const float dy = e->FlipPointer ? -100.0f : r.height + 10.0f;
      ui::At(&f->GetNode(), {0, 0}, {r.x + r.width / 2 + e->PointerOffset.x * 1000, r.y + dy + e->PointerOffset.y * 1000},
             {60, 90});
    }
  }
}

}  // namespace ev
