// The tier-up card shown after a chest pays hero tokens: the hero's token bar runs from the
// old count to the new one, each tier reached (or the unlock) is announced as the bar passes
// it, and the result is committed with HeroManager::CalculateHeroTier at the end, so the
// card never decides a tier the roster rules would not.
#pragma once
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace ev {

class HeroManager;
class HeroInfo;

class UIHeroTierUp : public Component {
 public:
  struct Milestone {
    int tokens = 0;    // the count at which it is reached
    std::string text;  // "Unlocked!" or "Tier III!"
  };
  static constexpr double kSeconds = 1.2;  // real time for the whole run of the bar

  Ref<Image> BarFill;
  Ref<Text> TextBar, TextTier, TextAnnouncement;
  Event<const std::string&> OnAnnouncement;
  Event<> OnFinished;

  // What passing from `from` to `to` tokens announces, in order.
  static std::vector<Milestone> Milestones(const HeroManager& heroes, const HeroInfo& hero, int from, int to);

  void Play(const std::string& heroID, int fromTokens, int toTokens);
  bool Playing() const { return playing; }
  int ShownTokens() const { return shown; }

 private:
  Routine Run(std::string heroID, int from, int to);
  void Show(const HeroManager& heroes, const HeroInfo& hero, int tokens);
  bool playing = false;
  int shown = 0;
  RoutineHandle routine;
};

}  // namespace ev
