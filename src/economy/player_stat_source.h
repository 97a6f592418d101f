// The player-wide stat totals (research plus temporary buffs) as the economy reads them.
// The research manager registers itself; with none registered every player stat reads 0,
// which the ledger's multipliers treat as "no bonus". Keeps the ledger free of a
// dependency on the research layer above it.
#pragma once

namespace ev {

class StatType;

class IPlayerStatSource {
 public:
  virtual ~IPlayerStatSource() = default;
  virtual float GetStat(const StatType* type) = 0;
};

struct PlayerStatSource {
  static IPlayerStatSource* Current();
  // The registered source is cleared by its owner before it goes away.
  static void Set(IPlayerStatSource* source);
  static float Get(const StatType* type);
};

}  // namespace ev
