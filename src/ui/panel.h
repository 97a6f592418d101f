// A panel: a full-screen or overlay group of widgets shown and hidden as a whole. Closed
// panels are transparent and let the pointer through (or, with FullyClose, inactive).
// Components on the panel's node that implement IPanelView hear every opening and closing;
// that is how screen controllers refresh themselves.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/ui/canvas_group.h"

namespace ev {

class Widget;

class IPanelView {
 public:
  virtual ~IPanelView() = default;
  virtual void ShowPanel() {}
  virtual void HidePanel() {}
};

class Panel : public Component {
 public:
  using Callback = std::function<void()>;

  // Takes part in the current/previous tracking of PanelManager.
  bool CanClosePanel = false;
  // Closing deactivates the node rather than only hiding it.
  bool FullyClose = false;

  // One-shot callbacks: run on the next opening (closing), then forgotten. Both lists are
  // also forgotten when the panel's node becomes inactive.
  void AddOnOpen(Callback cb) { onOpen.push_back(std::move(cb)); }
  void AddOnClose(Callback cb) { onClose.push_back(std::move(cb)); }
  size_t PendingOnOpen() const { return onOpen.size(); }
  size_t PendingOnClose() const { return onClose.size(); }

  bool IsOpen() const { return isOpen; }
  CanvasGroup* Group() const { return group.Get(); }
  Widget* Rect() const;

  void OpenPanel();
  void ClosePanel();
  // IPanelView::ShowPanel / HidePanel on every component of the node.
  void NotifyShow();
  void NotifyHide();

  // A node with a stretched Widget, a CanvasGroup and a Panel (closed until shown).
  static Panel* Create(Scene& scene, Node* parent, const std::string& name, bool canClosePanel = false,
                       bool fullyClose = false);

  // Fields: "CanClosePanel", "FullyClose".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDisable() override;

 private:
  static void RunOnce(std::vector<Callback>& list);
  void SetGroupVisible(bool visible);
  std::vector<Callback> onOpen, onClose;
  bool isOpen = false;
  Ref<CanvasGroup> group;
};

}  // namespace ev
