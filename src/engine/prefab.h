// Prefabs: templates for nodes with components, authored as assets:
//   {"kind": "Prefab", "name": "P_Thing", "components": [{"type": "Sprite", ...fields}],
//    "children": [{"name": "Child", "position": [x, y], "components": [...], "children": [...]}]}
// Component types are created through the ComponentRegistry by their type name.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/asset_database.h"
#include "engine/component.h"

namespace ev {

class Scene;
class Node;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static void Register(const std::string& type, Factory f);
  static std::unique_ptr<Component> Create(const std::string& type);
  static bool Known(const std::string& type);
};

class Prefab : public Asset {
 public:
  json root;  // the node description (name, position, scale, rotation, active, components, children)
  void Load(const json& fields, AssetDatabase& db) override;
  // Finds the first component description of the given type, or nullptr.
  const json* FindComponent(const std::string& type) const;
  // Builds nodes and components into the scene (no lifecycle calls; Scene::Instantiate handles them).
  Node* Build(Scene& scene, Node* parent, AssetDatabase& db) const;
};

namespace detail {
struct ComponentRegistrar {
  ComponentRegistrar(const char* type, ComponentRegistry::Factory f) { ComponentRegistry::Register(type, std::move(f)); }
};
}  // namespace detail

// In a .cpp: EV_REGISTER_COMPONENT(Sprite, "Sprite");
#define EV_REGISTER_COMPONENT(Type, TypeName)                                           \
  static ::ev::detail::ComponentRegistrar EV_CONCAT(evCompReg_, __COUNTER__)(TypeName, \
                                                                            [] { return ::ev::Component::Make<Type>(); })

}  // namespace ev
