#include "run/run_text.h"

namespace ev {

// Copies the pattern once from left to right, so braces inside an inserted value are not expanded
// again. "{0}/{1}" with "3" and "10" gives "3/10".
std::string RunText::Format(const std::string& pattern, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const size_t close = pattern.find('}', i);
      if (close != std::string::npos && close > i + 1) {
        const std::string inner = pattern.substr(i + 1, close - i - 1);
        // At most three digits, which keeps stoi within range.
        bool digits = !inner.empty() && inner.size() < 4;
        for (char ch : inner) digits = digits && ch >= '0' && ch <= '9';
        if (digits) {
          const size_t idx = static_cast<size_t>(std::stoi(inner));
          if (idx < values.size()) {
            out += values[idx];
            // The loop's ++i then steps past the brace.
            i = close;
            continue;
          }
        }
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace ev
