/*
 * Loads story pages from JSON, plays them in a coroutine and lets a double tap cut them short.
 * StoryPlayer and SkipIntro share no state: both end by asking their SceneLoader for the next
 * scene.
 */
#include "ui/launch/story.h"

#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/launch/scene_loader.h"

namespace ev {

EV_REGISTER_ASSET(StoryScript, "StoryScript");

void StoryScript::Load(const json& f, AssetDatabase&) {
  pages.clear();
  auto it = f.find("pages");
  if (it == f.end() || !it->is_array()) {
    Log::Warning("StoryScript " + name + " has no pages");
    return;
  }
  for (auto& p : *it) {
    if (!p.is_object()) continue;
    Page page;
    page.image = JsonGet<std::string>(p, "image", "");
    page.caption = JsonGet<std::string>(p, "caption", "");
    page.seconds = JsonGet<double>(p, "seconds", page.seconds);
    // The hold is the page time minus both fades, so this keeps it from going negative: 0.5 s
    // becomes 1.2 s with no hold, while 4 s holds for 2.8 s.
    if (page.seconds < 2 * StoryPlayer::kFadeSeconds) page.seconds = 2 * StoryPlayer::kFadeSeconds;
    pages.push_back(page);
  }
}

void StoryPlayer::Start() { StartRoutine(Play()); }

Routine StoryPlayer::Fade(float from, float to) {
  for (double t = 0; t < kFadeSeconds; t += Time::deltaTime) {
    if (CanvasGroup* g = PageRoot ? PageRoot->GetComponent<CanvasGroup>() : nullptr)
      g->alpha = Lerp(from, to, static_cast<float>(t / kFadeSeconds));
    co_await NextFrame();
  }
  // The loop stops short of the full fade, so the exact end value is set here.
  if (CanvasGroup* g = PageRoot ? PageRoot->GetComponent<CanvasGroup>() : nullptr) g->alpha = to;
}

Routine StoryPlayer::Play() {
  // Without a script or pages the story finishes at once and still loads the next scene.
  const size_t count = Script ? Script->pages.size() : 0;
  for (size_t i = 0; i < count; ++i) {
    const StoryScript::Page& p = Script->pages[i];
    page = static_cast<int>(i);
    if (Image* img = Picture.Get()) img->spriteId = p.image;
    if (Text* cap = Caption.Get()) cap->text = p.caption;
    co_await Fade(0.0f, 1.0f);
    co_await WaitForSeconds(p.seconds - 2 * kFadeSeconds);
    co_await Fade(1.0f, 0.0f);
  }
  finished = true;
  if (SceneLoader* l = Loader.Get()) l->LoadScene();
}

bool SkipIntro::Tap(double t) {
  if (skipped) return true;
  // Taps at 1.0, 1.4 and 1.6 s skip on the third; the second just moves lastTap.
  if (t - lastTap < kDoubleTapSeconds) {
    skipped = true;
    Log::Info("Story skipped");
    if (SceneLoader* l = Loader.Get()) l->LoadScene();
    return true;
  }
  lastTap = t;
  return false;
}

void SkipIntro::Update() {
  if (Input::pointerDown) Tap(Time::time);
}

}  // namespace ev
