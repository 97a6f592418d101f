#include <gtest/gtest.h>

#include <random>

#include "engine/object_pool.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

using test::SceneFixture;

// A pooled part without a free flag: the pool has to ask it every time.
class AskedPoolable : public Component, public IPoolable {
 public:
  bool IsAvailable() const override { return free; }
  void Enable() override { free = false; }
  void Disable() override { free = true; }
  bool free = true;
};
EV_REGISTER_COMPONENT(AskedPoolable, "PoolTestAsked");

// Frees itself by writing the flag and stays shown (as a widget handed back does).
class ReleasedPoolable : public PoolableObject {
 public:
  void Release() { isAvailable = true; }
};
EV_REGISTER_COMPONENT(ReleasedPoolable, "PoolTestReleased");

class ObjectPoolTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    AddAssets(R"([
      {"kind": "Prefab", "name": "P_Spark", "components": [{"type": "PoolableObject"}]},
      {"kind": "Prefab", "name": "P_Smoke", "components": [{"type": "PoolableObject"}]},
      {"kind": "Prefab", "name": "P_Rock", "children": [{"name": "Shard"}]},
      {"kind": "Prefab", "name": "P_Asked", "components": [{"type": "PoolTestAsked"}]},
      {"kind": "Prefab", "name": "P_Released", "components": [{"type": "PoolTestReleased"}]}
    ])");
    pool = CreateNode("ObjectPool")->AddComponent<ObjectPool>();
  }
  const Prefab* P(const char* name) { return Assets().Get<Prefab>(name); }
  ObjectPool* pool = nullptr;
};

TEST_F(ObjectPoolTest, AHiddenObjectIsHandedOutAgain) {
  Node* a = pool->GetObject(P("P_Spark"));
  Node* b = pool->GetObject(P("P_Spark"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b) << "the first is still in use";
  a->GetComponent<PoolableObject>()->Disable();
  EXPECT_FALSE(a->ActiveSelf()) << "Disable hides the object";
  Node* c = pool->GetObject(P("P_Spark"));
  EXPECT_EQ(c, a);
  EXPECT_TRUE(c->ActiveSelf());
  EXPECT_FALSE(c->GetComponent<PoolableObject>()->IsAvailable());
  // Three requests, two nodes: the third reused the first, and nodes stay listed while they are in
  // use.
  EXPECT_EQ(pool->PoolDictionary().at("P_Spark").size(), 2u);
}

TEST_F(ObjectPoolTest, GoingInactiveForAnyReasonFreesTheObject) {
  Node* a = pool->GetObject(P("P_Spark"));
  a->SetActive(false);
  EXPECT_TRUE(a->GetComponent<PoolableObject>()->IsAvailable());
  EXPECT_EQ(pool->GetObject(P("P_Spark")), a);
}

TEST_F(ObjectPoolTest, ATemplateWithoutAPoolablePartGivesNothingAndOneError) {
  LogCapture logs;
  const size_t nodes = GetScene().NodeCount();
  EXPECT_EQ(pool->GetObject(P("P_Rock")), nullptr);
  EXPECT_EQ(pool->GetObject(nullptr), nullptr);
  EXPECT_EQ(logs.Count("Object P_Rock is not a poolable object!"), 1);
  // One report for P_Rock and one for the null template.
  EXPECT_EQ(logs.WarningsAndErrors(), 2);
  EXPECT_EQ(GetScene().NodeCount(), nodes) << "nothing was built";
}

TEST_F(ObjectPoolTest, TemplatesUnderOneCustomKeyShareAList) {
  Node* spark = pool->GetObject(P("P_Spark"), "fx");
  spark->GetComponent<PoolableObject>()->Disable();
  Node* smoke = pool->GetObject(P("P_Smoke"), "fx");
  EXPECT_EQ(smoke, spark) << "one list per key, whatever template asked";
  // The custom key takes the place of the prefab's name, so asking for P_Smoke opens no list of
  // its own.
  EXPECT_EQ(pool->PoolDictionary().count("P_Smoke"), 0u);
  EXPECT_EQ(pool->PoolDictionary().at("fx").size(), 1u);
}

TEST_F(ObjectPoolTest, AnObjectDestroyedByOthersIsNeverHandedOut) {
  Node* a = pool->GetObject(P("P_Spark"));
  a->GetComponent<PoolableObject>()->Disable();
  GetScene().Destroy(a);
  Step(1);
  // The destroyed node was free, so a check of availability alone would hand it out again.
  Node* b = pool->GetObject(P("P_Spark"));
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->IsDestroyed());
  EXPECT_TRUE(b->ActiveInHierarchy());
}

// The copy a search over every copy in pool order would hand out: the first that is alive and
// whose first poolable component is free; null when a new copy is due.
Node* FirstFree(const std::vector<Ref<Node>>& copies) {
  for (const auto& ref : copies) {
    Node* n = ref.Get();
    if (!n) continue;
    for (const auto& c : n->Components())
      if (auto* p = dynamic_cast<IPoolable*>(c.get())) {
        if (p->IsAvailable()) return n;
        break;
      }
  }
  return nullptr;
}

// Copies are freed in every way there is (hidden by the pool's Disable, the node switched off,
// moved under a switched-off parent, the flag written while shown, destroyed, the poolable part
// destroyed or replaced) and taken again; each time the pool hands out the first free copy in pool order,
// or a new one when none is free. Custom keys share a list between two templates.
TEST_F(ObjectPoolTest, TheFirstFreeCopyInPoolOrderIsHandedOutWhateverFreedIt) {
  struct Case {
    const char* templ;
    const char* key;  // "" for the template's own list
    const char* other;  // a second template asked under the same key, or null
  };
  const Case cases[] = {{"P_Spark", "", nullptr}, {"P_Released", "", nullptr}, {"P_Asked", "", nullptr},
                        {"P_Spark", "mixed", "P_Released"}, {"P_Released", "mixed2", "P_Asked"}};
  Node* off = CreateNode("Off");
  off->SetActive(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templ) + " / " + c.key);
    std::mt19937 rng(7);
    const std::string key = *c.key ? c.key : c.templ;
    std::vector<Node*> taken;
    int made = 0, reused = 0;
    for (int step = 0; step < 1500; ++step) {
      const auto& copies = pool->PoolDictionary().count(key) ? pool->PoolDictionary().at(key) : std::vector<Ref<Node>>{};
      const int op = static_cast<int>(rng() % 10);
      if (op < 4 || taken.empty()) {
        Node* expected = FirstFree(copies);
        const size_t before = copies.size();
        const char* templ = (c.other && rng() % 2) ? c.other : c.templ;
        Node* got = pool->GetObject(P(templ), c.key);
        ASSERT_NE(got, nullptr);
        const auto& after = pool->PoolDictionary().at(key);
        if (expected) {
          ASSERT_EQ(got, expected) << "step " << step;
          ASSERT_EQ(after.size(), before);
          ++reused;
        } else {
          ASSERT_EQ(after.size(), before + 1) << "step " << step;
          ASSERT_EQ(after.back().Get(), got);
          ++made;
        }
        EXPECT_TRUE(got->ActiveInHierarchy());
        taken.push_back(got);
        continue;
      }
      if (op == 9) {
        Step(1);
        continue;
      }
      const size_t pick = rng() % taken.size();
      Node* n = taken[pick];
      taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(pick));
      if (n->IsDestroyed()) continue;
      IPoolable* part = nullptr;
      for (const auto& comp : n->Components())
        if ((part = dynamic_cast<IPoolable*>(comp.get()))) break;
      switch (op) {
        case 4:
          if (part) part->Disable();
          break;
        case 5: n->SetActive(false); break;
        case 6:
          n->SetParent(off);
          n->SetParent(nullptr);
          break;
        case 7:
          if (auto* r = n->GetComponent<ReleasedPoolable>()) r->Release();
          else if (part) part->Disable();
          break;
        case 8:
          if (rng() % 4 == 0) GetScene().Destroy(n);
          else if (rng() % 8 == 0 && n->GetComponent<Component>()) {
            // The part goes at the end of the frame; a new one (free from the start) takes over.
            GetScene().Destroy(n->Components().front().get());
            if (rng() % 2) n->AddComponent<ReleasedPoolable>();
          }
          break;
        default: break;
      }
    }
    EXPECT_GT(made, 10);
    EXPECT_GT(reused, 100);
  }
}

// The pool passed over the copy while it was in use; the part that gets replaced never said it
// was free, so its going has to make the pool look again.
TEST_F(ObjectPoolTest, ACopyWhosePartIsReplacedWhileInUseIsLookedAtAgain) {
  Node* a = pool->GetObject(P("P_Spark"));
  a->SetActive(false);
  a->GetComponent<PoolableObject>()->Enable();  // hidden, but still taken
  Node* b = pool->GetObject(P("P_Spark"));
  ASSERT_NE(b, a);
  GetScene().Destroy(a->GetComponent<PoolableObject>());
  a->AddComponent<ReleasedPoolable>();
  Step(1);
  EXPECT_EQ(pool->GetObject(P("P_Spark")), a);
}

TEST_F(ObjectPoolTest, CopiesOutliveTheirPool) {
  Node* a = pool->GetObject(P("P_Spark"));
  Node* b = pool->GetObject(P("P_Released"));
  GetScene().Destroy(pool->GetNode().GetComponent<ObjectPool>());
  Step(1);
  a->GetComponent<PoolableObject>()->Disable();
  b->GetComponent<ReleasedPoolable>()->Release();
  GetScene().Destroy(a);
  Step(1);
  EXPECT_TRUE(b->GetComponent<ReleasedPoolable>()->IsAvailable());
  Node* holder = CreateNode("ObjectPool2");
  auto* again = holder->AddComponent<ObjectPool>();
  Node* c = again->GetObject(P("P_Released"));
  EXPECT_NE(c, b) << "a new pool knows nothing of the old one's copies";
}

}  // namespace
}  // namespace ev
