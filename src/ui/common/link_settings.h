// The web addresses the screens link to. They are settings (asset kind "LinkSettings",
// named "Links"), not code.
#pragma once
#include <string>

#include "engine/asset_database.h"

namespace ev {

class LinkSettings : public Asset {
 public:
  static constexpr const char* kAssetName = "Links";
  std::string PrivacyPolicyUrl;
  std::string TermsUrl;
  std::string ForumUrl;
  void Load(const json& fields, AssetDatabase& db) override;
  // The asset in the current content, or null (with one warning).
  static const LinkSettings* Current();
  // Opens the address through the platform; an empty one is logged, never fatal.
  static bool Open(const std::string& url, const std::string& what);
};

}  // namespace ev
