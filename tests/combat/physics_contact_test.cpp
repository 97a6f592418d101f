// Trigger contacts from the physics world: enter, stay, exit, and exits when a collider goes.
#include <gtest/gtest.h>

#include "combat/combat_fixture.h"

namespace ev::test {
namespace {

// Moves circle and box colliders about and counts the trigger callbacks that the physics world
// sends. Each body carries a collider and this probe, and a contact is reported to both sides
// during Step, so a test places nodes, steps, then reads the counters.
struct Probe : Component {
  int enter = 0, stay = 0, exit = 0;
  Collider2D* lastOther = nullptr;
  void OnTriggerEnter(Collider2D* o) override {
    ++enter;
    lastOther = o;
  }
  void OnTriggerStay(Collider2D*) override { ++stay; }
  void OnTriggerExit(Collider2D*) override { ++exit; }
};

class PhysicsContactTest : public SceneFixture {
 protected:
  Node* Body(Vec2 p, float r, Probe** probe) {
    Node* n = CreateNode("Body");
    n->SetPosition(p);
    n->AddComponent<Collider2D>()->radius = r;
    *probe = n->AddComponent<Probe>();
    // radius set after OnEnable built the fixture
    n->GetComponent<Collider2D>()->Refresh();
    return n;
  }
};

TEST_F(PhysicsContactTest, EnterStayExit) {
  Probe *pa, *pb;
  Node* a = Body({0, 0}, 0.5f, &pa);
  Node* b = Body({3, 0}, 0.5f, &pb);
  Step();
  EXPECT_EQ(pa->enter, 0);
  // The radii add up to 1.0 and the centres are 0.8 apart, so the circles overlap.
  b->SetPosition(Vec2{0.8f, 0});
  Step();
  EXPECT_EQ(pa->enter, 1);
  EXPECT_EQ(pb->enter, 1);
  EXPECT_EQ(pa->lastOther, b->GetComponent<Collider2D>());
  Step(3);
  // Three stays in three frames: the frame that reported the enter sent no stay as well.
  EXPECT_EQ(pa->stay, 3);
  EXPECT_EQ(pa->enter, 1);
  b->SetPosition(Vec2{3, 0});
  Step();
  EXPECT_EQ(pa->exit, 1);
  EXPECT_EQ(pb->exit, 1);
  (void)a;
}

TEST_F(PhysicsContactTest, DestroyedPartnerEndsTheContact) {
  Probe *pa, *pb;
  Body({0, 0}, 0.5f, &pa);
  Node* b = Body({0.5f, 0}, 0.5f, &pb);
  Step(2);
  ASSERT_EQ(pa->enter, 1);
  GetScene().Destroy(b);
  Step(2);
  EXPECT_EQ(pa->exit, 1);
  // The destroyed node's collider must leave the physics world too, so only the first body's
  // remains.
  EXPECT_EQ(dynamic_cast<Physics2D*>(GetScene().Physics())->ColliderCount(), 1u);
}

TEST_F(PhysicsContactTest, BoxColliderOverlapsAndScalesWithItsNode) {
  Node* n = CreateNode("Box");
  auto* c = n->AddComponent<Collider2D>();
  c->shape = Collider2D::Shapes::BOX;
  c->size = {2, 0.5f};
  c->Refresh();
  auto* p = Physics2D::Of(GetScene());
  EXPECT_EQ(p->OverlapCircle({0.9f, 0}, 0.05f).size(), 1u);
  // The box reaches 0.25 up and the probe circle comes down to 0.45. Scaling y by 3 lifts the edge
  // to 0.75, with no Refresh call in between.
  EXPECT_EQ(p->OverlapCircle({0, 0.5f}, 0.05f).size(), 0u);
  n->localScale = {1, 3, 1};
  EXPECT_EQ(p->OverlapCircle({0, 0.5f}, 0.05f).size(), 1u);
}

}  // namespace
}  // namespace ev::test
