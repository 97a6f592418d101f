// An amount of one resource: ledger entries, costs, rewards, starting amounts.
// Type is rebuilt from TempID when a stored record is read.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "economy/resource_type.h"

namespace ev {

struct ResourceData {
  ResourceType* Type = nullptr;
  double Amount = 0;
  std::string TempID;

  ResourceData() = default;
  ResourceData(ResourceType* type, double amount) : Type(type), Amount(amount), TempID(type ? type->name : "") {}

  // Authored form {"Type": "RT_...", "Amount": n}. A name that matches no resource warns
  // (through the asset database) and gives an entry without a type.
  static ResourceData FromJson(const json& j, AssetDatabase& db, const std::string& owner);
  // An authored list; entries whose resource is missing are skipped with a warning, so a
  // price or reward never silently charges or pays "nothing" in place of something.
  static std::vector<ResourceData> ListFromJson(const json& fields, const char* field, AssetDatabase& db,
                                                const std::string& owner);
};

using ResourceList = std::vector<ResourceData>;

// Stored form: {"Type": "<asset name>", "Amount": n, "TempID": "<asset name>"}; only
// Amount and TempID are read back.
void to_json(json& j, const ResourceData& r);
void from_json(const json& j, ResourceData& r);

}  // namespace ev
