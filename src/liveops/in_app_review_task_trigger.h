// Asks for the review once the reward of one particular task was collected, then stops listening.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/event.h"

namespace ev {

class TaskData;

class InAppReviewTaskTrigger : public Component {
 public:
  TaskData* TaskToTriggerPrompt = nullptr;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& db) override;
  void OnEnable() override;
  void OnDisable() override;
  bool Triggered() const { return triggered; }

 private:
  Subscription sub;
  bool triggered = false;
};

}  // namespace ev
