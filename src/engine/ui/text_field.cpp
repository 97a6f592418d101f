/*
 * Edits a single string from the frame's typed input and writes the result into a label. One
 * static reference, shared by all fields, says which field is being edited, and
 * Input::textCaptured is set and cleared along with it. Focus saves the text so that Escape or
 * OnDisable can restore it, ProcessTyping sends the frame's input to the focused field, and Blur
 * ends the edit. The label holds only a rendering made by Refresh, so code that changes the text
 * must call Refresh afterwards.
 */
#include "engine/ui/text_field.h"

#include <nlohmann/json.hpp>

#include "engine/asset_database.h"
#include "engine/input.h"
#include "engine/prefab.h"
#include "engine/ui/text.h"

namespace ev {

EV_REGISTER_COMPONENT(TextField, "TextField");

namespace {
Ref<TextField>& FocusRef() {
  static Ref<TextField> focused;
  return focused;
}
}  // namespace

TextField* TextField::Focused() { return FocusRef().Get(); }

void TextField::ClearFocus() {
  FocusRef() = nullptr;
  Input::textCaptured = false;
}

void TextField::SetText(std::string value) {
  if (IsFocused()) return;
  if (value.size() > maxLength) value.resize(maxLength);
  text = std::move(value);
  Refresh();
}

void TextField::SetLabel(Text* l) {
  label = l;
  if (l) l->richText = false;  // typed text is shown as typed, never read as markup
  Refresh();
}

void TextField::Focus() {
  if (IsFocused() || !IsInteractable()) return;
  // The old field must blur before the reference moves on: Blur returns early for a field that is
  // not focused, which would leave the cursor in its label.
  if (TextField* other = Focused()) other->Blur();
  FocusRef() = this;
  Input::textCaptured = true;
  textBeforeEdit = text;
  Refresh();
}

void TextField::Blur() {
  if (!IsFocused()) return;
  // Focus goes first, so that Refresh draws the label without the cursor.
  ClearFocus();
  Refresh();
}

void TextField::OnDisable() {
  Selectable::OnDisable();
  // A field that goes away mid-edit keeps what it had before.
  if (IsFocused()) {
    // Restored before Blur, whose Refresh copies the text into the label.
    text = textBeforeEdit;
    Blur();
  }
}

void TextField::PointerPressed(Selectable* hit) {
  if (TextField* f = Focused(); f && hit != f) f->Blur();
}

void TextField::ProcessTyping() {
  if (TextField* f = Focused()) f->TakeTyping();
  else Input::textCaptured = false;  // the field went away with the keyboard
}

void TextField::TakeTyping() {
  bool changed = false;
  for (char c : Input::typedText) {
    // Bytes above 0x7e are dropped whether char is signed or not: as signed values those from 0x80
    // up are negative and fail the first test.
    if (c < 0x20 || c > 0x7e || text.size() >= maxLength) continue;
    text += c;
    changed = true;
  }
  // Runs after the typed characters, so when both arrive in one frame it removes the newest one.
  if (Input::TextKeyDown("Backspace") && !text.empty()) {
    text.pop_back();
    changed = true;
  }
  const bool submit = Input::TextKeyDown("Return");
  const bool cancel = Input::TextKeyDown("Escape");
  // The keys were the field's: nobody else reads them this frame, even after it lets go.
  Input::keysDown.clear();
  Input::typedText.clear();
  // Escape wins when Return comes in the same frame, and onSubmit is not raised.
  if (cancel) {
    text = textBeforeEdit;
    Blur();
    return;
  }
  if (submit) {
    // Blurs before raising, so a handler may call SetText, which a focused field ignores.
    Blur();
    onSubmit.Raise(text);
    return;
  }
  if (changed) Refresh();
}

void TextField::Refresh() {
  Text* l = label.Get();
  if (!l) return;
  if (!IsFocused() && text.empty()) {
    l->text = placeholder;
    l->color = placeholderColor;
    return;
  }
  std::string shown = IsFocused() ? text + "|" : text;
  // The cursor counts towards the limit. With shownLength 10 and 15 characters, "..." plus the
  // last 7 makes 10. Limits of 1 to 3 cut nothing, which also keeps the unsigned subtraction from
  // wrapping.
  if (shownLength > 3 && shown.size() > shownLength) shown = "..." + shown.substr(shown.size() - (shownLength - 3));
  l->text = shown;
  l->color = textColor;
}

void TextField::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  ReadSelectableFields(f);
  text = JsonGet<std::string>(f, "text", "");
  placeholder = JsonGet<std::string>(f, "placeholder", "");
  maxLength = JsonGet<size_t>(f, "maxLength", maxLength);
  shownLength = JsonGet<size_t>(f, "shownLength", shownLength);
}

}  // namespace ev
