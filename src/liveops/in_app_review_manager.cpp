/*
 * Prepares the platform's review flow ahead of time and launches it later, or opens a page when no
 * flow is ready. The service's onPreload hook leads to a delayed request whose callback sets
 * prepared; ShowReviewPrompt then asks the game's own question first and hands StartReview over as
 * its callback. The preference under kPrefKey gates loading, asking and starting alike.
 */
#include "liveops/in_app_review_manager.h"

#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/services/platform.h"
#include "engine/services/review_prompt.h"
#include "liveops/ui_in_app_review_prompt.h"

namespace ev {

EV_REGISTER_COMPONENT(InAppReviewManager, "InAppReviewManager");

void InAppReviewManager::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  AppID_Android = JsonGet<std::string>(f, "AppID_Android", "");
  AppID_IOS = JsonGet<std::string>(f, "AppID_IOS", "");
  StorePageUrl = JsonGet<std::string>(f, "StorePageUrl", "");
}

void InAppReviewManager::Awake() {
  SetIns(this);
  // The instance is looked up when the hook fires, not captured, so a call with no manager does
  // nothing.
  ReviewPromptService::Current().onPreload = [] {
    if (InAppReviewManager* m = Ins()) m->PreloadReviewPrompt();
  };
}

void InAppReviewManager::OnDestroy() {
  ReviewPromptService::Current().onPreload = nullptr;
  if (Ins() == this) SetIns(nullptr);
}

bool InAppReviewManager::HasShownPromptPreviously() const {
  return PreferenceStore::Current().GetInt(kPrefKey, 0) == 1;
}

void InAppReviewManager::PreloadReviewPrompt() {
  // A failed request leaves both flags false, so a later call may try again.
  if (HasShownPromptPreviously() || isLoadingReviewPrompt || prepared) return;
  isLoadingReviewPrompt = true;
  StartRoutine(PreloadRoutine());
}

Routine InAppReviewManager::PreloadRoutine() {
  co_await WaitForSecondsRealtime(1);
  ReviewPromptService::Current().RequestReviewFlow([this](bool ok, const std::string& error) {
    isLoadingReviewPrompt = false;
    prepared = ok;
    if (ok) return;
    // The desktop simply has no store review; anything else is a real failure.
    if (error == ReviewPromptService::kUnavailable) Log::Info("No in-app review on this platform; the game page opens instead");
    else Log::Error("Review flow could not be prepared: " + error);
  });
}

void InAppReviewManager::ShowReviewPrompt() {
  if (HasShownPromptPreviously()) return;
  UIInAppReviewPrompt* prompt = UIInAppReviewPrompt::Ins();
  if (!prompt) return Log::Warning("No review question in this scene; the review is not offered");
  prompt->ShowPrompt([this] { StartReview(); });
}

void InAppReviewManager::StartReview() {
  if (HasShownPromptPreviously()) return;
  Log::Info("showing prompt");
  if (prepared) {
    ReviewPromptService::Current().LaunchReviewFlow([this](bool ok, const std::string&) {
      // A launched flow counts as used up, whether it succeeded or not.
      prepared = false;
      if (!ok) OpenMarketPage();
    });
  } else {
    OpenMarketPage();
  }
  // Written without waiting for the launch callback, so a launch that fails and falls back to the
  // page still counts as prompted.
  PreferenceStore::Current().SetInt(kPrefKey, 1);
}

bool InAppReviewManager::OpenMarketPage() {
  std::string url = StorePageUrl;
  // Only the first "{0}" is replaced: "app/{0}" with the id "a.b" gives "app/a.b". A page without
  // it is used as authored.
  if (const auto at = url.find("{0}"); at != std::string::npos) url.replace(at, 3, AppID_Android);
  if (url.empty()) {
    Log::Warning("No game page is set for the review; nothing opens");
    return false;
  }
  return Platform::OpenURL(url);
}

}  // namespace ev
