// The task bar's state: what it shows for the current task (text, progress, icon, button,
// reward, exclamation mark). The interface layer draws it; pressing the button is CompleteTask.
#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class UITaskManager : public Singleton<UITaskManager> {
 public:
  struct BarState {
    bool hasTask = false;
    std::string text;
    double sliderMin = 0, sliderMax = 0, sliderValue = 0;
    std::string progressText;
    std::string icon;
    bool buttonInteractable = false;
    std::string buttonLabel;
    bool complete = false;  // the completed look of the button and the exclamation mark
    std::string rewardText;
    std::string rewardIcon;
  };

  // The shared icon per statistic type, authored on the bar's prefab ("StatisticIcons":
  // {"KILLED": sprite, ...}, "DefaultIcon").
  std::map<std::string, std::string> StatisticIcons;
  std::string DefaultIcon;
  std::string StatisticIcon(int statisticType) const;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& db) override;
  void Awake() override;
  void OnDestroy() override;
  void Start() override { UpdateTask(); }

  void UpdateTask();
  void CompleteTask();
  void SetTaskBarVisibility(bool visible);
  bool Visible() const { return visible; }
  const BarState& State() const { return state; }
  // Raised after every redraw, so views follow.
  Event<>& OnRedrawn() { return redrawn; }

 private:
  BarState state;
  bool visible = true;
  Event<> redrawn;
};

}  // namespace ev
