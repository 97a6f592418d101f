// The physics world's answers are Box2D's: which colliders touch (also after moves, turns and
// rescales), what a circle, a box or a ray meets, checked against Box2D's own tests over every
// pair. And pairs that begin in one step are delivered by the colliders' creation order.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics2d.h"
#include "support/scene_fixture.h"

namespace ev::test {
namespace {

// Remembers whom its node touched in the last step.
struct Toucher : Component {
  std::set<Collider2D*> touching;
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider2D* o) override {
    touching.insert(o);
    if (log) log->push_back(GetNode().name + ":" + o->GetNode().name);
  }
  void OnTriggerStay(Collider2D* o) override { touching.insert(o); }
  void OnTriggerExit(Collider2D*) override { ++exits; }
  int exits = 0;
};

// The collider as Box2D sees it: the shape the world is promised to build, at its node.
struct Reference {
  b2CircleShape circle;
  b2PolygonShape box;
  b2Transform xf;
  const b2Shape* shape = nullptr;
  explicit Reference(const Collider2D& c) {
    const Node& n = c.GetNode();
    const Vec3 s = n.LossyScale();
    const b2Vec2 off{c.offset.x * s.x, c.offset.y * s.y};
    if (c.shape == Collider2D::Shapes::CIRCLE) {
      circle.m_radius = std::max(0.001f, c.radius * std::max(std::fabs(s.x), std::fabs(s.y)));
      circle.m_p = off;
      shape = &circle;
    } else {
      box.SetAsBox(std::max(0.001f, std::fabs(c.size.x * s.x) / 2), std::max(0.001f, std::fabs(c.size.y * s.y) / 2),
                   off, 0);
      shape = &box;
    }
    const Vec2 p = n.Position2D();
    xf.Set({p.x, p.y}, n.Rotation() * kDeg2Rad);
  }
};

bool Box2DOverlap(const Collider2D& a, const Collider2D& b) {
  const Reference ra(a), rb(b);
  return b2TestOverlap(ra.shape, 0, rb.shape, 0, ra.xf, rb.xf);
}

class PhysicsWorldTest : public SceneFixture {
 protected:
  Collider2D* Circle(const std::string& name, Vec2 p, float r) {
    Node* n = CreateNode(name);
    n->SetPosition(p);
    auto* c = n->AddComponent<Collider2D>();
    c->radius = r;
    c->Refresh();
    touchers.push_back(n->AddComponent<Toucher>());
    touchers.back()->log = &log;
    return c;
  }
  Physics2D& World() { return *Physics2D::Of(GetScene()); }
  // Steps once with every record cleared first.
  void StepFresh() {
    for (Toucher* t : touchers) t->touching.clear();
    log.clear();
    Step();
  }
  std::vector<Toucher*> touchers;
  std::vector<std::string> log;
};

// Pairs of circles a hair apart and a hair overlapping, at sizes from specks to larger than
// the grid's cells, with offsets and turned nodes: touching exactly when Box2D says so.
TEST_F(PhysicsWorldTest, CirclesTouchExactlyWhenBox2DSaysSo) {
  struct Case {
    float ra, rb;
    Vec2 offset;
    float turn;
  };
  const Case cases[] = {{0.175f, 0.175f, {0, 0}, 0},    {0.3f, 0.45f, {0, 0}, 0},      {0.001f, 0.7f, {0, 0}, 0},
                        {0.05f, 2.5f, {0, 0}, 0},       {0.24f, 0.6f, {0.2f, -0.1f}, 37}, {0.5f, 0.5f, {0, 0.3f}, 90}};
  const float dirs[][2] = {{1, 0}, {0.6f, 0.8f}, {-0.28f, 0.96f}};
  int touched = 0, apart = 0;
  for (const Case& k : cases)
    for (const auto& d : dirs)
      // Steps of a quarter micro-unit across Box2D's tolerance (ten float epsilons past touching).
      for (int step = -6; step <= 12; ++step) {
        Collider2D* a = Circle("A", {1.3f, -2.7f}, k.ra);
        Collider2D* b = Circle("B", {0, 0}, k.rb);
        b->offset = k.offset;
        b->GetNode().SetRotation(k.turn);
        b->Refresh();
        const float dist = k.ra + k.rb + static_cast<float>(step) * 2.5e-7f;
        const Vec2 centerB = Vec2{1.3f, -2.7f} + Vec2{d[0], d[1]} * dist;
        // Place B's node so that its (turned, offset) centre lands at centerB.
        b->GetNode().SetPosition(centerB - (b->WorldCenter() - b->GetNode().Position2D()));
        StepFresh();
        const bool expected = Box2DOverlap(*a, *b);
        (expected ? touched : apart) += 1;
        EXPECT_EQ(World().TouchingPairCount(), expected ? 1u : 0u)
            << k.ra << "+" << k.rb << " step " << step << ", turn " << k.turn;
        // A circle query with A's own circle answers the same.
        const auto hits = World().OverlapCircle(a->WorldCenter(), k.ra);
        EXPECT_EQ(std::count(hits.begin(), hits.end(), b), expected ? 1 : 0);
        GetScene().Destroy(&a->GetNode());
        GetScene().Destroy(&b->GetNode());
        touchers.clear();
        Step();
      }
  // The table really straddles the edge.
  EXPECT_GT(touched, 20);
  EXPECT_GT(apart, 20);
}

// A crowd of circles and boxes of every size (some too large for the grid), dense in places,
// moved, turned and rescaled over several steps: every step the pairs delivered are exactly
// the pairs Box2D's test finds among all, and queries and rays agree with testing every collider.
TEST_F(PhysicsWorldTest, ACrowdTouchesAndAnswersAsTestingEveryPairWould) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<Collider2D*> all;
  for (int i = 0; i < 220; ++i) {
    Node* n = CreateNode("N" + std::to_string(i));
    // Half packed near two points, the rest spread over the field.
    const Vec2 p = i % 2 == 0 ? Vec2{(i % 4 == 0 ? -1.5f : 2.0f) + u(rng) * 0.8f, u(rng) * 0.8f}
                              : Vec2{u(rng) * 16 - 8, u(rng) * 16 - 8};
    n->SetPosition(p);
    auto* c = n->AddComponent<Collider2D>();
    const float pick = u(rng);
    c->radius = pick < 0.6f ? 0.02f + u(rng) * 0.3f : pick < 0.9f ? 0.3f + u(rng) * 0.5f : 0.8f + u(rng) * 2.5f;
    if (i % 7 == 0) {
      c->shape = Collider2D::Shapes::BOX;
      c->size = {0.1f + u(rng) * 1.6f, 0.1f + u(rng) * 0.9f};
      n->SetRotation(u(rng) * 360);
    }
    if (i % 5 == 0) c->offset = {u(rng) * 0.4f - 0.2f, u(rng) * 0.4f - 0.2f};
    c->Refresh();
    touchers.push_back(n->AddComponent<Toucher>());
    all.push_back(c);
  }
  int pairsSeen = 0;
  for (int step = 0; step < 6; ++step) {
    StepFresh();
    size_t expectedPairs = 0;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        const bool expected = Box2DOverlap(*all[i], *all[j]);
        expectedPairs += expected;
        const bool got = touchers[i]->touching.count(all[j]) > 0;
        ASSERT_EQ(got, expected) << "step " << step << ": " << i << "-" << j;
        ASSERT_EQ(touchers[j]->touching.count(all[i]) > 0, expected);
      }
    EXPECT_EQ(World().TouchingPairCount(), expectedPairs);
    pairsSeen += static_cast<int>(expectedPairs);

    // Queries between steps, right after moves (the world syncs what moved).
    for (int q = 0; q < 30; ++q) {
      const Vec2 c{u(rng) * 16 - 8, u(rng) * 16 - 8};
      const float r = q % 10 == 0 ? 9.0f : u(rng) * 1.5f;
      b2CircleShape probe;
      probe.m_radius = r;
      const b2Transform at({c.x, c.y}, b2Rot(0));
      std::vector<Collider2D*> expected;
      for (Collider2D* col : all) {
        const Reference ref(*col);
        if (b2TestOverlap(&probe, 0, ref.shape, 0, at, ref.xf)) expected.push_back(col);
      }
      auto got = World().OverlapCircle(c, r);
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected) << "circle query " << q << " at step " << step;
      // The first the caller takes of that list, found without the list.
      auto odd = [](Collider2D* col) { return col->Id() % 2 == 1; };
      const auto listed = World().OverlapCircle(c, r);
      const auto first = std::find_if(listed.begin(), listed.end(), odd);
      EXPECT_EQ(World().FirstInCircle(c, r, odd), first == listed.end() ? nullptr : *first);

      const Vec2 size{0.2f + u(rng) * 3, 0.2f + u(rng) * 2};
      const float angle = u(rng) * 360;
      b2PolygonShape boxProbe;
      boxProbe.SetAsBox(size.x / 2, size.y / 2);
      const b2Transform boxAt({c.x, c.y}, b2Rot(angle * kDeg2Rad));
      expected.clear();
      for (Collider2D* col : all) {
        const Reference ref(*col);
        if (b2TestOverlap(&boxProbe, 0, ref.shape, 0, boxAt, ref.xf)) expected.push_back(col);
      }
      got = World().OverlapBox(c, size, angle);
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected) << "box query " << q << " at step " << step;

      const Vec2 dir{u(rng) - 0.5f, u(rng) - 0.5f};
      const float length = q % 3 == 0 ? 1000.0f : u(rng) * 6;
      b2RayCastInput ray;
      ray.p1 = {c.x, c.y};
      const Vec2 end = c + dir.Normalized() * length;
      ray.p2 = {end.x, end.y};
      ray.maxFraction = 1;
      expected.clear();
      for (Collider2D* col : all) {
        const Reference ref(*col);
        b2RayCastOutput out;
        if (ref.shape->RayCast(&out, ray, ref.xf, 0)) expected.push_back(col);
      }
      got.clear();
      float last = 0;
      for (const RaycastHit2D& h : World().Raycast(c, dir, length)) {
        EXPECT_GE(h.distance, last);  // nearest first
        last = h.distance;
        got.push_back(h.collider);
      }
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected) << "ray " << q << " at step " << step;
    }

    // Move everyone: small steps, jumps across the field, turns, and rescales that move some
    // colliders between cell sizes.
    for (size_t i = 0; i < all.size(); ++i) {
      Node& n = all[i]->GetNode();
      if (i % 3 == 0) n.SetPosition(n.Position2D() + Vec2{u(rng) - 0.5f, u(rng) - 0.5f} * 0.6f);
      if (static_cast<int>(i % 11) == step) n.SetPosition(Vec2{u(rng) * 16 - 8, u(rng) * 16 - 8});
      if (i % 4 == 1) n.SetRotation(u(rng) * 360);
      if (static_cast<int>(i % 9) == step) n.SetLocalScale(Vec3{0.3f + u(rng) * 3, 0.3f + u(rng) * 3, 1});
    }
  }
  EXPECT_GT(pairsSeen, 300);  // the crowd really is crowded
}

// A knot where everyone touches everyone (over a thousand pairs at once), broken up a few
// colliders at a time and partly tied again: each pair begins once, stays while it touches and
// ends once, however many pairs come and go in one step.
TEST_F(PhysicsWorldTest, AKnotOfManyPairsBeginsAndEndsEachPairOnce) {
  constexpr int kCount = 52;
  std::vector<Collider2D*> all;
  for (int i = 0; i < kCount; ++i)
    all.push_back(Circle("K" + std::to_string(i), {0.001f * static_cast<float>(i % 7), 0.001f * static_cast<float>(i % 5)}, 0.3f));
  auto pairsAmong = [](int n) { return static_cast<size_t>(n) * (n - 1) / 2; };
  auto exits = [&] {
    int total = 0;
    for (Toucher* t : touchers) total += t->exits;
    return total;
  };
  StepFresh();
  EXPECT_EQ(World().TouchingPairCount(), pairsAmong(kCount));
  EXPECT_EQ(log.size(), 2 * pairsAmong(kCount));  // each side hears each pair begin
  StepFresh();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(touchers[0]->touching.size(), static_cast<size_t>(kCount - 1));

  // Away one by one to places of their own, every third step a larger group.
  int inKnot = kCount;
  int exitsSoFar = 0;
  for (int step = 0; inKnot > 10; ++step) {
    const int leaving = step % 3 == 2 ? 5 : 1;
    for (int k = 0; k < leaving; ++k) {
      --inKnot;
      all[inKnot]->GetNode().SetPosition(Vec2{10.0f + 3.0f * static_cast<float>(inKnot), 0});
    }
    StepFresh();
    ASSERT_TRUE(log.empty()) << "step " << step << ": a pair began again: " << log.front();
    ASSERT_EQ(World().TouchingPairCount(), pairsAmong(inKnot)) << "step " << step;
    exitsSoFar += 2 * static_cast<int>(pairsAmong(inKnot + leaving) - pairsAmong(inKnot));
    ASSERT_EQ(exits(), exitsSoFar) << "step " << step;
  }
  // Half of those away come back: only their pairs begin.
  for (int i = inKnot; i < kCount; i += 2) all[i]->GetNode().SetPosition(Vec2{0, 0});
  const int back = (kCount - inKnot + 1) / 2;
  StepFresh();
  EXPECT_EQ(World().TouchingPairCount(), pairsAmong(inKnot + back));
  EXPECT_EQ(log.size(), 2 * (pairsAmong(inKnot + back) - pairsAmong(inKnot)));
  StepFresh();
  EXPECT_TRUE(log.empty());
  for (int i = 0; i < inKnot; ++i) EXPECT_EQ(touchers[i]->touching.size(), static_cast<size_t>(inKnot + back - 1));
}

// A node moved, given a second collider, and moved again before the step: both colliders
// are where the node is at the step (the second joined while the first waited to be synced).
TEST_F(PhysicsWorldTest, AColliderAddedBetweenMovesFollowsItsNode) {
  Collider2D* target = Circle("Target", {5, 0}, 0.5f);
  Collider2D* first = Circle("Mover", {0, 0}, 0.2f);
  StepFresh();
  Node& mover = first->GetNode();
  mover.SetPosition(Vec2{2, 0});
  auto* second = mover.AddComponent<Collider2D>();
  second->radius = 0.2f;
  second->offset = {0.3f, 0};
  second->Refresh();
  mover.SetPosition(Vec2{5, 0});
  StepFresh();
  EXPECT_EQ(World().TouchingPairCount(), 3u);  // each with the target, and the two on one node
  EXPECT_TRUE(touchers[0]->touching.count(first));
  EXPECT_TRUE(touchers[0]->touching.count(second));
  EXPECT_EQ(World().OverlapCircle({5.3f, 0}, 0.05f), std::vector<Collider2D*>({second, target}));
}

// A node moved to no number at all (NaN, or infinity), or absurdly far, touches nothing, is
// found by no query near the field (and where it went only if that is a place), breaks nothing
// for the others, and touches again once it is back on the field.
TEST_F(PhysicsWorldTest, ABodyMovedToNoNumberTouchesNothingAndComesBack) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Vec2 nowheres[] = {{nan, 0}, {0, nan}, {inf, 0}, {-inf, inf}, {nan, inf}, {1e12f, 0}, {-3e38f, 3e38f}};
  Collider2D* a = Circle("A", {0, 0}, 0.5f);
  Collider2D* big = Circle("Big", {0.4f, 0}, 3.0f);  // too large for the grid's cells
  Circle("C", {0.6f, 0.3f}, 0.2f);
  StepFresh();
  ASSERT_EQ(World().TouchingPairCount(), 3u);
  for (const Vec2& nowhere : nowheres)
    for (Collider2D* lost : {a, big}) {
      const Vec2 home = lost->GetNode().Position2D();
      lost->GetNode().SetPosition(nowhere);
      StepFresh();
      EXPECT_EQ(World().TouchingPairCount(), 1u) << lost->GetNode().name;  // the other two still touch
      for (const auto& hits : {World().OverlapCircle({0, 0}, 5.0f), World().OverlapBox({0, 0}, {8, 8}, 30)})
        EXPECT_EQ(std::count(hits.begin(), hits.end(), lost), 0);
      const bool somewhere = std::isfinite(nowhere.x) && std::isfinite(nowhere.y);
      EXPECT_EQ(World().OverlapCircle(nowhere, 1.0f),
                somewhere ? std::vector<Collider2D*>{lost} : std::vector<Collider2D*>{});
      for (const RaycastHit2D& h : World().Raycast({-5, 0}, {1, 0})) EXPECT_NE(h.collider, lost);
      lost->GetNode().SetPosition(home);
      StepFresh();
      EXPECT_EQ(World().TouchingPairCount(), 3u);
    }
  // Two that went far out together touch each other once, and nothing else; a large box near
  // the field never touches one that is nowhere.
  Collider2D* c = World().OverlapCircle({0.6f, 0.3f}, 0.01f).front();
  a->GetNode().SetPosition(Vec2{1e12f, 0});
  StepFresh();
  c->GetNode().SetPosition(Vec2{1e12f, 0});
  StepFresh();
  EXPECT_EQ(World().TouchingPairCount(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"A:C", "C:A"}));
  big->shape = Collider2D::Shapes::BOX;
  big->size = {5, 5};
  big->Refresh();
  a->GetNode().SetPosition(Vec2{nan, nan});
  c->GetNode().SetPosition(Vec2{0.5f, 0.5f});
  StepFresh();
  EXPECT_EQ(World().TouchingPairCount(), 1u);  // the box and C
  EXPECT_EQ(log, (std::vector<std::string>{"Big:C", "C:Big"}));
}

// Pairs that begin in the same step come in the colliders' creation order, whatever their
// places; in each pair the older collider hears first.
TEST_F(PhysicsWorldTest, PairsThatBeginTogetherComeInCreationOrder) {
  Collider2D* a = Circle("A", {6, 0}, 0.5f);
  Collider2D* b = Circle("B", {-6, 0}, 0.5f);
  Collider2D* c = Circle("C", {0, 6}, 0.5f);
  StepFresh();
  EXPECT_TRUE(log.empty());
  // Laid out against creation order: C left, A in the middle, B right; all touching.
  c->GetNode().SetPosition(Vec2{-0.3f, 0});
  a->GetNode().SetPosition(Vec2{0, 0.1f});
  b->GetNode().SetPosition(Vec2{0.3f, 0});
  StepFresh();
  EXPECT_EQ(log, (std::vector<std::string>{"A:B", "B:A", "A:C", "C:A", "B:C", "C:B"}));
}

}  // namespace
}  // namespace ev::test
