/*
 * Exercises a pool that hands out scene nodes built from prefabs and reuses those that have gone
 * inactive. A request looks in the list filed under the prefab's name, or under a custom key if
 * one is passed, and builds a node when that list has no free one. The PoolableObject component on
 * the node tells whether it is free, so a prefab without that component is refused.
 */
#include <gtest/gtest.h>

#include "engine/object_pool.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

using test::SceneFixture;

class ObjectPoolTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // P_Rock has a child but no PoolableObject, which makes it the refused template.
    AddAssets(R"([
      {"kind": "Prefab", "name": "P_Spark", "components": [{"type": "PoolableObject"}]},
      {"kind": "Prefab", "name": "P_Smoke", "components": [{"type": "PoolableObject"}]},
      {"kind": "Prefab", "name": "P_Rock", "children": [{"name": "Shard"}]}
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

}  // namespace
}  // namespace ev
