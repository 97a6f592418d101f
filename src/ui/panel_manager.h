// Finds every panel at start-up (the direct children of its own node and of ExtraRoots),
// shows exactly one start panel, switches panels by object or by name, remembers the
// current and the previous panel for going back and announces every opening and closing.
//
// Names: a lookup by name takes the first panel whose node name equals the name or
// "[Panel] " + the name, so ShowPanel("Game HUD") and ShowPanel("[Panel] Game HUD") agree.
// A name that matches nothing does nothing and is reported once.
//
// Slides: an animated switch slides the incoming panel in from direction x its width and the
// panel that was current out the other way, over 1/animationSpeed seconds of game time. The
// incoming panel is opened as its slide starts and the outgoing one closed when its slide
// ends, so a slid-in panel is never left invisible.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/singleton.h"
#include "ui/panel.h"

namespace ev {

class PanelManager : public Singleton<PanelManager> {
 public:
  static constexpr const char* kPrefix = "[Panel] ";

  float animationSpeed = 3.0f;

  static Event<Panel*>& OnPanelOpened();
  static Event<Panel*>& OnPanelClosed();

  void SetStartPanel(Panel* p) { startPanel = p; }
  Panel* StartPanel() const { return startPanel.Get(); }
  void AddExtraRoot(Node* root);

  // Last opened panel with CanClosePanel.
  Panel* CurrentPanel() const { return currentPanel.Get(); }
  // The panel that was current before the current one.
  Panel* LastPanel() const { return lastPanel.Get(); }
  // Last panel opened by any call; cleared by HidePanel.
  Panel* LastOpened() const { return lastOpened.Get(); }
  // All panels, in the order of their roots and children.
  std::vector<Panel*> PanelList() const;

  // The core switch.
  void ShowPanel(Panel* panel, bool disableOthers, bool animate, int direction);
  void ShowPanel(Panel* panel) { ShowPanel(panel, true, false, 1); }
  void ShowPanel(const std::string& name);
  // Opens on top of what is open.
  void ShowPanelKeepOthers(Panel* panel) { ShowPanel(panel, false, false, 1); }
  void ShowPanelKeepOthers(const std::string& name);
  void ShowPanelBackwards(const std::string& name);
  void ShowLastPanel(bool animate);
  // The back arrow of a full screen: the screen `from` was opened from when `from` is the
  // current panel, else the panel named fallback. The screen left behind is not kept as a
  // step back, so pressing back again goes on to the fallback instead of swapping two
  // screens for ever.
  void GoBack(const Panel* from, const std::string& fallback);
  // Closes the panel, raises OnPanelClosed, clears LastOpened; a CanClosePanel panel that was
  // current hands "current" back to the previous panel.
  void HidePanel(Panel* panel);
  void HidePanel(const std::string& name);
  // Closes the panel and raises OnPanelClosed; current and previous stay.
  void HidePanelKeepCurrent(Panel* panel);

  // The first panel whose node name contains name.
  Panel* GetPanel(const std::string& name) const;
  // Exact name or "[Panel] " + name; null (reported once per name) when none matches.
  Panel* FindPanel(const std::string& name) const;

  bool IsSliding(const Panel* panel) const;
  // Re-reads the roots for panels (keeps the order of roots and children). Panels made by
  // scene steps after the manager are found by the scan at Start.
  void CollectPanels();
  // A panel outside the roots; added after them. Hidden at once if the manager has started.
  void RegisterPanel(Panel* panel);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Slide {
    Ref<Panel> panel;
    float from = 0, to = 0, t = 0;
    bool closeAtEnd = false;
  };
  void StartSlide(Panel* panel, float from, float to, bool closeAtEnd);
  void CancelSlide(Panel* panel);
  static void SetSlideX(Panel* panel, float x);
  static float Width(Panel* panel);
  void Open(Panel* panel);

  Ref<Panel> startPanel, currentPanel, lastPanel, lastOpened;
  std::vector<Ref<Node>> extraRoots;
  std::vector<Ref<Panel>> panels;
  std::vector<Ref<Panel>> registered;
  std::vector<Slide> slides;
  mutable std::set<std::string> reportedNames;
  bool started = false;
};

}  // namespace ev
