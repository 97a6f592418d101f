// The review prompt: prepared once the game runs, offered once after a particular task's
// reward was collected (behind the game's own question), and never again once the review
// flow has run ("inappreview_prompted"). Where the store has no in-app review (the
// desktop), the game's page opens through the platform's link opener instead.
#pragma once
#include <string>

#include "engine/routine.h"
#include "engine/singleton.h"

namespace ev {

class UIInAppReviewPrompt;

class InAppReviewManager : public Singleton<InAppReviewManager> {
 public:
  static constexpr const char* kPrefKey = "inappreview_prompted";

  std::string AppID_Android, AppID_IOS;
  // The page opened in place of the store's review: "{0}" stands for AppID_Android.
  std::string StorePageUrl;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& db) override;
  void Awake() override;
  void OnDestroy() override;

  bool HasShownPromptPreviously() const;
  void PreloadReviewPrompt();
  void ShowReviewPrompt();
  bool OpenMarketPage();
  bool HasPreparedReview() const { return prepared; }

 private:
  Routine PreloadRoutine();
  void StartReview();
  bool prepared = false;
  bool isLoadingReviewPrompt = false;
};

}  // namespace ev
