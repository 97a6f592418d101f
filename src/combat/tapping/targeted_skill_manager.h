// Keyboard skills: for each group whose key went down this frame, the proxy entity moves to
// the pointer's world position and runs the group's skill.
// Prefab component "TargetedSkillManager": FakeEntity (prefab), Skills [{Key, SkillToUse}].
#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"

namespace ev {

class Entity;
class Skill;
class Prefab;

class TargetedSkillManager : public Component {
 public:
  struct SkillGroup {
    std::string Key;  // key name as Input reports it ("Space", "B", ...)
    Skill* SkillToUse = nullptr;
  };

  const Prefab* FakeEntityTemplate = nullptr;
  std::vector<SkillGroup> Skills;

  // The proxy may also be given directly (tests, code-built scenes).
  void SetFakeEntity(Entity* e) { fakeEntity.Reset(e); }
  Entity* FakeEntityPtr() const { return fakeEntity.Get(); }

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Update() override;

 private:
  Ref<Entity> fakeEntity;
};

}  // namespace ev
