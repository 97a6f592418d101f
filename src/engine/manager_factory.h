// Managers come from their prefab (P_<Name>) so their authored fields are content; without
// one the manager starts with its defaults and says so.
#pragma once
#include <string>

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

// The prefab's node when it carries T, else a bare node with a default T.
template <class T>
Node* CreateManager(Scene& scene, AssetDatabase& db, const std::string& prefabName, const std::string& nodeName,
                    Node* parent = nullptr) {
  Node* node = nullptr;
  if (const Prefab* p = db.Get<Prefab>(prefabName)) node = scene.Instantiate(*p, parent);
  if (node && node->GetComponent<T>()) return node;
  if (node) {
    Log::Warning("Prefab " + prefabName + " has no " + nodeName + " component; using the defaults");
    scene.Destroy(node);
  } else {
    Log::Warning("No prefab " + prefabName + " in the content; " + nodeName + " uses its defaults");
  }
  node = scene.CreateNode(nodeName, parent);
  node->AddComponent<T>();
  return node;
}

// Named settings assets; a missing one warns and reads as null (the manager's defaults).
template <class Settings>
const Settings* FindSettings(AssetDatabase& db, const std::string& name) {
  const Settings* s = db.Get<Settings>(name);
  if (!s) Log::Warning("No " + name + " settings in the content; using empty defaults");
  return s;
}

}  // namespace ev
