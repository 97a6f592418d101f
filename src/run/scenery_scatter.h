// Pictures scattered over a zone's track, from a fixed seed so the track looks the same every
// time: props along its edges, patches of mist, embers, snow or fireflies in the air, dark
// leaves in the foreground. Two ways to lie:
// - on the track (Wrap false): spread between YRange on the world, still, drawn where they are;
// - around the camera (Wrap true): spread over Period world units and wrapped as the camera
//   climbs, each piece moving at Parallax times the world's own speed on screen (below 1:
//   farther away, above 1: nearer) and drifting with its own velocity and sway.
// Only looks: nothing here is read by the fight, so the pieces around the camera are placed
// when something draws (DeferredLooks) or asks where a piece is, not every frame.
//
// Prefab component "SceneryScatter", fields: Sprites [ids; weights with "Weights"], Count,
// Seed, Wrap, YRange [from, to], Period, XRange [min, max] (|x| when Mirror: both sides),
// Mirror, Size [min, max] (height in world units; width by the picture's Aspect), Aspect,
// Colors [colours, picked by the seed], Alpha [min, max], SortingOrder, Parallax,
// Drift [[min x, min y], [max x, max y]] (units per second), Sway (units), SwayRate (cycles per
// second), Spin [min, max] (degrees per second), FlipRandom.
#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/presentation/deferred_looks.h"
#include "engine/random.h"

namespace ev {

class Sprite;

class SceneryScatter : public Component, public DeferredLooks {
 public:
  std::vector<std::string> Sprites;
  std::vector<float> Weights;
  int Count = 10;
  uint64_t Seed = 1;
  bool Wrap = false;
  Vec2 YRange{-10, 60};
  float Period = 30;
  Vec2 XRange{5, 8};
  bool Mirror = true;
  Vec2 Size{0.8f, 1.4f};
  float Aspect = 1;
  std::vector<Color> Colors;
  Vec2 Alpha{1, 1};
  int SortingOrder = -50;
  float Parallax = 1;
  Vec2 DriftMin{}, DriftMax{};
  float Sway = 0;
  float SwayRate = 0.3f;
  Vec2 Spin{0, 0};
  bool FlipRandom = true;

  int Pieces() const { return static_cast<int>(pieces.size()); }
  // Where piece i is drawn now (world units); places the pieces first if they are behind.
  Vec2 PiecePosition(int i);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override { List(this); }
  void OnDisable() override { Unlist(this); }
  void Start() override;
  void LateUpdate() override;
  void PlaceLooks() override;

 private:
  struct Piece {
    Sprite* sprite = nullptr;
    Vec2 home;        // on the track, or within the period around the camera
    Vec2 drift;
    float phase = 0, turn = 0;
  };
  void Make();
  void Place(float cameraY);
  std::vector<Piece> pieces;
  float clock = 0;
  // The camera height the pieces are to be placed for at the current clock, once asked.
  float pendingCameraY = 0;
  bool pending = false;
};

}  // namespace ev
