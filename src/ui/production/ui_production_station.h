// One station's card on the production screen, drawn from the station: its icon, name and
// description, what a run takes (red where the player is short) and what it makes (with the
// output bonus and the success chance), the queue against its limit, the head run's time bar
// and time left (or the length of a fresh run), the queue and add-maximum buttons, and for a
// closed station the lock with its requirement lines. A paid run sends the ingot flying.
#pragma once
#include <vector>

#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class Processor;
class Text;
class Image;
class Widget;
class UICurrencyInfo;
class UIQueueButton;
class UIRefineryIngot;
struct TimeData;

class UIProductionStation : public Component {
 public:
  Processor* Station = nullptr;
  Ref<Image> Icon, TimeBar, TimeBarMarker, LockImage;
  Ref<Text> Name, Description, QueueLabel, TimeLabel, Requirements, ChanceLabel;
  Ref<Node> LockOverlay;
  std::vector<Ref<UICurrencyInfo>> Inputs, Outputs;
  Ref<UIQueueButton> QueueButton, MaxButton;
  Ref<UIRefineryIngot> Ingot;

  // Builds the card's widgets under this node (a widget sized by the caller).
  void Build(Processor* station);
  // Redraws everything from the station.
  void Refresh();
  // The queue label: "length/limit", "~" for no limit.
  static std::string QueueText(const Processor& station);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Collected(const std::string& group, const TimeData* job);
  Subscription collectedWatch;
};

}  // namespace ev
