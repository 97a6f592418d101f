// The system clipboard as the game sees it: text in, text out. The window installs SDL's
// clipboard; headless runs and tests use an in-process stand-in holding one text.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace ev {

struct Clipboard {
  // False when the text could not be placed on the clipboard.
  static bool SetText(const std::string& text);
  // Nothing when the clipboard cannot be read; "" when it holds no text.
  static std::optional<std::string> GetText();

  using Setter = std::function<bool(const std::string&)>;
  using Getter = std::function<std::optional<std::string>()>;
  // The device's clipboard (the window); nulls bring back the stand-in.
  static void SetBackend(Setter set, Getter get);
  static bool HasBackend();
  // Empties the stand-in (the device's clipboard belongs to the desktop, not to a run).
  static void Reset();
};

}  // namespace ev
