/*
 * Loads two service keys from an asset, finds the value in effect for each and checks their
 * format. Both getters share one lookup, which does no validation, so a returned key may be empty
 * or malformed until the matching check has passed.
 */
#include "engine/services/service_keys.h"

#include <cctype>

#include "engine/preference_store.h"

namespace ev {

EV_REGISTER_ASSET(ServiceKeys, "ServiceKeys");

void ServiceKeys::Load(const json& f, AssetDatabase&) {
  AttributionDevKey = JsonGet<std::string>(f, "AttributionDevKey", "");
  AdAppKey = JsonGet<std::string>(f, "AdAppKey", "");
}

namespace {
std::string Lookup(const char* prefKey, std::string ServiceKeys::*field) {
  const PreferenceStore& prefs = PreferenceStore::Current();
  // Presence decides, not content: a stored empty string still overrides the asset.
  if (prefs.HasKey(prefKey)) return prefs.GetString(prefKey);
  AssetDatabase* db = AssetDatabase::Current();
  const ServiceKeys* keys = db ? db->Get<ServiceKeys>("ServiceKeys") : nullptr;
  // Without a database or the asset the result is empty, which both validity checks refuse by
  // length.
  return keys ? keys->*field : std::string();
}
}  // namespace

std::string ServiceKeys::CurrentAttributionDevKey() {
  return Lookup("attributionDevKey", &ServiceKeys::AttributionDevKey);
}
std::string ServiceKeys::CurrentAdAppKey() { return Lookup("adAppKey", &ServiceKeys::AdAppKey); }

bool ServiceKeys::IsValidAttributionDevKey(const std::string& key) {
  if (key.size() != 22) return false;
  for (unsigned char c : key)
    if (!std::isalnum(c)) return false;
  return true;
}

bool ServiceKeys::IsValidAdAppKey(const std::string& key) {
  if (key.size() != 8) return false;
  for (unsigned char c : key)
    if (!std::isxdigit(c)) return false;
  return true;
}

}  // namespace ev
