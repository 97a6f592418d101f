// Where the ledger announces gains. The interface layer implements it (the right-hand
// scroller list and the floating screen text); with none set nothing is shown.
#pragma once
#include <string>

#include "engine/math.h"

namespace ev {

class ResourceType;

class IResourceScroller {
 public:
  virtual ~IResourceScroller() = default;
  // An entry with the resource's icon and the amount on the right-hand list.
  virtual void AddRightEntry(const ResourceType& type, double amount) = 0;
  // A floating text at the screen's announcement point.
  virtual void ShowScreenText(const std::string& text, Color color) = 0;
};

}  // namespace ev
