// A one-line text entry. A click gives it the keyboard (one field at a time): typed
// characters are added at the end, Backspace takes the last one off, Return hands the text
// on (onSubmit) and lets the keyboard go, Escape puts the text back as it was and lets go.
// A press anywhere else lets go and keeps the text. While a field has the keyboard the
// game's own keys (Space, the back key) stay quiet.
//
// Only printable ASCII is taken (addresses, names); anything else typed is dropped.
#pragma once
#include <string>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/ui/selectable.h"

namespace ev {

class Text;

class TextField : public Selectable {
 public:
  Event<const std::string&> onSubmit;
  size_t maxLength = 200;
  // Characters the box has room for (0: no limit); a longer text shows its end after "...".
  size_t shownLength = 0;
  std::string placeholder;  // shown dimmed while empty and not being edited
  Color textColor{1, 1, 1, 1};
  Color placeholderColor{0.6f, 0.6f, 0.6f, 1};

  const std::string& GetText() const { return text; }
  // Sets the text without raising anything (ignored while the player is editing it).
  void SetText(std::string value);
  void SetLabel(Text* label);

  bool IsFocused() const { return Focused() == this; }
  void Focus();
  void Blur();
  static TextField* Focused();
  // The interface input's hooks: a press that lands elsewhere, and this frame's typing.
  static void PointerPressed(Selectable* hit);
  static void ProcessTyping();
  static void ClearFocus();

  void Click() override { Focus(); }
  void Start() override { Refresh(); }
  void OnDisable() override;
  // Fields: "text", "placeholder", "maxLength", "shownLength" and the Selectable fields.
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;

 private:
  void TakeTyping();
  void Refresh();
  std::string text;
  std::string textBeforeEdit;
  Ref<Text> label;
};

}  // namespace ev
