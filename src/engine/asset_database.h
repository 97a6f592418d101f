// Data assets from data/**/*.json. Each asset is a JSON object with a "kind" and a
// "name"; a file holds one asset or a list of them. Loading is two-phase: every asset
// is created first, then each reads its fields, so references to other assets (by name)
// resolve whatever file order they came in. A missing reference logs a warning and reads
// as nothing.
#pragma once
#include <filesystem>
#include <functional>
#include <limits>
#include <type_traits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/log.h"

namespace ev {

using json = nlohmann::json;
class AssetDatabase;

class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;
  std::string kind;
  // Reads the asset's fields; references to other assets are looked up through db.
  virtual void Load(const json& fields, AssetDatabase& db) {}
  // Called once every asset has loaded (derived data, cross checks).
  virtual void AfterLoad(AssetDatabase& db) {}
};

class AssetDatabase {
 public:
  using Factory = std::function<std::unique_ptr<Asset>()>;

  // Kinds register themselves once per process (see EV_REGISTER_ASSET).
  static void RegisterKind(const std::string& kind, Factory factory);
  static bool KindKnown(const std::string& kind);
  // A new, empty asset of a registered kind; null for an unknown kind.
  static std::unique_ptr<Asset> CreateKind(const std::string& kind);

  // Reads every *.json under root (sorted by path) and resolves. Returns false when
  // the folder is missing; broken files are skipped with a warning.
  // resolve false: more folders follow, and references may point into them (call Resolve()).
  bool LoadDirectory(const std::filesystem::path& root, bool resolve = true);
  // Adds assets from JSON text (tests, fixtures). Call Resolve() when done adding.
  void AddJsonText(const std::string& text, const std::string& source = "<text>");
  void Resolve();

  Asset* Find(const std::string& name) const;
  template <class T>
  T* Get(const std::string& name) const {
    return dynamic_cast<T*>(Find(name));
  }
  // All assets of a type, in load order.
  template <class T>
  std::vector<T*> All() const {
    std::vector<T*> out;
    for (auto& a : order)
      if (auto* t = dynamic_cast<T*>(a)) out.push_back(t);
    return out;
  }
  size_t Count() const { return order.size(); }

  // Reference helpers for Asset::Load and Component::Deserialize.
  // A null or absent field reads as nothing silently; a name that matches no asset
  // of the right type warns: "Missing asset reference <name> in <owner>".
  template <class T>
  T* Ref(const json& fields, const char* field, const std::string& owner) {
    auto it = fields.find(field);
    if (it == fields.end() || it->is_null()) return nullptr;
    if (!it->is_string()) {
      Log::Warning("Asset reference " + std::string(field) + " in " + owner + " is not a name");
      return nullptr;
    }
    return RefByName<T>(it->get<std::string>(), owner);
  }
  template <class T>
  T* RefByName(const std::string& refName, const std::string& owner) {
    if (refName.empty()) return nullptr;
    T* t = dynamic_cast<T*>(Find(refName));
    if (!t) Log::Warning("Missing asset reference " + refName + " in " + owner);
    return t;
  }
  template <class T>
  std::vector<T*> RefList(const json& fields, const char* field, const std::string& owner) {
    std::vector<T*> out;
    auto it = fields.find(field);
    if (it == fields.end() || !it->is_array()) return out;
    for (auto& e : *it)
      if (e.is_string())
        if (T* t = RefByName<T>(e.get<std::string>(), owner)) out.push_back(t);
    return out;
  }

  // The database the running game reads (set by the app and by test fixtures).
  static AssetDatabase* Current();
  static void SetCurrent(AssetDatabase* db);

 private:
  void AddAsset(const json& j, const std::string& source);
  struct Pending {
    Asset* asset;
    json fields;
  };
  std::vector<std::unique_ptr<Asset>> owned;
  std::vector<Asset*> order;
  std::map<std::string, Asset*> byName;
  std::vector<Pending> pending;
};

namespace detail {
struct AssetKindRegistrar {
  AssetKindRegistrar(const char* kind, AssetDatabase::Factory f) { AssetDatabase::RegisterKind(kind, std::move(f)); }
};
}  // namespace detail

#define EV_CONCAT_INNER(a, b) a##b
#define EV_CONCAT(a, b) EV_CONCAT_INNER(a, b)
// In a .cpp: EV_REGISTER_ASSET(ResourceType, "ResourceType");
#define EV_REGISTER_ASSET(Type, KindName)                                              \
  static ::ev::detail::AssetKindRegistrar EV_CONCAT(evAssetReg_, __COUNTER__)(KindName, \
                                                                             [] { return std::make_unique<Type>(); })

// json field helpers that tolerate absent or mistyped fields.
template <class T>
T JsonGet(const json& j, const char* field, T def) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return def;
  // A number outside the target's range: converting it would be undefined (integers) or
  // infinite (floats), so the default stands.
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    if (it->is_number_float()) {
      const double d = it->get<double>();
      const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
      const double hi = static_cast<double>(std::numeric_limits<T>::max());
      const bool inRange = std::is_integral_v<T> ? (d >= lo && d < hi + 1.0) : (d >= lo && d <= hi);
      if (!inRange) {
        Log::Warning(std::string("Field ") + field + " is out of range; using the default");
        return def;
      }
    }
  }
  try {
    return it->get<T>();
  } catch (const std::exception&) {
    Log::Warning(std::string("Field ") + field + " has the wrong type; using the default");
    return def;
  }
}

}  // namespace ev
