#include "engine/engine_module.h"

#include <nlohmann/json.hpp>

#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/presentation/audio_device.h"
#include "engine/presentation/audio_player.h"
#include "engine/scene.h"
#include "engine/services/platform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_press.h"

namespace ev {

void RegisterEngineHooks(RunnerHooks& hooks) {
  // Headless runs know the same clips (and their lengths) as the window.
  hooks.AddSetup([](Scene&, const AppOptions& options) {
    auto* silent = dynamic_cast<SilentAudioDevice*>(&AudioDevice::Current());
    if (!silent) return;
    auto content = ResolveContentDir(options.contentDir);
    silent->SetSoundFolder(content / "sounds");
  });
  // Headless runs never start a browser: pages are only logged. A quit asked for in the game
  // (the settings' quit button) ends the run like the window's close button.
  hooks.AddSetup([](Scene&, const AppOptions& options) {
    Platform::ResetQuit();
    if (!options.headless) return;
    Platform::SetUrlOpener([](const std::string& url) {
      Log::Info("Headless: not starting a browser for " + url);
      return true;
    });
  });
  hooks.AddStopCondition([](Scene&, const AppOptions&) { return Platform::QuitRequested(); });
  hooks.AddReportSection("platform", [](Scene&) {
    return nlohmann::json{{"last_opened_url", Platform::LastOpenedUrl()}, {"quit_requested", Platform::QuitRequested()}};
  });
  hooks.AddScriptCommand("press", [](const nlohmann::json& c, ScriptContext& ctx) {
    if (!c["press"].is_string()) return Log::Warning("Script: press needs the path of a widget");
    std::string path = c["press"].get<std::string>();
    auto r = WidgetPress::Press(ctx.scene, path);
    if (r != WidgetPress::Results::CLICKED)
      Log::Warning("Script: press " + path + " did nothing (" + WidgetPress::ResultName(r) + ")");
  });
  // {"scroll_to": path}: the scroll view around the widget scrolls until the widget's top is at
  // the top of the view (or as far as the content goes), as a player's drag would.
  hooks.AddScriptCommand("scroll_to", [](const nlohmann::json& c, ScriptContext& ctx) {
    if (!c["scroll_to"].is_string()) return Log::Warning("Script: scroll_to needs the path of a widget");
    const std::string path = c["scroll_to"].get<std::string>();
    Node* node = ctx.scene.Find(path);
    Widget* target = node ? node->GetComponent<Widget>() : nullptr;
    ScrollView* view = node ? node->GetComponentInParent<ScrollView>() : nullptr;
    if (!target || !view) return Log::Warning("Script: scroll_to " + path + ": no widget inside a scroll view there");
    const Widget* viewport = view->GetComponent<Widget>();
    if (!viewport) return Log::Warning("Script: scroll_to " + path + ": the scroll view has no rectangle");
    view->Apply();
    const Rect v = viewport->CanvasRect(), t = target->CanvasRect();  // y up
    view->SetContentOffset(view->ContentOffset() + (v.y + v.height) - (t.y + t.height));
    view->Apply();
  });
}

void InstallEngine(GameSceneBuilder& b) {
  Scene& scene = b.GetScene();
  if (!scene.FindObjectOfType<AudioPlayer>(true)) scene.CreateNode("AudioPlayer")->AddComponent<AudioPlayer>();
}

}  // namespace ev
