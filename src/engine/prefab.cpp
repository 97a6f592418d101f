/*
 * Turns prefab JSON into live nodes. Component factories are registered by type name in one shared
 * map, and building a prefab walks its description recursively, creating each node, its components
 * and then its children. Scene::Instantiate wraps that walk between BeginBuild and EndBuild, so a
 * whole tree is in place before the build is closed.
 */
#include "engine/prefab.h"

#include <map>

#include "engine/node.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_ASSET(Prefab, "Prefab");

namespace {
// The map is a function-local static, so it is constructed on first use, even when a registrar in
// another source file runs during static initialisation.
std::map<std::string, ComponentRegistry::Factory>& Types() {
  static std::map<std::string, ComponentRegistry::Factory> t;
  return t;
}
Vec3 ReadVec3(const json& j, Vec3 def) {
  // Two numbers are enough, and z then comes from def: a scale of [2, 3] with default {1, 1, 1}
  // reads as (2, 3, 1).
  if (!j.is_array() || j.size() < 2) return def;
  try {
    return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : def.z};
  } catch (const std::exception&) {
    // One element that is not a number discards the whole vector, not just that element.
    return def;
  }
}
}  // namespace

void ComponentRegistry::Register(const std::string& type, Factory f) { Types()[type] = std::move(f); }
bool ComponentRegistry::Known(const std::string& type) { return Types().count(type) > 0; }
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& type) {
  auto it = Types().find(type);
  if (it == Types().end()) return nullptr;
  return it->second();
}

void Prefab::Load(const json& fields, AssetDatabase&) {
  root = fields;
  if (!root.contains("components") && !root.contains("children"))
    Log::Warning("Prefab " + name + " has no components");
}

// The result points into root, so it is valid only while root is left unchanged.
const json* Prefab::FindComponent(const std::string& type) const {
  auto it = root.find("components");
  if (it == root.end() || !it->is_array()) return nullptr;
  for (auto& c : *it)
    if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

namespace {
Node* BuildNode(const json& desc, const std::string& nodeName, const std::string& prefabName, Scene& scene,
                Node* parent, AssetDatabase& db) {
  Node* n = scene.CreateNode(nodeName, parent);
  if (auto p = desc.find("position"); p != desc.end()) n->SetLocalPosition(ReadVec3(*p, {}));
  if (auto s = desc.find("scale"); s != desc.end()) n->SetLocalScale(ReadVec3(*s, {1, 1, 1}));
  n->SetLocalRotation(JsonGet<float>(desc, "rotation", 0.0f));
  n->sortingOrder = JsonGet<int>(desc, "sortingOrder", 0);
  if (auto comps = desc.find("components"); comps != desc.end() && comps->is_array()) {
    for (auto& c : *comps) {
      std::string type = c.is_object() ? c.value("type", "") : "";
      auto comp = ComponentRegistry::Create(type);
      if (!comp) {
        Log::Warning("Prefab " + prefabName + " uses unknown component type " + type + "; skipped");
        continue;
      }
      // The node takes ownership before the fields are read; if Deserialize throws, the component
      // stays attached with whatever it had set by then.
      Component* raw = n->AddComponent(std::move(comp));
      try {
        raw->Deserialize(c, db);
      } catch (const std::exception& e) {
        Log::Warning("Prefab " + prefabName + ": component " + type + " could not read its fields: " + e.what());
      }
    }
  }
  if (auto ch = desc.find("children"); ch != desc.end() && ch->is_array())
    for (auto& c : *ch)
      if (c.is_object()) BuildNode(c, c.value("nodeName", c.value("name", "Child")), prefabName, scene, n, db);
  if (desc.contains("active")) n->SetActive(JsonGet<bool>(desc, "active", true));
  return n;
}
}  // namespace

Node* Prefab::Build(Scene& scene, Node* parent, AssetDatabase& db) const {
  // The root is named after the prefab unless it names itself ("nodeName").
  return BuildNode(root, root.value("nodeName", name), name, scene, parent, db);
}

Node* Scene::Instantiate(const Prefab& prefab, Node* parent) {
  AssetDatabase* db = AssetDatabase::Current();
  AssetDatabase empty;
  BeginBuild();
  Node* n = prefab.Build(*this, parent, db ? *db : empty);
  EndBuild(n);
  return n;
}

Node* Scene::Instantiate(const Prefab& prefab, Vec3 position, Node* parent) {
  AssetDatabase* db = AssetDatabase::Current();
  AssetDatabase empty;
  BeginBuild();
  Node* n = prefab.Build(*this, parent, db ? *db : empty);
  // Replaces the position the description gave the root, before EndBuild runs.
  n->SetPosition(position);
  EndBuild(n);
  return n;
}

}  // namespace ev
