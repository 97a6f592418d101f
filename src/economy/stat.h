// Stat records and BaseStats, the one rule that combines an owner's own records with
// bonus lists into a single value. Computed in single precision on purpose.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "economy/stat_type.h"

namespace ev {

class AssetDatabase;

class Stat {
 public:
  enum class ValueTypes : int32_t { FIXED = 0, PERCENTAGE = 1, ADDITIONAL = 2, PERC_MULTI = 3, PERC_SET = 4 };

  StatType* Type = nullptr;
  ValueTypes ValueType = ValueTypes::FIXED;
  float Value = 0;
  float MinValue = 0;
  float MaxValue = 0;
  float LevelMod = 1;
  std::string Info;
  int32_t PrefixLevel = 0;
  int32_t level = 1;

  Stat() = default;
  Stat(const Stat& o);
  Stat& operator=(const Stat& o);
  Stat(StatType* type, float min, float max, ValueTypes valueType, std::string info);

  int32_t Level() const { return level < 0 ? 0 : level; }
  void SetLevel(int32_t v) { level = v; }

  bool Compare(const Stat& other) const {
    return Type == other.Type && Value == other.Value && ValueType == other.ValueType && LevelMod == other.LevelMod;
  }
  static std::string FormatStatValue(const Stat& stat);

  // Authored/stored form: {"Type": "ST_...", "ValueType": 0, "Value": ..., ...}.
  // LevelMod always reads back as 1. An unknown stat type warns and reads as null.
  static Stat FromJson(const json& j, AssetDatabase* db, const std::string& owner);
  json ToJson() const;
};

using StatList = std::vector<Stat>;

class BaseStats {
 public:
  StatList Stats;

  BaseStats() = default;
  BaseStats(const BaseStats& o);
  BaseStats& operator=(const BaseStats& o);

  // bonusStatList entries may be null or empty; they are skipped.
  float GetStat(const StatType* type, const std::vector<const StatList*>& bonusStatList = {}) const;
  void AddStat(StatType* type, Stat::ValueTypes valueType, float val, const std::string& info, int level = -1,
               float levelMod = 1.0f);
  void RemoveStat(const std::string& info);

  static BaseStats FromJson(const json& stats, AssetDatabase* db, const std::string& owner);
  json ToJson() const;
};

}  // namespace ev
