// The terms-of-use pop-up. A player who has accepted the terms or opted out of data sharing
// may go on at once and never sees it again; anyone else must tick "I agree" and confirm, or
// opt out on the opt-out screen (which replaces the terms screen until "Back").
//
// Node paths under the panel: Terms/{AgreeToggle, AgreeButton, OptOutButton, PrivacyLink,
// TermsLink}, OptOut/{OptOutToggle, ConfirmButton, BackButton}.
#pragma once
#include "engine/node.h"
#include "engine/singleton.h"
#include "ui/panel.h"

namespace ev {

class Button;
class Toggle;
class Text;

class UITermsOfUse : public Singleton<UITermsOfUse>, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Terms of Use";
  static constexpr const char* kAcceptedKey = "acceptedTerms";
  static constexpr const char* kOptedOutKey = "optedOut";
  static constexpr const char* kAgreeUnchecked = "Tap the \"I agree\" checkbox to continue";
  static constexpr const char* kAgreeChecked = "I agree, let's play!";

  // Builds the panel under parent (the PanelManager's node).
  static UITermsOfUse* Create(Scene& scene, Node* parent);

  static bool HasAccepted();
  static bool HasOptedOut();

  // The check: true when the player may go on; otherwise opens the terms screen.
  bool CheckCanGoOn();
  bool MayGoOn() const { return mayGoOn; }

  void SetAgreeChecked(bool checked);
  void ConfirmTerms();
  void ShowOptOut();
  void BackToTerms();
  void SetOptOutChecked(bool checked);
  void ConfirmOptOut();
  // Opens the pop-up straight at the opt-out screen (the settings' opt-out button).
  void OpenOptOutScreen();
  bool OptOutShown() const;

  Panel* MyPanel() const { return GetComponent<Panel>(); }

  void Awake() override;
  void OnDestroy() override;
  void ShowPanel() override {}

 private:
  void Open();
  void Close();
  Ref<Node> termsScreen, optOutScreen;
  Ref<Toggle> agreeToggle, optOutToggle;
  Ref<Button> agreeButton, confirmOptOutButton;
  bool mayGoOn = false;
};

}  // namespace ev
