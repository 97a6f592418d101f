// One band of a tournament's prize list: its frame (first and second place have their own),
// the band text and its first two prizes; a mark for the player's band. Shared by the
// tournament screen and the reward panel.
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "liveops/tournament/tournament_rules.h"

namespace ev {

class Image;
class Text;

struct TournamentPrizeRow {
  static constexpr const char* kFrameFirst = "frame_first";
  static constexpr const char* kFrameSecond = "frame_second";

  Ref<Node> Root;
  Ref<Image> Frame, Prize1Icon, Prize2Icon;
  Ref<Text> Band, Prize1, Prize2;
  Ref<Node> Mark;
  std::string bandText, frameSprite;
  bool highlighted = false;

  // The row of ranks[index], its top centre at position (top-anchored in the parent).
  static TournamentPrizeRow Make(Node* parent, const std::string& name, const std::vector<tournament::Rank>& ranks,
                                 int index, Vec2 position, Vec2 size);
};

}  // namespace ev
