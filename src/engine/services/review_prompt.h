// The store's in-app review service as the game sees it: preparing a review flow and
// launching it, each answering later. The desktop has no such service: preparing fails
// with kUnavailable, and the game falls back to opening its page. Tests install a flow.
#pragma once
#include <functional>
#include <string>

namespace ev {

class ReviewPromptService {
 public:
  static constexpr const char* kUnavailable = "REVIEW_UNAVAILABLE";
  // ok, error code (empty on success).
  using Answer = std::function<void(bool ok, const std::string& error)>;

  static ReviewPromptService& Current();

  // The game flow asks for the review prompt to be prepared once the game runs; the
  // review manager installs what that does.
  void Preload() {
    ++preloads;
    if (onPreload) onPreload();
  }
  std::function<void()> onPreload;

  // Replaceable halves of the service (null: unavailable on this platform).
  std::function<void(Answer)> requestFlow;
  std::function<void(Answer)> launchFlow;
  void RequestReviewFlow(Answer answer) {
    ++requests;
    if (requestFlow) requestFlow(std::move(answer));
    else answer(false, kUnavailable);
  }
  void LaunchReviewFlow(Answer answer) {
    ++launches;
    if (launchFlow) launchFlow(std::move(answer));
    else answer(false, kUnavailable);
  }

  int Preloads() const { return preloads; }
  int Requests() const { return requests; }
  int Launches() const { return launches; }
  void Reset() { *this = ReviewPromptService{}; }

 private:
  int preloads = 0;
  int requests = 0;
  int launches = 0;
};

}  // namespace ev
