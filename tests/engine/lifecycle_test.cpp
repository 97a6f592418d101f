/*
 * Checks when a scene calls its components' hooks and what nodes report while they are activated,
 * moved, reparented and destroyed. Most hook tests attach Recorders that write into the fixture's
 * log, advance the scene with Step, and compare the log with the exact expected sequence, clearing
 * it first to drop the setup's lines. The transform tests instead compare world values with
 * worked-out numbers or with a plain walk up the parents. The last test keeps its own model of
 * nodes and components beside the scene and compares the two after each random round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "engine/singleton.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

using test::SceneFixture;
using Log = std::vector<std::string>;

// Writes "<tag> <Hook>" for every hook into a shared log.
struct Recorder : Component {
  Recorder(Log* l, std::string t) : log(l), tag(std::move(t)) {}
  Log* log;
  std::string tag;
  // The three callbacks are empty unless a test sets them. Each runs after its hook's own line is
  // written, so whatever it triggers appears later in the log.
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onDestroy;
  std::function<void(Recorder&)> onStart;
  void Note(const char* hook) { log->push_back(tag + " " + hook); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override {
    Note("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
};

// GoogleTest builds a new fixture object for each test, so every test starts with an empty log.
// Recorders point into it, which lets one vector show the order of hooks across several
// components.
class LifecycleTest : public SceneFixture {
 protected:
  Log log;
  Recorder* Add(Node* n, const std::string& tag) { return n->AddComponent<Recorder>(&log, tag); }
};

TEST_F(LifecycleTest, HooksRunInOrderAndDestructionWaitsForTheEndOfTheFrame) {
  Node* n = CreateNode("N");
  Recorder* r = Add(n, "a");
  // No Step has run yet: on an active node, Awake and OnEnable happen inside AddComponent itself.
  EXPECT_EQ(log, (Log{"a Awake", "a OnEnable"}));
  Step(2);
  // Start comes once, ahead of the first Update and in the same frame; the second frame adds just
  // Update and LateUpdate.
  EXPECT_EQ(log, (Log{"a Awake", "a OnEnable", "a Start", "a Update", "a LateUpdate", "a Update", "a LateUpdate"}));

  log.clear();
  Ref<Recorder> ref(r);
  GetScene().Destroy(n);
  EXPECT_TRUE(log.empty()) << "destruction is deferred";
  // Two views of one pointer: Get hides the component as soon as its node is marked, while
  // GetEvenIfDestroyed turns null only once the memory is released by the next Step.
  EXPECT_EQ(ref.Get(), nullptr) << "a node marked for destruction reads as gone";
  EXPECT_EQ(ref.GetEvenIfDestroyed(), r) << "but its memory lives until the end of the frame";
  Step(1);
  // The frame that carries out the destruction gives the marked component no Update or LateUpdate
  // first.
  EXPECT_EQ(log, (Log{"a OnDisable", "a OnDestroy"}));
  EXPECT_EQ(ref.GetEvenIfDestroyed(), nullptr);
  EXPECT_EQ(GetScene().NodeCount(), 0u);
}

TEST_F(LifecycleTest, AnInactiveParentDelaysAwakeUntilActivation) {
  Node* parent = CreateNode("P");
  parent->SetActive(false);
  Node* child = CreateNode("C", parent);
  Add(child, "c");
  Step(2);
  // The child's own flag is on, but its parent is off, so two whole frames pass without even an
  // Awake.
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  // Activation wakes the subtree inside SetActive; Start still waits for the next frame.
  EXPECT_EQ(log, (Log{"c Awake", "c OnEnable"}));
  Step(1);
  EXPECT_EQ(log, (Log{"c Awake", "c OnEnable", "c Start", "c Update", "c LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivationAndDisablingPairOnEnableWithOnDisable) {
  Node* parent = CreateNode("P");
  Recorder* r = Add(CreateNode("C", parent), "c");
  Step(1);
  log.clear();
  parent->SetActive(false);
  Step(1);
  parent->SetActive(true);
  r->SetEnabled(false);
  Step(1);
  r->SetEnabled(true);
  Step(1);
  // Traced: parent off gives OnDisable, and the frame after it is silent. Parent on and component
  // off give OnEnable and OnDisable with no frame between, so no Update. Enabling again gives
  // OnEnable, then one frame of Update and LateUpdate. Start does not come back, since it ran
  // before the log was cleared.
  EXPECT_EQ(log, (Log{"c OnDisable", "c OnEnable", "c OnDisable", "c OnEnable", "c Update", "c LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyedDuringUpdateMissesLateUpdateAndOnDestroyMayDestroyMore) {
  Node* a = CreateNode("A");
  Node* b = CreateNode("B");
  Node* c = CreateNode("C");
  Recorder* ra = Add(a, "a");
  Recorder* rb = Add(b, "b");
  Add(c, "c");
  Step(1);
  log.clear();
  ra->onUpdate = [&](Recorder& self) { self.GetScene().Destroy(b); };
  rb->onDestroy = [&](Recorder& self) { self.GetScene().Destroy(c); };
  Step(1);
  // b is destroyed in a's Update: it gets no Update or LateUpdate this frame; its OnDestroy
  // destroys c, which still goes in the same frame.
  EXPECT_EQ(log, (Log{"a Update", "c Update", "a LateUpdate", "c LateUpdate", "b OnDisable", "b OnDestroy",
                      "c OnDisable", "c OnDestroy"}));
  // Only a is left: b and c were both freed within the single Step.
  EXPECT_EQ(GetScene().NodeCount(), 1u);
}

TEST_F(LifecycleTest, ChildrenGoWithTheirParentAndDisableBeforeAnyDestroy) {
  Node* p = CreateNode("P");
  Add(p, "p");
  Add(CreateNode("C", p), "c");
  Step(1);
  log.clear();
  GetScene().Destroy(p);
  Step(1);
  ASSERT_EQ(log.size(), 4u);
  // substr(2) cuts off the tag and its space, as in "p OnDisable". The test therefore fixes that
  // both disables precede both destroys, but leaves the order between parent and child open.
  EXPECT_EQ(log[0].substr(2), "OnDisable");
  EXPECT_EQ(log[1].substr(2), "OnDisable");
  EXPECT_EQ(log[2].substr(2), "OnDestroy");
  EXPECT_EQ(log[3].substr(2), "OnDestroy");
  EXPECT_EQ(GetScene().Find("P"), nullptr);
}

TEST_F(LifecycleTest, AComponentThatNeverWokeGetsNoOnDestroy) {
  Node* n = CreateNode("N");
  n->SetActive(false);
  Add(n, "x");
  GetScene().Destroy(n);
  Step(1);
  // The component was never awake, so OnDisable is left out along with OnDestroy; the hooks come
  // in pairs or not at all.
  EXPECT_TRUE(log.empty());
}

TEST_F(LifecycleTest, AComponentAddedDuringUpdateStartsNextFrame) {
  Node* n = CreateNode("N");
  Recorder* r = Add(n, "a");
  Step(1);
  log.clear();
  r->onUpdate = [&](Recorder& self) {
    self.onUpdate = nullptr;
    Add(&self.GetNode(), "late");
  };
  Step(2);
  // In the first frame the newcomer wakes in the middle of a's Update but has not started, so it
  // gets no LateUpdate. In the second, its Start precedes every Update, and from then on it runs
  // after a.
  EXPECT_EQ(log, (Log{"a Update", "late Awake", "late OnEnable", "a LateUpdate", "late Start", "a Update",
                      "late Update", "a LateUpdate", "late LateUpdate"}));
}

// Components are created as a, b, c, d on inactive nodes, so none is waiting for its Start until
// the test activates it.
TEST_F(LifecycleTest, StartsRunInCreationOrderWhateverOrderTheyWereEnabledIn) {
  std::vector<Node*> n;
  std::vector<Recorder*> r;
  for (const char* tag : {"a", "b", "c", "d"}) {
    n.push_back(CreateNode(tag));
    n.back()->SetActive(false);
    r.push_back(Add(n.back(), tag));
  }
  // b's Start wakes a (created earlier: the pass is past it) and d (created later: still ahead).
  r[1]->onStart = [&](Recorder&) {
    n[0]->SetActive(true);
    n[3]->SetActive(true);
  };
  // c is activated before b, the reverse of their creation, so a queue kept in order of activation
  // would start c first and fail.
  n[2]->SetActive(true);
  n[1]->SetActive(true);
  log.clear();
  GetScene().RunPendingStarts();
  // The pass begins at b, the earliest one waiting. a, woken by b's Start, lies behind it and must
  // wait for another pass; d lies ahead and is reached after c in this one.
  EXPECT_EQ(log, (Log{"b Start", "a Awake", "a OnEnable", "d Awake", "d OnEnable", "c Start", "d Start"}));
  log.clear();
  GetScene().RunPendingStarts();
  EXPECT_EQ(log, (Log{"a Start"}));
  log.clear();
  // Disabled while waiting: no Start until it is enabled again, and then only one.
  Recorder* e = Add(CreateNode("E"), "e");
  e->SetEnabled(false);
  Step(1);
  e->SetEnabled(true);
  e->SetEnabled(false);
  e->SetEnabled(true);
  // Clearing here also catches a Start run too early: had the Step above started the disabled
  // component, its line would be gone and the count below would be 0.
  log.clear();
  Step(1);
  // Other recorders in the scene write to the same log, so the entries for e are counted instead
  // of comparing the whole log.
  EXPECT_EQ(std::count(log.begin(), log.end(), "e Start"), 1);
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsActivationAndReparenting) {
  Node* root = CreateNode("Root");
  Node* mid = CreateNode("Mid", root);
  Node* leaf = CreateNode("Leaf", mid);
  Node* other = CreateNode("Other");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool mid, leaf;
  };
  // The rows build on each other: each change starts from the state the previous one left. After
  // "root back on", mid is still off by its own flag, and so leaf stays inactive until it moves
  // under other.
  const Case cases[] = {
      {"root off", [&] { root->SetActive(false); }, false, false},
      {"mid off under an inactive root", [&] { mid->SetActive(false); }, false, false},
      {"root back on, mid still off", [&] { root->SetActive(true); }, false, false},
      {"leaf moved to an active root", [&] { leaf->SetParent(other); }, false, true},
      {"mid on", [&] { mid->SetActive(true); }, true, true},
      {"other off", [&] { other->SetActive(false); }, true, false},
      {"leaf back under mid", [&] { leaf->SetParent(mid); }, true, true},
      {"root off again", [&] { root->SetActive(false); }, false, false},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(mid->ActiveInHierarchy(), c.mid) << c.what;
    EXPECT_EQ(leaf->ActiveInHierarchy(), c.leaf) << c.what;
  }
  // Root is off and leaf sits under mid again, so a node created there is inactive from the start
  // although nobody switched it off.
  EXPECT_FALSE(CreateNode("New", leaf)->ActiveInHierarchy());
}

struct UpdateCounter : Component {
  int updates = 0, lateUpdates = 0;
  void Update() override { ++updates; }
  void LateUpdate() override { ++lateUpdates; }
};
// Overrides nothing itself: it still gets the hooks it inherits.
struct InheritsCounter : UpdateCounter {};
struct Plain : Component {};
// Not a Component: it stands for an interface that a component may also implement, and its virtual
// destructor makes it polymorphic.
struct Marker {
  virtual ~Marker() = default;
};
struct MarkedPlain : Component, Marker {};

TEST_F(LifecycleTest, InheritedAndLooselyMadeComponentsGetTheirFrameHooks) {
  Node* n = CreateNode("N");
  auto* inherits = n->AddComponent<InheritsCounter>();
  // This overload takes a component that is already built. The pointer is held as the base type,
  // which is why the check below casts it back.
  Component* loose = n->AddComponent(std::make_unique<UpdateCounter>());
  Step(3);
  // Three frames give three updates, so the frame that starts a component also updates it.
  EXPECT_EQ(inherits->updates, 3);
  EXPECT_EQ(inherits->lateUpdates, 3);
  EXPECT_EQ(static_cast<UpdateCounter*>(loose)->updates, 3);
}

TEST_F(LifecycleTest, GetComponentFindsDerivedTypesAndInterfacesButNotDestroyedOnes) {
  Node* a = CreateNode("A");
  auto* plain = a->AddComponent<Plain>();
  auto* inherits = a->AddComponent<InheritsCounter>();
  auto* marked = a->AddComponent<MarkedPlain>();
  Node* b = CreateNode("B");
  auto* counter = b->AddComponent<UpdateCounter>();
  EXPECT_EQ(a->GetComponent<UpdateCounter>(), inherits);
  EXPECT_EQ(a->GetComponent<InheritsCounter>(), inherits);
  // Marker is the second base of MarkedPlain, so its address can differ from the component's; the
  // cast makes the adjustment before comparing.
  EXPECT_EQ(a->GetComponent<Marker>(), static_cast<Marker*>(marked));
  EXPECT_EQ(a->GetComponent<Plain>(), plain);
  EXPECT_EQ(a->GetComponents<Component>().size(), 3u);
  EXPECT_EQ(b->GetComponent<UpdateCounter>(), counter);
  EXPECT_EQ(b->GetComponent<InheritsCounter>(), nullptr) << "a base is not its derived type";
  EXPECT_EQ(b->GetComponent<Marker>(), nullptr);
  GetScene().Destroy(inherits);
  EXPECT_EQ(a->GetComponent<UpdateCounter>(), nullptr) << "gone as soon as it is destroyed";
  Step(1);
  // Lookup loses the component at once, while the node's own list is checked only after the frame
  // that frees it: three were added, two remain.
  EXPECT_EQ(a->Components().size(), 2u);
}

struct FieldsReader : Component {
  int value = 0;
  // The three outcomes can be told apart: -1 means Awake has not run, 0 that it ran before the
  // fields were read, and the prefab's number that it ran after.
  int valueSeenInAwake = -1;
  void Deserialize(const nlohmann::json& fields, AssetDatabase&) override { value = fields.value("value", 0); }
  void Awake() override { valueSeenInAwake = value; }
};
// The name must match the "type" in the prefab text below, which is how the loader finds the
// class.
EV_REGISTER_COMPONENT(FieldsReader, "LifecycleTestFieldsReader");

TEST_F(LifecycleTest, PrefabFieldsAreReadBeforeAwake) {
  AddAssets(R"({"kind": "Prefab", "name": "P_Reader",
                "components": [{"type": "LifecycleTestFieldsReader", "value": 7}],
                "children": [{"name": "Kid", "active": false,
                              "components": [{"type": "LifecycleTestFieldsReader", "value": 8}]}]})");
  Node* n = GetScene().Instantiate(*Assets().Get<Prefab>("P_Reader"));
  // No Step is needed: Instantiate returns with the active nodes already awake.
  EXPECT_EQ(n->GetComponent<FieldsReader>()->valueSeenInAwake, 7);
  Node* kid = n->Find("Kid");
  ASSERT_NE(kid, nullptr);
  EXPECT_EQ(kid->GetComponent<FieldsReader>()->valueSeenInAwake, -1) << "an inactive child is not awake yet";
  kid->SetActive(true);
  // The 8 was read while the child was inactive and is kept until activation runs its Awake.
  EXPECT_EQ(kid->GetComponent<FieldsReader>()->valueSeenInAwake, 8);
}

struct TestManager : Singleton<TestManager> {
  int id = 0;
};

TEST_F(LifecycleTest, SingletonFindsTheLiveInstanceAndForgetsItWhenFreed) {
  // This early call matters: if the empty answer were remembered, the manager added below would
  // not be found.
  EXPECT_EQ(TestManager::Ins(), nullptr);  // nothing there: nothing is cached either
  Node* n = CreateNode("Managers");
  n->SetActive(false);
  auto* m = n->AddComponent<TestManager>();
  EXPECT_EQ(TestManager::Ins(), m) << "found even on an inactive node";
  EXPECT_EQ(TestManager::Ins(), m);
  GetScene().Destroy(n);
  Step(1);
  EXPECT_EQ(TestManager::Ins(), nullptr);
  auto* again = CreateNode("Managers2")->AddComponent<TestManager>();
  EXPECT_EQ(TestManager::Ins(), again);
  // Here the manager goes with its whole scene instead of by Destroy and a Step, and the lookup
  // must again give null.
  DestroyScene();
  EXPECT_EQ(TestManager::Ins(), nullptr);
}

TEST_F(LifecycleTest, SetParentKeepsTheWorldPositionAndRefusesCycles) {
  Node* a = CreateNode("A");
  a->SetLocalPosition({10, 0, 0});
  a->SetLocalScale({2, 2, 1});
  Node* b = CreateNode("B");
  b->SetLocalPosition({14, 4, 0});
  b->SetParent(a);
  // The world position (14, 4) is kept by changing the local one: (14 - 10) / 2 = 2 and (4 - 0) /
  // 2 = 2.
  EXPECT_EQ(b->LocalPosition(), (Vec3{2, 2, 0}));
  EXPECT_EQ(b->Position(), (Vec3{14, 4, 0}));
  a->SetParent(b);  // would make a cycle
  EXPECT_EQ(a->Parent(), nullptr);
  // The path also shows that the refused call left the tree as it was, with A at the top and B
  // below it.
  EXPECT_EQ(GetScene().Find("A/B"), b);
}

// The world transform is kept on the node: every change above a node must reach it,
// however deep, and a read between changes must not keep an old answer.
TEST_F(LifecycleTest, WorldTransformFollowsEveryChangeAbove) {
  Node* a = CreateNode("A");
  Node* b = CreateNode("B", a);
  Node* c = CreateNode("C", b);
  b->SetLocalPosition({1, 0, 0});
  c->SetLocalPosition({0, 1, 0});
  struct Case {
    const char* change;
    std::function<void()> apply;
    Vec2 position;
    float rotation, scale;
  };
  // The rows are cumulative, and c is read after each one. With the root at (10, 0) turned by 90,
  // b's (1, 0) becomes (0, 1) and c's (0, 1) becomes (-1, 0), giving (9, 1). Scaling the root by 2
  // doubles both offsets: (10 - 2, 0 + 2) = (8, 2). Passing false to SetParent keeps the local
  // values, so c drops to (1, 1) while b is out and returns to (8, 2) afterwards.
  const std::vector<Case> cases = {
      {"nothing", [] {}, {1, 1}, 0, 1},
      {"root moved", [&] { a->SetLocalPosition({10, 0, 0}); }, {11, 1}, 0, 1},
      {"root turned", [&] { a->SetLocalRotation(90); }, {9, 1}, 90, 1},
      {"root scaled", [&] { a->SetLocalScale({2, 2, 1}); }, {8, 2}, 90, 2},
      {"middle taken out", [&] { b->SetParent(nullptr, false); }, {1, 1}, 0, 1},
      {"middle put back", [&] { b->SetParent(a, false); }, {8, 2}, 90, 2},
      {"root set to the bits it holds", [&] { a->SetLocalPosition({10, 0, 0}); }, {8, 2}, 90, 2},
      {"middle turned back", [&] { b->SetRotation(0); }, {10, 4}, 0, 2},
      {"leaf placed in the world", [&] { c->SetPosition(Vec2{-3, 5}); }, {-3, 5}, 0, 2},
      {"root moved again", [&] { a->SetLocalPosition({0, 0, 0}); }, {-13, 5}, 0, 2},
  };
  for (const Case& k : cases) {
    k.apply();
    const Vec3 p = c->Position();
    EXPECT_NEAR(p.x, k.position.x, 1e-4f) << k.change;
    EXPECT_NEAR(p.y, k.position.y, 1e-4f) << k.change;
    EXPECT_NEAR(c->Rotation(), k.rotation, 1e-4f) << k.change;
    EXPECT_NEAR(c->LossyScale().x, k.scale, 1e-4f) << k.change;
  }
}

// Reads of some nodes and not others between moves: a node read after any change above it
// must give what its chain of local transforms gives, whichever of its ancestors and
// siblings were read in between. Positions and scales only, so the sums are exact.
TEST_F(LifecycleTest, WorldPositionIsRightWhateverWasReadBetweenMoves) {
  Node* root = CreateNode("Root");
  Node* left = CreateNode("Left", root);
  Node* right = CreateNode("Right", root);
  Node* leaf = CreateNode("Leaf", left);
  Node* deep = CreateNode("Deep", leaf);
  const std::vector<Node*> nodes = {root, left, right, leaf, deep};
  // Works the position out afresh from local values alone, as a reference independent of what the
  // nodes have stored. It ignores rotation, so it holds only while no step here turns a node.
  auto expected = [](const Node* n) {
    std::vector<const Node*> chain;
    for (const Node* p = n; p; p = p->Parent()) chain.push_back(p);
    Vec3 pos{0, 0, 0}, scale{1, 1, 1};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const Vec3 lp = (*it)->LocalPosition(), ls = (*it)->LocalScale();
      // The position uses the scale gathered from the ancestors before this node's own scale is
      // multiplied in: a node's scale affects its children's places, not its own.
      pos = {pos.x + lp.x * scale.x, pos.y + lp.y * scale.y, pos.z + lp.z * scale.z};
      scale = {scale.x * ls.x, scale.y * ls.y, scale.z * ls.z};
    }
    return pos;
  };
  // step: which node moves (or is scaled) and which nodes are read afterwards.
  struct Step {
    // moved and read are indexes into nodes: 0 root, 1 left, 2 right, 3 leaf, 4 deep. An empty
    // read list lets changes pile up unread before the next step.
    int moved;
    bool scale;
    std::vector<int> read;
  };
  const std::vector<Step> steps = {
      {0, false, {4}},     {0, false, {}},      {0, false, {1}},  {0, false, {4}}, {1, false, {3}},
      {0, true, {2}},      {0, false, {0}},     {1, false, {}},   {0, false, {4}}, {3, false, {1, 2}},
      {0, false, {3}},     {0, false, {0, 4}},  {2, true, {0}},   {1, true, {3}},  {0, false, {}},
      {0, false, {2, 3}},  {3, false, {}},      {0, false, {4}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    Node* n = nodes[static_cast<size_t>(steps[i].moved)];
    // The number grows with each step, so a moved node gets a new position each time and a stale
    // answer shows. Halves and quarters of small whole numbers are exact in binary, which allows
    // EXPECT_EQ.
    const float f = static_cast<float>(i + 1);
    if (steps[i].scale) n->SetLocalScale({f / 4, 2, 1});
    else n->SetLocalPosition({f, -f / 2, 0});
    for (int r : steps[i].read)
      EXPECT_EQ(nodes[static_cast<size_t>(r)]->Position(), expected(nodes[static_cast<size_t>(r)]))
          << "step " << i << ", node " << nodes[static_cast<size_t>(r)]->name;
  }
  // Finally every node is read, including those the last steps left alone.
  for (Node* n : nodes) EXPECT_EQ(n->Position(), expected(n)) << n->name;
}

// A body on a child follows its parent's moves also when only the parent is read between
// them (the child's transform is not worked out until the world syncs the body).
TEST_F(LifecycleTest, ABodyOnAChildFollowsMovesOfAParentReadInBetween) {
  Physics2D* physics = Physics2D::Of(GetScene());
  Node* parent = CreateNode("Parent");
  Node* child = CreateNode("Child", parent);
  child->SetLocalPosition({0, 2, 0});
  child->AddComponent<Collider2D>();  // radius 0.5
  Step();
  // In each round the parent moves, is read, and moves once more. For x = 3 the child ends at (4,
  // 2). A probe there hits it; one at (3, 2) is 1 away, beyond the reach of 0.5 + 0.1, so it hits
  // only if the body stopped at the first move. No Step runs in between, so the query itself has
  // to pick up the move.
  for (float x : {3.0f, 6.0f, 9.0f}) {
    parent->SetLocalPosition({x, 0, 0});
    EXPECT_EQ(parent->Position().x, x);
    parent->SetLocalPosition({x + 1, 0, 0});
    EXPECT_EQ(physics->OverlapCircle({x + 1, 2}, 0.1f).size(), 1u) << x;
    EXPECT_TRUE(physics->OverlapCircle({x, 2}, 0.1f).empty()) << x;
  }
}

}  // namespace
}  // namespace ev

namespace ev {
namespace {

TEST_F(LifecycleTest, CurrentSceneSurvivesScenesEndingOutOfOrder) {
  Scene* fixtureScene = &GetScene();
  auto a = std::make_unique<Scene>("A");
  auto b = std::make_unique<Scene>("B");
  EXPECT_EQ(Scene::Current(), b.get());
  // Ending a, which is not current, must leave b current. When b ends later, the scene before it
  // is already gone, so the answer has to fall back to the fixture's.
  a.reset();
  EXPECT_EQ(Scene::Current(), b.get());
  b.reset();
  EXPECT_EQ(Scene::Current(), fixtureScene) << "never a scene that is gone";
}

// Per-frame hooks that note which component ran, for the order test below.
struct Ticker : Component {
  Ticker(Log* l, std::string t) : log(l), tag(std::move(t)) {}
  Log* log;
  std::string tag;
  void Update() override { log->push_back(tag + " U"); }
};
struct LateTicker : Component {
  LateTicker(Log* l, std::string t) : log(l), tag(std::move(t)) {}
  Log* log;
  std::string tag;
  void LateUpdate() override { log->push_back(tag + " L"); }
};
// Has no frame hook, so it must leave no trace in the log while still being created and destroyed
// among the others.
struct Inert : Component {};

// Nodes, subtrees and single components are destroyed in random rounds (a child and then its
// parent in one frame, the same node twice, components of a node that goes too) while new ones
// keep coming. Every frame after, the survivors' hooks run in creation order, the node count
// and the type search agree with what is left, and nothing freed is touched (the sanitizer).
TEST_F(LifecycleTest, WhatIsDestroyedLeavesAndTheRestKeepsCreationOrder) {
  struct Made {
    Component* c;
    std::string tag;
    int kind;  // 0 update, 1 late update, 2 neither
    // An index into nodes, not a pointer, since the vector may reallocate as nodes are added.
    size_t node;
    bool alive = true;
  };
  struct NodeMade {
    Node* n;
    // Index of the parent, or -1 at the top. A parent is made before its child, so following this
    // link reaches -1 in the end.
    int parent;
    bool alive = true;
  };
  std::mt19937 rng(5);
  std::vector<Made> comps;
  std::vector<NodeMade> nodes;
  int counter = 0;
  auto addComponent = [&](size_t ni) {
    const int kind = static_cast<int>(rng() % 3);
    const std::string tag = "c" + std::to_string(counter++);
    Node* n = nodes[ni].n;
    Component* c = kind == 0   ? static_cast<Component*>(n->AddComponent<Ticker>(&log, tag))
                   : kind == 1 ? static_cast<Component*>(n->AddComponent<LateTicker>(&log, tag))
                               : n->AddComponent<Inert>();
    comps.push_back({c, tag, kind, ni});
  };
  auto addNode = [&] {
    std::vector<size_t> living;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].alive) living.push_back(i);
    // About two nodes in three go under a random living one. The alive flags must be up to date
    // here, or a new node could be hung under a destroyed parent.
    const int parent = (!living.empty() && rng() % 3) ? static_cast<int>(living[rng() % living.size()]) : -1;
    Node* n = CreateNode("n" + std::to_string(nodes.size()), parent >= 0 ? nodes[static_cast<size_t>(parent)].n : nullptr);
    nodes.push_back({n, parent});
    // Counts down from 0, 1 or 2 to 0, so each node gets one to three components.
    for (int k = static_cast<int>(rng() % 3); k >= 0; --k) addComponent(nodes.size() - 1);
  };
  // True also when ni is root itself, because the walk starts at the node.
  auto below = [&](size_t ni, size_t root) {
    for (int p = static_cast<int>(ni); p >= 0; p = nodes[static_cast<size_t>(p)].parent)
      if (static_cast<size_t>(p) == root) return true;
    return false;
  };
  for (int i = 0; i < 80; ++i) addNode();
  const size_t before = GetScene().NodeCount();
  for (int round = 0; round < 40; ++round) {
    for (int k = 0; k < 6; ++k) {
      const size_t ni = rng() % nodes.size();
      if (!nodes[ni].alive) {
        // The pointer is null if an earlier round freed the node, or still points to a node marked
        // in this round; both must be accepted quietly.
        GetScene().Destroy(nodes[ni].n);  // destroyed already: nothing happens
        continue;
      }
      switch (rng() % 4) {
        case 0:
        case 1:  // a node and all below it
          GetScene().Destroy(nodes[ni].n);
          if (rng() % 2 && nodes[ni].parent >= 0 && nodes[static_cast<size_t>(nodes[ni].parent)].alive)
            GetScene().Destroy(nodes[static_cast<size_t>(nodes[ni].parent)].n);  // and then its parent
          break;
        case 2: {  // one component
          std::vector<size_t> mine;
          for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i].alive && comps[i].node == ni) mine.push_back(i);
          if (!mine.empty()) {
            const size_t ci = mine[rng() % mine.size()];
            GetScene().Destroy(comps[ci].c);
            // Set by hand because the node lives on; components of destroyed nodes are marked in
            // the loop below.
            comps[ci].alive = false;
          }
          break;
        }
        default: addNode(); break;
      }
      // What the destruction reaches: every node whose chain meets a destroyed node.
      for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].alive)
          for (size_t r = 0; r < nodes.size(); ++r)
            if (nodes[r].n && nodes[r].alive && nodes[r].n->IsDestroyed() && below(i, r)) nodes[i].alive = false;
      for (Made& m : comps)
        if (!nodes[m.node].alive) m.alive = false;
    }
    Step(1);  // frees them at its end
    // The freeing frame also ran the survivors' hooks. Dropping its lines leaves one full frame to
    // compare.
    log.clear();
    Step(1);
    // comps is in creation order, so two passes over it give the expected frame: all the Updates
    // first, then all the LateUpdates.
    Log expected;
    for (const Made& m : comps)
      if (m.alive && m.kind == 0) expected.push_back(m.tag + " U");
    for (const Made& m : comps)
      if (m.alive && m.kind == 1) expected.push_back(m.tag + " L");
    ASSERT_EQ(log, expected) << "round " << round;
    size_t living = 0;
    for (const NodeMade& n : nodes) living += n.alive;
    // before - 80 is whatever the scene held besides the first 80 nodes; adding the model's living
    // nodes gives the full count.
    ASSERT_EQ(GetScene().NodeCount(), before - 80 + living) << "round " << round;
    std::vector<Ticker*> tickers;
    for (const Made& m : comps)
      if (m.alive && m.kind == 0) tickers.push_back(static_cast<Ticker*>(m.c));
    // The search must return the same objects in the same creation order, not just the right
    // number.
    ASSERT_EQ(GetScene().FindObjectsOfType<Ticker>(true), tickers) << "round " << round;
    // The entries stay, since parents and components refer to them by index; only the pointer is
    // cleared, so later rounds cannot read a freed node.
    for (NodeMade& n : nodes)
      if (!n.alive) n.n = nullptr;  // freed
  }
}

}  // namespace
}  // namespace ev
