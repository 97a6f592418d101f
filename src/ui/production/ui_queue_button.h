// The queue button of a station, and its add-maximum twin. Refreshed from the station's
// state: on a station whose runs wait to be collected it reads "Collect" (white, pressable)
// once the head run is done and "Not Ready" (red) before; otherwise it shows what one press
// costs (the add-maximum button: the cost of the whole batch) and is pressable while the
// station takes a run. Holding the normal button repeats it, faster the longer it is held.
#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"

namespace ev {

class Button;
class Text;
class Processor;
class UICurrencyInfo;

class UIQueueButton : public Component {
 public:
  static constexpr Color kReady{1, 1, 1, 1};
  static constexpr Color kNotReady{1.0f, 0.33f, 0.33f, 1};

  Processor* Station = nullptr;
  bool IsMaxButton = false;
  std::string DefaultCaption = "Craft";
  float maxButtonDelay = 0.1f;
  float minButtonDelay = 0.03f;
  Ref<Button> ButtonRef;
  Ref<Text> Caption;
  std::vector<Ref<UICurrencyInfo>> CostIcons;

  // What the button shows now (also drawn into the widgets by Refresh).
  std::string CaptionText;
  Color CaptionColor = kReady;
  bool Pressable = false;
  // Runs one press pays for (max(1, max count) on the add-maximum button).
  int Multiplier = 1;

  void Bind(Processor* station, Button* button, Text* caption, bool isMax);
  void Refresh();
  // The add-maximum press, or the first step of a normal press (a held button repeats it).
  void Press();
  // One step of a held normal button: collect a finished manual run, or queue one more.
  void Step();
  bool Repeating() const { return repeating; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine Repeat();
  bool ManualHead(bool* finished) const;
  RoutineHandle repeat;
  bool repeating = false;
  bool warnedIcons = false;
};

}  // namespace ev
