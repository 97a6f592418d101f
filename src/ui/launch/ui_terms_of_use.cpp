/*
 * Builds one panel holding two cards, terms and opt-out, and stores the player's answer in
 * PreferenceStore. CheckCanGoOn is the entry: it passes on a stored answer or opens the terms
 * card. From there the toggles enable their confirm buttons, and ConfirmTerms or ConfirmOptOut
 * saves the answer, closes the panel and sets mayGoOn, which a waiting caller can read through
 * MayGoOn. ShowOptOut and BackToTerms swap the cards, keeping one active at a time.
 */
#include "ui/launch/ui_terms_of_use.h"

#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/services/ad_mediation.h"
#include "engine/services/install_attribution.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget.h"
#include "ui/common/link_settings.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"
#include "ui/ui_go_back.h"

namespace ev {

namespace {
constexpr const char* kTermsBody =
    "Embervault keeps your progress on this device. To improve the game we may share anonymous "
    "usage data with our partners.\n\nPlease read the terms of use and the privacy policy. You can "
    "opt out of data sharing now or later in the settings.";
constexpr const char* kOptOutBody =
    "If you opt out, Embervault shares no usage data with anyone and turns off install "
    "attribution. The game plays exactly the same.";

// The inner block is inset by 6 on each side, so the outer one shows as a thin border. Callers add
// their content to the returned outer node, next to "Inner".
Node* Card(Node* parent, const std::string& name) {
  Image* frame = ui::Block(parent, name, ui::Palette::Edge);
  ui::At(&frame->GetNode(), {0.5f, 0.5f}, {0, 40}, {960, 1400});
  Image* inner = ui::Block(&frame->GetNode(), "Inner", ui::Palette::Surface);
  ui::Fill(&inner->GetNode(), 6, 6, 6, 6);
  frame->raycastTarget = true;  // the card takes the pointer, nothing behind it is pressed
  return &frame->GetNode();
}
}  // namespace

// A missing key reads as 0, so a new player counts as not having answered.
bool UITermsOfUse::HasAccepted() { return PreferenceStore::Current().GetInt(kAcceptedKey, 0) != 0; }
bool UITermsOfUse::HasOptedOut() { return PreferenceStore::Current().GetInt(kOptedOutKey, 0) != 0; }

UITermsOfUse* UITermsOfUse::Create(Scene& scene, Node* parent) {
  Panel* panel = Panel::Create(scene, parent, kPanelName);
  Node* root = &panel->GetNode();
  Image* shade = ui::Block(root, "Shade", ui::Palette::Shade);
  // The shade fills the panel and takes the pointer too, so a press beside the card does not reach
  // the screen behind.
  shade->raycastTarget = true;
  ui::Fill(&shade->GetNode());

  // The terms screen.
  Node* terms = Card(root, "Terms");
  ui::Label(terms, "Title", "Welcome, keeper", ui::Fonts::Title, ui::Palette::Accent)->bold = true;
  ui::TopStrip(terms->Find("Title"), 50, 110);
  Text* body = ui::Label(terms, "Body", kTermsBody, ui::Fonts::Body, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  body->verticalAlignment = Text::VerticalAlignments::TOP;
  ui::TopStrip(&body->GetNode(), 190, 520, 60);
  Button* privacy = ui::MakeButton(terms, "PrivacyLink", "Privacy policy", ui::Palette::SurfaceHigh, ui::Fonts::Small);
  ui::At(&privacy->GetNode(), {0.5f, 1}, {-220, -740}, {400, 100});
  Button* termsLink = ui::MakeButton(terms, "TermsLink", "Terms of use", ui::Palette::SurfaceHigh, ui::Fonts::Small);
  ui::At(&termsLink->GetNode(), {0.5f, 1}, {220, -740}, {400, 100});
  Toggle* agree = ui::MakeCheckBox(terms, "AgreeToggle", "I agree to the terms of use and the privacy policy", false);
  ui::TopStrip(&agree->GetNode(), 880, 140, 60);
  // The label matches the unticked toggle above; SetAgreeChecked changes both together from then
  // on.
  Button* agreeButton = ui::MakeButton(terms, "AgreeButton", kAgreeUnchecked, ui::Palette::Accent, ui::Fonts::Small);
  ui::TopStrip(&agreeButton->GetNode(), 1060, 130, 60);
  Button* optOut = ui::MakeButton(terms, "OptOutButton", "Opt out of data sharing", ui::Palette::SurfaceHigh,
                                  ui::Fonts::Small);
  ui::TopStrip(&optOut->GetNode(), 1220, 110, 160);

  // The opt-out screen.
  Node* opt = Card(root, "OptOut");
  ui::Label(opt, "Title", "Opt out", ui::Fonts::Title, ui::Palette::Accent)->bold = true;
  ui::TopStrip(opt->Find("Title"), 50, 110);
  Text* optBody = ui::Label(opt, "Body", kOptOutBody, ui::Fonts::Body, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  optBody->verticalAlignment = Text::VerticalAlignments::TOP;
  ui::TopStrip(&optBody->GetNode(), 190, 420, 60);
  Toggle* optToggle = ui::MakeCheckBox(opt, "OptOutToggle", "Do not share my data", false);
  ui::TopStrip(&optToggle->GetNode(), 700, 140, 60);
  Button* confirm = ui::MakeButton(opt, "ConfirmButton", "Confirm and play", ui::Palette::Accent);
  ui::TopStrip(&confirm->GetNode(), 900, 130, 60);
  Button* back = ui::MakeButton(opt, "BackButton", "Back", ui::Palette::SurfaceHigh);
  ui::TopStrip(&back->GetNode(), 1080, 120, 200);
  auto* goBack = opt->AddComponent<UIGoBack>();
  // The opt-out card decides (the panel's own node stays active while closed); a closed
  // panel's buttons are not interactable, so the handler never acts then.
  goBack->CloseButton = back;
  goBack->ObjectToCheck = opt;

  // Added once both cards stand. The references are filled in after AddComponent, so Awake must
  // not use them; it just registers the instance.
  auto* t = root->AddComponent<UITermsOfUse>();
  t->termsScreen = terms;
  t->optOutScreen = opt;
  t->agreeToggle = agree;
  t->optOutToggle = optToggle;
  t->agreeButton = agreeButton;
  t->confirmOptOutButton = confirm;

  agree->onValueChanged.Subscribe([t](bool on) { t->SetAgreeChecked(on); });
  optToggle->onValueChanged.Subscribe([t](bool on) { t->SetOptOutChecked(on); });
  agreeButton->onClick.Subscribe([t] { t->ConfirmTerms(); });
  optOut->onClick.Subscribe([t] { t->ShowOptOut(); });
  confirm->onClick.Subscribe([t] { t->ConfirmOptOut(); });
  back->onClick.Subscribe([t] { t->BackToTerms(); });
  // The settings are looked up at the click, not while building; with none present the button does
  // nothing.
  privacy->onClick.Subscribe([] {
    if (auto* l = LinkSettings::Current()) LinkSettings::Open(l->PrivacyPolicyUrl, "privacy policy");
  });
  termsLink->onClick.Subscribe([] {
    if (auto* l = LinkSettings::Current()) LinkSettings::Open(l->TermsUrl, "terms of use");
  });
  // Sets the starting state: both toggles off, both confirm buttons disabled, the terms card
  // active and the opt-out card hidden.
  t->BackToTerms();
  return t;
}

void UITermsOfUse::Awake() { SetIns(this); }

void UITermsOfUse::OnDestroy() {
  // Cleared just when this is still the registered instance, so destroying an old panel does not
  // unregister a newer one.
  if (Ins() == this) SetIns(nullptr);
}

bool UITermsOfUse::CheckCanGoOn() {
  // Either stored answer is enough, including one given in an earlier session.
  if (HasAccepted() || HasOptedOut()) {
    mayGoOn = true;
    return true;
  }
  // Switches cards before opening, so a panel last left on the opt-out card comes up on the terms.
  // The false result stands for this call; a later confirmation is seen through MayGoOn.
  BackToTerms();
  Open();
  return false;
}

void UITermsOfUse::SetAgreeChecked(bool checked) {
  // Set without notifying, because this method is itself the toggle's change handler and a
  // notifying set would call back into it. It also lets code change the tick and keep the button
  // in step.
  if (Toggle* t = agreeToggle.Get()) t->SetIsOnWithoutNotify(checked);
  if (Button* b = agreeButton.Get()) {
    b->interactable = checked;
    if (Text* label = ui::ButtonLabel(b)) label->text = checked ? kAgreeChecked : kAgreeUnchecked;
  }
}

void UITermsOfUse::ConfirmTerms() {
  // Checks the toggle again instead of relying on the button being disabled, since this method is
  // public and can be called without a click. A missing toggle counts as not agreed.
  if (Toggle* t = agreeToggle.Get(); !t || !t->IsOn()) return;
  PreferenceStore::Current().SetInt(kAcceptedKey, 1);
  // Saved at once, so the answer does not depend on some later save.
  PreferenceStore::Current().Save();
  Log::Info("Terms of use accepted");
  Close();
  mayGoOn = true;
}

void UITermsOfUse::ShowOptOut() {
  SetAgreeChecked(false);
  SetOptOutChecked(false);
  if (Node* n = termsScreen.Get()) n->SetActive(false);
  if (Node* n = optOutScreen.Get()) n->SetActive(true);
}

void UITermsOfUse::BackToTerms() {
  SetOptOutChecked(false);
  // Passes the toggle's own value back in, which keeps an existing tick and brings the button's
  // state and label in line with it.
  SetAgreeChecked(agreeToggle && agreeToggle->IsOn());
  if (Node* n = optOutScreen.Get()) n->SetActive(false);
  if (Node* n = termsScreen.Get()) n->SetActive(true);
}

bool UITermsOfUse::OptOutShown() const {
  // Tells which card is selected, not whether the panel is open: the card's own flag can stay set
  // while the panel is closed.
  Node* n = optOutScreen.Get();
  return n && n->ActiveSelf();
}

void UITermsOfUse::SetOptOutChecked(bool checked) {
  if (Toggle* t = optOutToggle.Get()) t->SetIsOnWithoutNotify(checked);
  if (Button* b = confirmOptOutButton.Get()) b->interactable = checked;
}

void UITermsOfUse::ConfirmOptOut() {
  // The same guard as in ConfirmTerms: without a tick nothing is stored and no service is told.
  if (Toggle* t = optOutToggle.Get(); !t || !t->IsOn()) return;
  PreferenceStore::Current().SetInt(kOptedOutKey, 1);
  PreferenceStore::Current().Save();
  AdMediationService& ads = AdMediationService::Current();
  // The stored key covers later sessions; these calls apply the choice to the running one. The
  // accepted key is left alone, as the opt-out by itself lets the player go on.
  ads.SetConsent(false);
  ads.SetMetaData("do_not_sell", "true");
  InstallAttributionService::Current().Stop();
  Log::Info("Opted out of data sharing");
  Close();
  mayGoOn = true;
}

void UITermsOfUse::OpenOptOutScreen() {
  // Opens whatever the stored answers are, so a player who has already accepted can still opt out.
  // ShowOptOut then replaces the terms card.
  Open();
  ShowOptOut();
}

void UITermsOfUse::Open() {
  Panel* p = MyPanel();
  if (!p) return;
  // Goes through the manager when there is one and keeps the other panels open, so the pop-up lies
  // over the current screen. Without a manager the panel is opened directly.
  if (PanelManager* pm = PanelManager::Ins()) pm->ShowPanelKeepOthers(p);
  else p->OpenPanel();
}

void UITermsOfUse::Close() {
  Panel* p = MyPanel();
  if (!p) return;
  // Mirrors Open, so a panel shown through the manager is also hidden through it.
  if (PanelManager* pm = PanelManager::Ins()) pm->HidePanel(p);
  else p->ClosePanel();
}

}  // namespace ev
