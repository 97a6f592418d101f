// A stat type that counts only inside a tournament: while the player takes part and the
// tournament is in process (resource multipliers tied to it apply to tournament play only).
// Asset kind "TournamentStatType".
#pragma once
#include "economy/stat_type.h"

namespace ev {

class TournamentStatType : public ConditionalStatType {
 public:
  bool MetRequirements() const override;
};

}  // namespace ev
