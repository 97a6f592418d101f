/*
 * Loads the link addresses from the content and opens them, treating a missing asset or an empty
 * address as a logged warning.
 */
#include "ui/common/link_settings.h"

#include "engine/log.h"
#include "engine/services/platform.h"

namespace ev {

EV_REGISTER_ASSET(LinkSettings, "LinkSettings");

void LinkSettings::Load(const json& f, AssetDatabase&) {
  PrivacyPolicyUrl = JsonGet<std::string>(f, "PrivacyPolicyUrl", "");
  TermsUrl = JsonGet<std::string>(f, "TermsUrl", "");
  ForumUrl = JsonGet<std::string>(f, "ForumUrl", "");
}

const LinkSettings* LinkSettings::Current() {
  AssetDatabase* db = AssetDatabase::Current();
  const LinkSettings* s = db ? db->Get<LinkSettings>(kAssetName) : nullptr;
  // Static, so the warning comes once per run, while the asset itself is looked up again on each
  // call.
  static bool warned = false;
  if (!s && !warned) {
    warned = true;
    Log::Warning("No LinkSettings \"Links\" in the content; links open nothing");
  }
  return s;
}

bool LinkSettings::Open(const std::string& url, const std::string& what) {
  // False here means the platform was never asked.
  if (url.empty()) {
    Log::Warning("No address set for the " + what + " link");
    return false;
  }
  return Platform::OpenURL(url);
}

}  // namespace ev
