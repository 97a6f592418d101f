/*
 * Sends each line first to the live captures and then to a stderr logger, which alone applies the
 * console level. The captures sit as weak pointers in one list behind a mutex, so a destroyed
 * LogCapture needs no deregistration: its entry expires and the next line logged sweeps it out.
 */
#include "engine/log.h"

#include <spdlog/spdlog.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <mutex>

namespace ev {

struct LogCapture::Impl {
  std::vector<Line> lines;
};

namespace {

// Built on first use, so logging works even from the initialisers of other files' globals.
std::mutex& CaptureMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::weak_ptr<LogCapture::Impl>>& Captures() {
  static std::vector<std::weak_ptr<LogCapture::Impl>> c;
  return c;
}

std::shared_ptr<spdlog::logger>& Logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto l = std::make_shared<spdlog::logger>("embervault", sink);
    l->set_pattern("[%l] %v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return logger;
}

void Emit(const char* level, spdlog::level::level_enum lvl, const std::string& text) {
  {
    // This block ends before the console write, so the lock is not held while the logger works.
    std::lock_guard<std::mutex> lock(CaptureMutex());
    auto& caps = Captures();
    caps.erase(std::remove_if(caps.begin(), caps.end(), [](auto& w) { return w.expired(); }), caps.end());
    for (auto& w : caps)
      if (auto c = w.lock()) c->lines.push_back({level, text});
  }
  // The text goes in as an argument, so braces in it are not read as format fields.
  Logger()->log(lvl, "{}", text);
}

}  // namespace

namespace Log {
void Info(const std::string& text) { Emit("info", spdlog::level::info, text); }
void Warning(const std::string& text) { Emit("warning", spdlog::level::warn, text); }
void Error(const std::string& text) { Emit("error", spdlog::level::err, text); }
void SetConsoleLevel(int level) {
  static const spdlog::level::level_enum map[] = {spdlog::level::info, spdlog::level::warn,
                                                  spdlog::level::err, spdlog::level::off};
  // Out-of-range levels go to the nearest end: 7 acts as off, -1 as info.
  Logger()->set_level(map[std::clamp(level, 0, 3)]);
}
}  // namespace Log

LogCapture::LogCapture() : impl(std::make_shared<Impl>()) {
  std::lock_guard<std::mutex> lock(CaptureMutex());
  Captures().push_back(impl);
}
LogCapture::~LogCapture() = default;

const std::vector<LogCapture::Line>& LogCapture::Lines() const { return impl->lines; }
int LogCapture::Count(const std::string& fragment) const {
  return static_cast<int>(std::count_if(impl->lines.begin(), impl->lines.end(),
                                        [&](const Line& l) { return l.text.find(fragment) != std::string::npos; }));
}
int LogCapture::WarningsAndErrors() const {
  // Counts whatever is not info, so a level added later would be included too.
  return static_cast<int>(
      std::count_if(impl->lines.begin(), impl->lines.end(), [](const Line& l) { return l.level != "info"; }));
}
void LogCapture::Clear() { impl->lines.clear(); }

}  // namespace ev
