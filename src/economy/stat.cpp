#include "economy/stat.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/asset_database.h"

namespace ev {

EV_REGISTER_ASSET(StatType, "StatType");
EV_REGISTER_ASSET(ConditionalStatType, "ConditionalStatType");

void StatType::Load(const json& f, AssetDatabase&) {
  Name = JsonGet<std::string>(f, "Name", name);
  Description = JsonGet<std::string>(f, "Description", "");
  Icon = JsonGet<std::string>(f, "Icon", "");
}

Stat::Stat(const Stat& o)
    : Type(o.Type),
      ValueType(o.ValueType),
      Value(o.Value),
      MinValue(o.MinValue),
      MaxValue(o.MaxValue),
      LevelMod(o.LevelMod),
      Info(o.Info),
      PrefixLevel(0),
      level(o.level < 0 ? 0 : o.level) {}

// Assignment copies like the copying constructor (no PrefixLevel, level at least 0), so a
// copy is the same however a container happens to make it.
Stat& Stat::operator=(const Stat& o) {
  if (this != &o) {
    Type = o.Type;
    ValueType = o.ValueType;
    Value = o.Value;
    MinValue = o.MinValue;
    MaxValue = o.MaxValue;
    LevelMod = o.LevelMod;
    Info = o.Info;
    PrefixLevel = 0;
    level = o.level < 0 ? 0 : o.level;
  }
  return *this;
}

Stat::Stat(StatType* type, float min, float max, ValueTypes valueType, std::string info)
    : Type(type), ValueType(valueType), Value(min), MinValue(min), MaxValue(max), Info(std::move(info)) {}

namespace {
// General numeric form without thousands separators: shortest text that reads back as the float.
std::string General(float v) {
  std::ostringstream os;
  os.precision(7);
  os << v;
  return os.str();
}
}  // namespace

std::string Stat::FormatStatValue(const Stat& stat) {
  // A gain that lowers a stat reads "-2%", not "+-2%": the sign comes first, then the magnitude.
  const auto signedText = [](float v) { return (v < 0 ? "-" : "+") + General(std::fabs(v)); };
  switch (stat.ValueType) {
    case ValueTypes::FIXED:
    case ValueTypes::ADDITIONAL: return signedText(stat.Value);
    case ValueTypes::PERCENTAGE: return signedText(stat.Value * 100.0f) + "% ";
    case ValueTypes::PERC_MULTI:
    case ValueTypes::PERC_SET: return "x" + General(stat.Value);
  }
  return "";
}

Stat Stat::FromJson(const json& j, AssetDatabase* db, const std::string& owner) {
  Stat s;
  if (!j.is_object()) return s;
  std::string typeName = JsonGet<std::string>(j, "Type", "");
  if (!typeName.empty()) {
    if (db) s.Type = db->RefByName<StatType>(typeName, owner);
  }
  // By number or by name; anything else is an unknown kind (-1) that no rule applies.
  int vt = 0;
  if (auto it = j.find("ValueType"); it != j.end() && !it->is_null()) {
    vt = -1;
    if (it->is_number_integer()) {
      vt = it->get<int>();
    } else if (it->is_string()) {
      static const char* names[] = {"FIXED", "PERCENTAGE", "ADDITIONAL", "PERC_MULTI", "PERC_SET"};
      for (int i = 0; i < 5; ++i)
        if (*it == names[i]) vt = i;
    }
    if (vt < 0 || vt > 4) Log::Warning("Unknown stat ValueType in " + owner + "; the record counts for nothing");
  }
  s.ValueType = static_cast<ValueTypes>(vt);
  s.Value = JsonGet<float>(j, "Value", 0.0f);
  s.MinValue = JsonGet<float>(j, "MinValue", 0.0f);
  s.MaxValue = JsonGet<float>(j, "MaxValue", 0.0f);
  s.LevelMod = 1.0f;  // never taken from data
  s.Info = JsonGet<std::string>(j, "Info", "");
  s.PrefixLevel = JsonGet<int>(j, "PrefixLevel", 0);
  s.level = JsonGet<int>(j, "level", JsonGet<int>(j, "Level", 1));
  return s;
}

json Stat::ToJson() const {
  return {{"Type", Type ? Type->name : std::string()},
          {"ValueType", static_cast<int>(ValueType)},
          {"Value", Value},
          {"MinValue", MinValue},
          {"MaxValue", MaxValue},
          {"LevelMod", LevelMod},
          {"Info", Info},
          {"PrefixLevel", PrefixLevel},
          {"level", level}};
}

BaseStats::BaseStats(const BaseStats& o) : Stats(o.Stats) {}  // Stat's copy clamps level
BaseStats& BaseStats::operator=(const BaseStats& o) {
  if (this != &o) {
    Stats.clear();
    for (auto& s : o.Stats) Stats.push_back(Stat(s));
  }
  return *this;
}

namespace {
using VT = Stat::ValueTypes;

// Applies one bonus list in ascending value-type order without sorting a copy: FIXED and
// PERCENTAGE in a first pass, then ADDITIONAL, PERC_MULTI and PERC_SET only if present.
// S and M are separate accumulators, so this is the order a stable sort would give.
void ApplyBonusList(const StatList& list, const StatType* type, float& S, float& M) {
  bool additional = false, multi = false, set = false;
  for (const Stat& s : list) {
    if (s.Type != type) continue;
    switch (s.ValueType) {
      case VT::FIXED: S += s.Value * static_cast<float>(s.Level()); break;
      case VT::PERCENTAGE: M += s.Value * static_cast<float>(s.Level()); break;
      case VT::ADDITIONAL: additional = true; break;
      case VT::PERC_MULTI: multi = true; break;
      case VT::PERC_SET: set = true; break;
      default: break;
    }
  }
  if (additional)
    for (const Stat& s : list)
      if (s.Type == type && s.ValueType == VT::ADDITIONAL) S += s.Value * static_cast<float>(s.Level());
  if (multi)
    for (const Stat& s : list)
      if (s.Type == type && s.ValueType == VT::PERC_MULTI) M *= s.Value * static_cast<float>(s.Level());
  if (set)
    for (const Stat& s : list)
      if (s.Type == type && s.ValueType == VT::PERC_SET) M = s.Value * static_cast<float>(s.Level());
}

float OwnContribution(const Stat& s) {
  return s.Value * (1.0f + s.LevelMod * static_cast<float>(s.Level() - 1));
}
}  // namespace

float BaseStats::GetStat(const StatType* type, const std::vector<const StatList*>& bonusStatList) const {
  // Records whose stat type failed to load read as null; asking for "no type" must not
  // sum them up.
  if (!type) return 0.0f;
  float S = 0.0f;
  float M = 1.0f;
  if (type->name != "ST_Rocketshark_Event_Gain") {
    for (const Stat& s : Stats)
      if (s.Type == type) S += OwnContribution(s);
  } else {
    // The event gain reads its own list by value type: FIXED flat, PERCENTAGE added to and
    // PERC_MULTI multiplied into the multiplier; ADDITIONAL and PERC_SET ignored.
    for (const Stat& s : Stats)
      if (s.Type == type && s.ValueType == VT::FIXED) S += OwnContribution(s);
    for (const Stat& s : Stats)
      if (s.Type == type && s.ValueType == VT::PERCENTAGE) M += s.Value * static_cast<float>(s.Level());
    for (const Stat& s : Stats)
      if (s.Type == type && s.ValueType == VT::PERC_MULTI) M *= s.Value * static_cast<float>(s.Level());
  }
  for (const StatList* list : bonusStatList)
    if (list && !list->empty()) ApplyBonusList(*list, type, S, M);
  return M * S;
}

void BaseStats::AddStat(StatType* type, Stat::ValueTypes valueType, float val, const std::string& info, int lvl,
                        float levelMod) {
  for (Stat& s : Stats) {
    if (s.Type == type && s.Info == info) {
      s.level = lvl == -1 ? s.Level() + 1 : lvl;
      return;
    }
  }
  Stat s;
  s.Type = type;
  s.ValueType = valueType;
  s.Value = val;
  s.Info = info;
  s.level = lvl == -1 ? 1 : lvl;
  s.MinValue = 1;
  s.MaxValue = 1;
  s.LevelMod = levelMod;
  Stats.push_back(s);
}

void BaseStats::RemoveStat(const std::string& info) {
  Stats.erase(std::remove_if(Stats.begin(), Stats.end(), [&](const Stat& s) { return s.Info == info; }), Stats.end());
}

BaseStats BaseStats::FromJson(const json& stats, AssetDatabase* db, const std::string& owner) {
  BaseStats b;
  const json* list = &stats;
  if (stats.is_object() && stats.contains("Stats")) list = &stats["Stats"];
  if (list->is_array())
    for (auto& e : *list) b.Stats.push_back(Stat::FromJson(e, db, owner));
  return b;
}

json BaseStats::ToJson() const {
  json arr = json::array();
  for (auto& s : Stats) arr.push_back(s.ToJson());
  return {{"Stats", arr}};
}

}  // namespace ev
