// Placing that only the picture needs, put off until something draws. A component that moves
// sprites only for looks (scenery drifting and wrapping around the camera) notes each frame
// what it would place them for, keeps itself listed while enabled, and places them in
// PlaceLooks. The renderer runs PlaceAll before it reads any sprite, so what is drawn is what
// placing them at once would have drawn; a game nobody draws (the headless runner) never
// spends the time.
#pragma once

namespace ev {

class DeferredLooks {
 public:
  virtual ~DeferredLooks() = default;
  // Brings the sprites up to date with what was last noted; cheap when they are.
  virtual void PlaceLooks() = 0;
  // Every listed component's PlaceLooks, in the order they were listed.
  static void PlaceAll();

 protected:
  static void List(DeferredLooks* d);
  static void Unlist(DeferredLooks* d);
};

}  // namespace ev
