// Trigger contacts from the physics world: enter, stay, exit, and exits when a collider goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

// Records every delivery on the field as "self:kind:other", in order.
struct Recorder : Component {
  std::vector<std::string>* log = nullptr;
  std::function<void(Collider2D*)> onEnter;
  void Note(const char* kind, Collider2D* o) {
    log->push_back(GetNode().name + ":" + kind + ":" + (o ? o->GetNode().name : "-"));
  }
  void OnTriggerEnter(Collider2D* o) override {
    Note("enter", o);
    if (onEnter) onEnter(o);
  }
  void OnTriggerStay(Collider2D* o) override { Note("stay", o); }
  void OnTriggerExit(Collider2D* o) override { Note("exit", o); }
};

class ContactOrderTest : public SceneFixture {
 protected:
  std::vector<std::string> log;
  Recorder* Place(const std::string& name, Vec2 p) {
    Node* n = CreateNode(name);
    n->SetPosition(p);
    n->AddComponent<Collider2D>()->radius = 0.5f;
    auto* r = n->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
  std::vector<std::string> StepAndTake() {
    log.clear();
    Step();
    return log;
  }
};

TEST_F(ContactOrderTest, PairEndedByAHandlerIsStillDeliveredThatStep) {
  Recorder* a = Place("A", {0, 0});
  Place("B", {0.6f, 0});
  Recorder* c = Place("C", {0.3f, 0.6f});  // all three touch one another
  a->onEnter = [&](Collider2D* o) {
    if (o->GetNode().name == "B") c->GetComponent<Collider2D>()->SetEnabled(false);
  };
  const auto first = StepAndTake();
  for (const char* e : {"A:enter:C", "C:enter:A", "B:enter:C", "C:enter:B", "A:enter:B", "B:enter:A"})
    EXPECT_EQ(std::count(first.begin(), first.end(), e), 1) << e;
  EXPECT_EQ(first.size(), 6u);
  // Exits first (their order is the order the pairs ended), then the pair still touching.
  auto second = StepAndTake();
  ASSERT_EQ(second.size(), 6u);
  std::sort(second.begin(), second.begin() + 4);
  std::sort(second.begin() + 4, second.end());
  EXPECT_EQ(second, (std::vector<std::string>{"A:exit:C", "B:exit:C", "C:exit:A", "C:exit:B", "A:stay:B", "B:stay:A"}));
}

TEST_F(ContactOrderTest, PairThatEndsAndBeginsAgainComesAfterThePairsThatKeptTouching) {
  Place("A", {0, 0});
  Recorder* b = Place("B", {0.8f, 0});
  Place("C", {-0.8f, 0});  // touches A only, as does B
  // What A hears, in order (the other side hears the same pairs).
  auto heardByA = [&] {
    std::vector<std::string> out;
    for (const std::string& e : StepAndTake())
      if (e.rfind("A:", 0) == 0) out.push_back(e);
    return out;
  };
  heardByA();
  ASSERT_EQ(heardByA().size(), 2u);
  b->GetComponent<Collider2D>()->SetEnabled(false);  // ends A-B
  b->GetComponent<Collider2D>()->SetEnabled(true);   // and it begins again at the next step
  EXPECT_EQ(heardByA(), (std::vector<std::string>{"A:exit:B", "A:stay:C", "A:enter:B"}));
  EXPECT_EQ(heardByA(), (std::vector<std::string>{"A:stay:C", "A:stay:B"}));
}

}  // namespace
}  // namespace ev::test
