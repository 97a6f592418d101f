// A research track's experience bar: from the experience the current level started at to the
// experience of the next level, with "{0}/{1}", "Level {0}" and "Prestige Level {0}".
// Refreshed when it becomes active and on every update of the track's experience.
#pragma once
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class SkillType;
class ResourceType;
class Text;
class Image;

class UIEXPBar : public Component {
 public:
  SkillType* Type = nullptr;
  Ref<Image> Fill;
  Ref<Text> TextProgress, TextLevel, TextPrestige;

  // Sets the track and listens to it (components made in code are enabled before their
  // fields are set).
  void SetType(SkillType* type);
  float FillAmount() const;
  void Refresh();
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<Subscription> tokens;
};

// Announces a level-up of any of its level resources: plays its sound, shows "{0} UP!" with
// the resource's name in capitals and plays the animation state "levelup". A reset to 0 (a
// prestige) announces nothing.
class UILevelUpFanfare : public Component {
 public:
  std::vector<ResourceType*> LevelResourceTypes;
  std::string LevelUpSound = "sfx_levelup";
  Ref<Text> Label;
  int Announcements() const { return announcements; }

  void SetLevelResources(std::vector<ResourceType*> types);
  void Announce(ResourceType* type);
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<Subscription> tokens;
  int announcements = 0;
};

}  // namespace ev
