// The keys the outside services start with. They are settings, not logic: authored in a
// "ServiceKeys" asset and overridable per install through the preference keys
// "attributionDevKey" and "adAppKey".
#pragma once
#include <string>

#include "engine/asset_database.h"

namespace ev {

class ServiceKeys : public Asset {
 public:
  std::string AttributionDevKey;  // 22 letters and digits
  std::string AdAppKey;           // 8 hexadecimal digits

  void Load(const json& fields, AssetDatabase& db) override;

  // The keys in effect: the preference override, else the asset named "ServiceKeys".
  static std::string CurrentAttributionDevKey();
  static std::string CurrentAdAppKey();
  static bool IsValidAttributionDevKey(const std::string& key);
  static bool IsValidAdAppKey(const std::string& key);
};

}  // namespace ev
