/*
 * Polls the two device keys once per Update and turns a key-down into a static event. A back press
 * goes through PressBack, which scripts or widgets can call as well. CloseCurrentPanel is a
 * separate, direct way to the open panel's go-back handler and does not raise the event.
 */
#include "ui/android_input_handler.h"

#include "engine/input.h"
#include "engine/node.h"
#include "run/run_links.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/ui_go_back.h"

namespace ev {

Event<>& AndroidInputHandler::OnInputBack() {
  static Event<> e;
  return e;
}

Event<>& AndroidInputHandler::OnInputHome() {
  static Event<> e;
  return e;
}

bool AndroidInputHandler::IsTutorialActive() {
  return (TutorialActive && TutorialActive()) || RunLinks::TutorialActive();
}

void AndroidInputHandler::Awake() { SetIns(this); }

void AndroidInputHandler::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void AndroidInputHandler::PressBack() {
  // Must come before Raise, or the flag left by the previous press would make the handlers think
  // this one is taken.
  TriggeredMethod = false;
  OnInputBack().Raise();
}

void AndroidInputHandler::Update() {
  if (Input::GetKeyDown(kBackKey)) PressBack();
  if (Input::GetKeyDown(kHomeKey)) OnInputHome().Raise();
}

void AndroidInputHandler::OnDisable() {
  // The events are static and outlive this component, so their subscribers are dropped here by
  // hand.
  OnInputBack().Clear();
  OnInputHome().Clear();
}

void AndroidInputHandler::CloseCurrentPanel() {
  if (IsTutorialActive()) return;
  PanelManager* pm = PanelManager::Ins();
  Panel* current = pm ? pm->CurrentPanel() : nullptr;
  if (!current) return;
  if (auto* back = current->GetComponent<UIGoBack>()) back->Back();
}

}  // namespace ev
