/*
 * Builds one prize band as a frame node with labels and icons beneath it, and returns references
 * to them together with the band text. The row starts unmarked; whoever holds the returned struct
 * does the highlighting.
 */
#include "ui/tournament/tournament_prize_row.h"

#include "core/helper.h"
#include "economy/resource_type.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/common/ui_build.h"

namespace ev {

// The index goes into ranks without a range check, so it must lie between 0 and ranks.size() - 1.
TournamentPrizeRow TournamentPrizeRow::Make(Node* parent, const std::string& name,
                                            const std::vector<tournament::Rank>& ranks, int index, Vec2 position,
                                            Vec2 size) {
  TournamentPrizeRow row;
  row.bandText = tournament::BandText(ranks, index);
  row.frameSprite = index == 0 ? kFrameFirst : index == 1 ? kFrameSecond : "";
  // Index 0 and 1 have a frame picture, drawn in white to keep its own colours. From index 2 on
  // the sprite is empty and the frame is a plain block in the surface colour.
  Image* frame = ui::Block(parent, name, row.frameSprite.empty() ? ui::Palette::Surface : Color::White(), row.frameSprite);
  ui::At(&frame->GetNode(), {0.5f, 1}, position, size);
  Node* n = &frame->GetNode();
  row.Root = n;
  row.Frame = frame;
  Text* band = ui::Label(n, "Band", row.bandText, ui::Fonts::Heading, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  band->bold = true;
  ui::At(&band->GetNode(), {0, 0.5f}, {size.x * 0.06f + 140, 0}, {280, size.y - 20});
  row.Band = band;
  // With fewer than two prizes the unused icon and amount references stay empty, so they need a
  // check before use.
  const auto& prizes = ranks[static_cast<size_t>(index)].Prizes;
  // The first prize, and the second only when there are at least two.
  for (size_t k = 0; k < 2 && k < prizes.size(); ++k) {
    const ResourceData& p = prizes[k];
    // The prizes stand at 52% and 76% of the width: in a row 1000 wide the icons are at 520 and
    // 760, their amounts 90 further on at 610 and 850.
    const float x = size.x * (0.52f + 0.24f * static_cast<float>(k));
    Image* icon = ui::Block(n, "Prize" + std::to_string(k + 1) + "Icon", Color::White(), p.Type ? p.Type->Icon : "");
    icon->preserveAspect = true;
    ui::At(&icon->GetNode(), {0, 0.5f}, {x, 0}, {80, 80});
    Text* amount = ui::Label(n, "Prize" + std::to_string(k + 1), Helper::FormatFixed(p.Amount, 0, 0), ui::Fonts::Body,
                             ui::Palette::Text, Text::HorizontalAlignments::LEFT);
    ui::At(&amount->GetNode(), {0, 0.5f}, {x + 90, 0}, {150, 70});
    (k == 0 ? row.Prize1Icon : row.Prize2Icon) = icon;
    (k == 0 ? row.Prize1 : row.Prize2) = amount;
  }
  Image* mark = ui::Block(n, "Mark", Color::White(), "mark_current");
  mark->preserveAspect = true;
  ui::At(&mark->GetNode(), {0, 0.5f}, {30, 0}, {80, 80});
  mark->GetNode().SetActive(false);
  row.Mark = &mark->GetNode();
  return row;
}

}  // namespace ev
