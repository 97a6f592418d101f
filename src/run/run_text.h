// Fills "{0}", "{1}", ... placeholders of the game's texts.
#pragma once
#include <string>
#include <vector>

namespace ev {

struct RunText {
  // Placeholders without a value stay as they are.
  static std::string Format(const std::string& pattern, const std::vector<std::string>& values);
};

}  // namespace ev
