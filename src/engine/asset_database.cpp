/*
 * Turns JSON text into named assets in two steps. AddAsset makes an empty object with the factory
 * registered for its kind and queues it in pending with a copy of its fields. Resolve later passes
 * those fields to Load, when the names it looks up are already in byName. The owned list keeps the
 * objects alive, while order and byName hold plain pointers to them. Bad entries are logged and
 * skipped, so one of them does not end the load.
 */
#include "engine/asset_database.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ev {

namespace {
// Built on first use, so registrars that run during static initialisation in other source files
// find a live map whatever order they run in.
std::map<std::string, AssetDatabase::Factory>& Kinds() {
  static std::map<std::string, AssetDatabase::Factory> k;
  return k;
}
AssetDatabase* currentDb = nullptr;
}  // namespace

void AssetDatabase::RegisterKind(const std::string& kind, Factory factory) { Kinds()[kind] = std::move(factory); }
bool AssetDatabase::KindKnown(const std::string& kind) { return Kinds().count(kind) > 0; }

std::unique_ptr<Asset> AssetDatabase::CreateKind(const std::string& kind) {
  auto k = Kinds().find(kind);
  return k == Kinds().end() ? nullptr : k->second();
}

AssetDatabase* AssetDatabase::Current() { return currentDb; }
void AssetDatabase::SetCurrent(AssetDatabase* db) { currentDb = db; }

bool AssetDatabase::LoadDirectory(const std::filesystem::path& root, bool resolve) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    Log::Warning("Data folder " + root.string() + " not found; the game starts without content");
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  // Directory iteration has no fixed order. Sorting makes the load order repeatable, and with it
  // which of two assets sharing a name is kept.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    AddJsonText(ss.str(), std::filesystem::relative(f, root, ec).string());
  }
  if (resolve) Resolve();
  return true;
}

void AssetDatabase::AddJsonText(const std::string& text, const std::string& source) {
  // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    Log::Warning("Data file " + source + " is not valid JSON; skipped");
    return;
  }
  if (j.is_array()) {
    for (auto& e : j) AddAsset(e, source);
  } else {
    AddAsset(j, source);
  }
}

void AssetDatabase::AddAsset(const json& j, const std::string& source) {
  if (!j.is_object() || !j.contains("kind") || !j.contains("name") || !j["kind"].is_string() ||
      !j["name"].is_string()) {
    Log::Warning("Data file " + source + " holds an entry without a kind and a name; skipped");
    return;
  }
  std::string kind = j["kind"].get<std::string>();
  std::string assetName = j["name"].get<std::string>();
  auto k = Kinds().find(kind);
  if (k == Kinds().end()) {
    Log::Warning("Unknown asset kind " + kind + " for " + assetName + " in " + source + "; skipped");
    return;
  }
  if (byName.count(assetName)) {
    Log::Warning("Duplicate asset name " + assetName + " in " + source + "; the first one is used");
    return;
  }
  auto asset = k->second();
  asset->name = assetName;
  asset->kind = kind;
  Asset* raw = asset.get();
  owned.push_back(std::move(asset));
  order.push_back(raw);
  byName[assetName] = raw;
  pending.push_back({raw, j});
}

void AssetDatabase::Resolve() {
  // Taking the queue first means assets added by a Load call land in a fresh pending list and wait
  // for the next Resolve.
  auto work = std::move(pending);
  pending.clear();
  for (auto& p : work) {
    // A throw ends only this asset's reading. It stays registered with whatever fields it had set,
    // and AfterLoad still runs on it.
    try {
      p.asset->Load(p.fields, *this);
    } catch (const std::exception& e) {
      Log::Warning("Asset " + p.asset->name + " could not be read: " + e.what());
    }
  }
  for (auto& p : work) {
    try {
      p.asset->AfterLoad(*this);
    } catch (const std::exception& e) {
      Log::Warning("Asset " + p.asset->name + " could not be prepared: " + e.what());
    }
  }
}

Asset* AssetDatabase::Find(const std::string& assetName) const {
  auto it = byName.find(assetName);
  return it == byName.end() ? nullptr : it->second;
}

}  // namespace ev
