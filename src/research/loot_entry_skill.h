// A loot entry that rolls a research node (the research layer's own loot kind).
#pragma once
#include "economy/loot.h"

namespace ev {

class LootEntrySkill : public LootEntry {
 public:
  SkillObject* SkillObj = nullptr;
  std::unique_ptr<LootEntry> Clone() const override { return std::make_unique<LootEntrySkill>(*this); }
  LootResult GetLoot() const override { return SkillObj; }
  bool IsValid() const override { return SkillObj != nullptr; }
  void Load(const json& fields, AssetDatabase& db) override;
};

}  // namespace ev
