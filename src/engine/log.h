// Logging for the whole game. Warnings carry the game's exact texts, so tests
// capture them through LogCapture instead of scraping stderr.
#pragma once
#include <string>
#include <vector>
#include <memory>

namespace ev {

namespace Log {
void Info(const std::string& text);
void Warning(const std::string& text);
void Error(const std::string& text);
// Silences console output (headless runs that print their own summary); captures still see lines.
void SetConsoleLevel(int level);  // 0 info, 1 warning, 2 error, 3 off
}  // namespace Log

// While alive, records every log line. Nesting is allowed.
class LogCapture {
 public:
  struct Line {
    std::string level;  // "info", "warning", "error"
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const;
  // Number of lines (any level) whose text contains the fragment.
  int Count(const std::string& fragment) const;
  bool Contains(const std::string& fragment) const { return Count(fragment) > 0; }
  int WarningsAndErrors() const;
  void Clear();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl;
};

}  // namespace ev
