/*
 * Registers the two resource asset kinds and fills them from their authored fields. The hero token
 * runs the base load first, then adds its hero id, so both kinds share the same defaults.
 */
#include "economy/resource_type.h"

namespace ev {

EV_REGISTER_ASSET(ResourceType, "ResourceType");
EV_REGISTER_ASSET(ResourceTypeHeroToken, "ResourceTypeHeroToken");

namespace {
ResourceType::ScrollerTypes ReadScroller(const json& f, const std::string& owner) {
  // Missing or null means RIGHT silently; an unknown name, a number outside 0..3 or another JSON
  // type also gives RIGHT, but warns.
  auto it = f.find("ScrollerType");
  if (it == f.end() || it->is_null()) return ResourceType::ScrollerTypes::RIGHT;
  static const char* names[] = {"LEFT", "RIGHT", "SCREEN", "NONE"};
  if (it->is_string()) {
    for (int i = 0; i < 4; ++i)
      if (*it == names[i]) return static_cast<ResourceType::ScrollerTypes>(i);
  } else if (it->is_number_integer()) {
    int v = it->get<int>();
    if (v >= 0 && v <= 3) return static_cast<ResourceType::ScrollerTypes>(v);
  }
  Log::Warning("Unknown ScrollerType in " + owner + "; announcing on the right");
  return ResourceType::ScrollerTypes::RIGHT;
}
}  // namespace

void ResourceType::Load(const json& f, AssetDatabase&) {
  // Falls back to the asset name, which must therefore be set before Load runs.
  Name = JsonGet<std::string>(f, "Name", name);
  Icon = JsonGet<std::string>(f, "Icon", "");
  ScrollerType = ReadScroller(f, name);
}

void ResourceTypeHeroToken::Load(const json& f, AssetDatabase& db) {
  ResourceType::Load(f, db);
  HeroID = JsonGet<std::string>(f, "HeroID", "");
}

}  // namespace ev
