// Stand-in for the store's in-app review prompt: a preload and a request, recorded.
// Nothing is shown.
#pragma once

namespace ev {

class ReviewPromptService {
 public:
  static ReviewPromptService& Current();

  void Preload() { ++preloads; }
  void RequestReview() { ++requests; }

  int Preloads() const { return preloads; }
  int Requests() const { return requests; }
  void Reset() { preloads = requests = 0; }

 private:
  int preloads = 0;
  int requests = 0;
};

}  // namespace ev
