// Trigger contacts from the physics world: enter, stay, exit, and exits when a collider goes.
#include <gtest/gtest.h>

#include "combat/combat_fixture.h"

namespace ev::test {
namespace {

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
  b->SetPosition(Vec2{0.8f, 0});
  Step();
  EXPECT_EQ(pa->enter, 1);
  EXPECT_EQ(pb->enter, 1);
  EXPECT_EQ(pa->lastOther, b->GetComponent<Collider2D>());
  Step(3);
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
  EXPECT_EQ(p->OverlapCircle({0, 0.5f}, 0.05f).size(), 0u);
  n->SetLocalScale({1, 3, 1});
  EXPECT_EQ(p->OverlapCircle({0, 0.5f}, 0.05f).size(), 1u);
}

// Bodies follow their nodes through any change above them, for queries between steps as
// well as for trigger contacts.
TEST_F(PhysicsContactTest, BodiesFollowMovesOfTheirAncestors) {
  auto* p = Physics2D::Of(GetScene());
  Node* holder = CreateNode("Holder");
  Node* other = CreateNode("Other");
  other->SetPosition(Vec2{20, 0});
  Probe* pa;
  Node* a = Body({0, 0}, 0.5f, &pa);
  a->SetParent(holder);
  Probe* pb;
  Body({5, 0}, 0.5f, &pb);
  Step();
  ASSERT_EQ(p->OverlapCircle({0, 0}, 0.1f).size(), 1u);

  holder->SetPosition(Vec2{5, 0.4f});
  EXPECT_TRUE(p->OverlapCircle({0, 0}, 0.1f).empty()) << "query after the holder moved";
  EXPECT_EQ(p->OverlapCircle({5, 0.4f}, 0.05f).size(), 2u);
  Step();
  EXPECT_EQ(pa->enter, 1) << "moved into the other body by its parent";
  EXPECT_EQ(pb->enter, 1);

  holder->SetLocalScale({1, 1, 1});  // the same bits: nothing to do, the pair stays
  holder->SetLocalRotation(0);
  Step();
  EXPECT_EQ(pa->stay, 1);
  EXPECT_EQ(pa->exit, 0);

  a->SetParent(other, false);  // keeps its local place, so lands at (20, 0)
  EXPECT_EQ(p->OverlapCircle({20, 0}, 0.1f).size(), 1u);
  Step();
  EXPECT_EQ(pa->exit, 1);
  EXPECT_EQ(pb->exit, 1);
}

// A collider whose node moved and that then went away before the next sync leaves
// nothing behind (the sanitizer build sees a stale pointer).
TEST_F(PhysicsContactTest, ColliderGoneAfterAMoveIsForgotten) {
  auto* p = Physics2D::Of(GetScene());
  Probe *pa, *pb;
  Node* a = Body({0, 0}, 0.5f, &pa);
  Node* b = Body({3, 0}, 0.5f, &pb);
  Probe* pc;
  Node* c = Body({6, 0}, 0.5f, &pc);
  Step();
  a->SetPosition(Vec2{3, 0.2f});
  b->GetComponent<Collider2D>()->SetEnabled(false);
  b->SetPosition(Vec2{3, 0.4f});
  c->SetPosition(Vec2{3, -0.2f});
  GetScene().Destroy(c);
  Step();
  EXPECT_EQ(p->OverlapCircle({3, 0}, 0.1f).size(), 1u);
  EXPECT_EQ(p->ColliderCount(), 1u);
  b->GetComponent<Collider2D>()->SetEnabled(true);
  EXPECT_EQ(p->OverlapCircle({3, 0.4f}, 0.05f).size(), 2u) << "re-enabled where its node now is";
}

}  // namespace
}  // namespace ev::test
