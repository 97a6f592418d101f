// 2D physics: colliders are sensors that follow their nodes, and the world answers "what
// overlaps what" (trigger contacts, circle and rotated-box overlaps, ray casts). Nothing is
// ever integrated: movement is the game's own code.
//
// The world keeps its colliders in a loose grid of its own (each collider in a cell of its
// size, by its centre) and finds touching pairs and query candidates there; Box2D's shapes and tests
// decide what really overlaps, so the answers are Box2D's. Which pairs touch, and every query,
// never depend on the grid's layout or on the order colliders moved in.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/physics_system.h"

namespace ev {

class Physics2D;
struct ColliderBody;

// A circle (or box) attached to a node. Always a sensor: it reports overlaps, never pushes.
// Prefab fields: "shape" ("Circle" or "Box"), "radius", "size" [w, h], "offset" [x, y], "layer" (0..31).
// World size follows the node's scale: the radius by the larger of |x| and |y| scale.
class Collider2D : public Component {
 public:
  enum class Shapes { CIRCLE = 0, BOX = 1 };
  Shapes shape = Shapes::CIRCLE;
  float radius = 0.5f;
  Vec2 size{1, 1};
  Vec2 offset{0, 0};
  int layer = 0;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Radius in world units (circle), scaled like the body.
  float WorldRadius() const;
  Vec2 WorldCenter() const;
  // Axis-aligned world bounds (x, y minimum corner; width, height extent).
  Rect Bounds() const;
  uint64_t Id() const { return id; }

  // Changing shape, radius, size or offset at run time: call to rebuild the fixture.
  void Refresh();

 private:
  friend class Physics2D;
  ColliderBody* body = nullptr;  // the world's record while it is in the world
  Vec2 syncedPosition{1e30f, 1e30f};
  float syncedRotation = 1e30f;
  Vec2 syncedScale{0, 0};
  uint64_t id = 0;
  int pairs = 0;        // touching pairs it is in (not yet ended)
  bool queued = false;  // waiting in the world's list of moved colliders
  // The node's components that take trigger hooks, as of the node's components version (0:
  // never listed; a node holding this collider has had at least one component attached).
  std::vector<Component*> receivers;
  uint32_t receiversVersion = 0;
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
};

class Physics2D : public PhysicsSystem {
 public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

  Physics2D();
  ~Physics2D() override;

  // The scene's world, created on first use when the scene has no physics yet.
  static Physics2D* Of(Scene& scene);

  // Moves the bodies to their nodes, updates contacts and delivers OnTriggerEnter/Stay/Exit
  // to the components of both nodes (Enter for pairs that began touching this step, Stay for
  // pairs that already touched, Exit for pairs that stopped - also because a collider went
  // away; then `other` may be null when its memory is gone). Pairs are delivered in the order
  // they began; pairs that began in the same step by their colliders' creation order (the
  // older collider of a pair hears first).
  void Step(double deltaTime) override;
  void OnNodeDestroyed(Node* node) override;
  void OnNodeMoved(Node* node) override;

  // Queries see the current node positions (bodies are synced first). Results are ordered by
  // distance of the collider centre from the query centre, ties by creation order, so they do
  // not depend on the grid's layout.
  std::vector<Collider2D*> OverlapCircle(Vec2 center, float radius, uint32_t layerMask = kAllLayers);
  // The first collider of OverlapCircle's list that `accept` takes (or null), without making
  // the list. `accept` must not change the world.
  Collider2D* FirstInCircle(Vec2 center, float radius, const std::function<bool(Collider2D*)>& accept,
                            uint32_t layerMask = kAllLayers);
  // size is the full width and height; angle in degrees counter-clockwise.
  std::vector<Collider2D*> OverlapBox(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask = kAllLayers);
  // Every collider the ray crosses, nearest first. A ray starting inside a collider does not
  // report that collider. direction need not be normalised.
  std::vector<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance = 1000.0f,
                                    uint32_t layerMask = kAllLayers);

  size_t ColliderCount() const { return colliders.size(); }
  size_t TouchingPairCount() const { return touching; }

 private:
  friend class Collider2D;
  struct PairKey {
    uint64_t a, b;
  };
  // Both colliders of a pair are in the world, and so in memory, until it ends (a collider
  // leaving ends its pairs first, and memory is freed only after the step), so a contact
  // holds them plainly; an exit, delivered a step later, holds references.
  struct Contact {
    PairKey key;
    Collider2D *a, *b;
    bool fresh = true;
    bool ended = false;  // left in place until the list is compacted
    uint32_t endedIn = 0;  // the delivery round it ended in (when ended)
  };
  struct ExitEvent {
    Ref<Collider2D> a, b;
  };

  void Add(Collider2D* c);
  void Remove(Collider2D* c);
  void Sync(Collider2D* c);
  // Brings the bodies of the colliders whose nodes moved since the last sync up to date.
  void SyncMoved();
  // Builds the collider's shape from its fields and its node's scale. A rebuilt shape ends the
  // pairs it was in (they begin again at the next step if they still touch).
  void BuildShape(Collider2D* c);
  // Puts the body at its node's transform: shape transform, bounds and grid cell.
  void Place(ColliderBody& b, Vec2 position, float rotationDegrees);
  // Finds the touching pairs: marks those already live, begins the new ones, ends the rest.
  void FindPairs();
  void Began(Collider2D* a, Collider2D* b);
  // Ends every live pair the collider is in.
  void EndPairsOf(Collider2D* c);
  // Flags a touching pair as ended and queues its exits.
  void EndPair(Contact& ct);
  // Drops the ended pairs from the list, keeping the order of the rest, once they are a good
  // share of it (until then they stay in place, skipped).
  void Compact();
  // Calls sink(collider, distance of its centre from the query centre) for each collider
  // within reach that `overlaps` says meets the probe.
  template <class Pred, class Sink>
  void QueryEach(Vec2 center, float reach, uint32_t mask, Pred overlaps, Sink sink);
  template <class Pred>
  std::vector<Collider2D*> Query(Vec2 center, float reach, uint32_t mask, Pred overlaps);
  void Deliver(int kind, Collider2D* to, Collider2D* other);

  std::deque<ColliderBody> bodyStore;  // stable addresses; freed records are reused
  std::vector<ColliderBody*> freeBodies;
  std::vector<Collider2D*> colliders;  // in the order they joined
  std::vector<Collider2D*> moved;
  std::vector<Collider2D*> syncing;
  struct Grid;
  std::unique_ptr<Grid> grid;
  std::vector<Contact> contacts;  // in the order the pairs began
  std::vector<uint32_t> seen;     // per contact, the last FindPairs pass that found it touching
  struct PairTable;
  std::unique_ptr<PairTable> live;  // the contacts not ended, by their colliders' ids
  size_t touching = 0;  // pairs in contacts not ended
  size_t endedCount = 0;
  uint32_t pass = 0;  // FindPairs pass number, stamped on the contacts it finds touching
  uint32_t round = 0;  // contact delivery round (one per step)
  struct NewPair {
    PairKey key;
    Collider2D *a, *b;
  };
  std::vector<NewPair> fresh;
  std::vector<ExitEvent> exits;
  std::vector<ExitEvent> delivering;
  struct Hit {
    Collider2D* c;
    float d;
  };
  std::vector<Hit> hits;
  uint64_t nextId = 0;
};

}  // namespace ev
