/*
 * Routes text to installed backend functions, or to one in-process string without them; setter and
 * getter are checked separately, so either can fall back alone.
 */
#include "engine/services/clipboard.h"

#include "engine/process_reset.h"

namespace ev {

namespace {
struct State {
  std::string standIn;
  Clipboard::Setter set;
  Clipboard::Getter get;
};
State& S() {
  static State s;
  return s;
}
EV_PROCESS_RESET("clipboard", [] { Clipboard::Reset(); });
}  // namespace

bool Clipboard::SetText(const std::string& text) {
  if (S().set) return S().set(text);
  S().standIn = text;
  return true;
}

std::optional<std::string> Clipboard::GetText() {
  if (S().get) return S().get();
  return S().standIn;
}

void Clipboard::SetBackend(Setter set, Getter get) {
  S().set = std::move(set);
  S().get = std::move(get);
}
bool Clipboard::HasBackend() { return static_cast<bool>(S().set); }
void Clipboard::Reset() { S().standIn.clear(); }

}  // namespace ev
