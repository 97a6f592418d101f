/*
 * Converts resource amounts from and to JSON. Authored content is resolved to assets through the
 * database, while the stored form is read without one, so its reader must look the type up
 * afterwards.
 */
#include "economy/resource_data.h"

#include "engine/log.h"

namespace ev {

ResourceData ResourceData::FromJson(const json& j, AssetDatabase& db, const std::string& owner) {
  ResourceData r;
  if (!j.is_object()) return r;
  r.Type = db.Ref<ResourceType>(j, "Type", owner);
  r.Amount = JsonGet<double>(j, "Amount", 0.0);
  // An unresolved entry keeps the authored name here although its Type is null.
  r.TempID = r.Type ? r.Type->name : JsonGet<std::string>(j, "Type", "");
  return r;
}

std::vector<ResourceData> ResourceData::ListFromJson(const json& fields, const char* field, AssetDatabase& db,
                                                     const std::string& owner) {
  std::vector<ResourceData> out;
  auto it = fields.find(field);
  // A missing or null list is empty without a warning; only a value of another kind is reported.
  if (it == fields.end() || it->is_null()) return out;
  if (!it->is_array()) {
    Log::Warning(std::string(field) + " in " + owner + " is not a list; ignored");
    return out;
  }
  for (auto& e : *it) {
    ResourceData r = FromJson(e, db, owner);
    if (!r.Type) {
      Log::Warning("Skipping an entry of " + std::string(field) + " in " + owner + ": its resource is missing");
      continue;
    }
    out.push_back(r);
  }
  return out;
}

void to_json(json& j, const ResourceData& r) {
  j = {{"Type", r.Type ? r.Type->name : r.TempID}, {"Amount", r.Amount}, {"TempID", r.TempID}};
}

void from_json(const json& j, ResourceData& r) {
  // Cleared so that an object being reused does not keep a type that disagrees with the TempID
  // just read.
  r.Type = nullptr;
  r.Amount = j.value("Amount", 0.0);
  r.TempID = j.value("TempID", std::string());
}

}  // namespace ev
