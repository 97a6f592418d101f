// The living track: props scattered from a seed lie the same way every time and keep to their
// range, pieces around the camera wrap as it climbs at their parallax, the landmarks stand
// at the spawner's own heights, and each zone's scenery is its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/deferred_looks.h"
#include "engine/presentation/sprite.h"
#include "engine/scene.h"
#include "run/area_environment.h"
#include "run/area_manager.h"
#include "run/scenery_scatter.h"
#include "run/spawn_manager.h"
#include "run/track_layout.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

class SceneryTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    cam = CreateNode("Camera")->AddComponent<Camera2D>();
    cam->orthographicSize = 13;
  }
  SceneryScatter* Scatter(bool wrap, float parallax = 1, uint64_t seed = 5) {
    auto* s = CreateNode("Scatter")->AddComponent<SceneryScatter>();
    s->Sprites = {"prop_rock", "prop_stump"};
    s->Count = 12;
    s->Seed = seed;
    s->Wrap = wrap;
    s->YRange = {-10, 50};
    s->Period = 30;
    s->XRange = {5, 7};
    s->Parallax = parallax;
    Step();
    return s;
  }
  std::vector<Vec2> Positions(SceneryScatter* s) {
    std::vector<Vec2> out;
    for (int i = 0; i < s->Pieces(); ++i) out.push_back(s->PiecePosition(i));
    return out;
  }
  Camera2D* cam = nullptr;
};

TEST_F(SceneryTest, PropsFromOneSeedLieTheSameWayAndKeepToTheirRange) {
  SceneryScatter* a = Scatter(false);
  SceneryScatter* b = Scatter(false);
  SceneryScatter* other = Scatter(false, 1, 6);
  ASSERT_EQ(a->Pieces(), 12);
  EXPECT_EQ(Positions(a), Positions(b));
  EXPECT_NE(Positions(a), Positions(other));
  bool left = false, right = false;
  for (Vec2 p : Positions(a)) {
    EXPECT_GE(std::fabs(p.x), 5 - 1e-4f);
    EXPECT_LE(std::fabs(p.x), 7 + 1e-4f);
    EXPECT_GE(p.y, -10);
    EXPECT_LE(p.y, 50);
    (p.x < 0 ? left : right) = true;
  }
  EXPECT_TRUE(left && right) << "mirrored to both sides of the track";
  // Still props stay where they were put as the camera climbs.
  const auto before = Positions(a);
  cam->GetNode().SetPosition(Vec3{0, 20, 0});
  Step(5);
  EXPECT_EQ(Positions(a), before);
}

TEST_F(SceneryTest, PiecesAroundTheCameraWrapAndMoveAtTheirParallax) {
  struct Case {
    float parallax;
  };
  for (Case c : {Case{1.0f}, Case{0.5f}, Case{1.25f}}) {
    cam->GetNode().SetPosition(Vec3{0, 0, 0});
    SceneryScatter* s = Scatter(true, c.parallax);
    const auto start = Positions(s);
    // A small climb: every piece moves down the screen by the parallax times the climb.
    cam->GetNode().SetPosition(Vec3{0, 0.4f, 0});
    Step();
    const auto moved = Positions(s);
    size_t unwrapped = 0;
    for (size_t i = 0; i < start.size(); ++i) {
      const float onScreenBefore = start[i].y - 0, onScreenAfter = moved[i].y - 0.4f;
      // A piece that wrapped over the period's edge jumps by the period instead.
      const float d = onScreenAfter - onScreenBefore;
      if (std::fabs(d) < 10) {
        ++unwrapped;
        EXPECT_NEAR(d, -0.4f * c.parallax, 1e-3f) << "parallax " << c.parallax;
      }
    }
    EXPECT_GT(unwrapped, start.size() / 2) << "a small climb wraps only the pieces at the edge";
    // However far the climb, every piece stays within the period around the camera.
    cam->GetNode().SetPosition(Vec3{0, 123, 0});
    Step();
    for (Vec2 p : Positions(s)) EXPECT_LE(std::fabs(p.y - 123), s->Period / 2 + 1e-3f);
    GetScene().Destroy(&s->GetNode());
    Step();
  }
}

// Pieces around the camera are placed when they are drawn or asked for, not every frame: a
// scatter left alone for many frames and then placed lands where a twin placed every frame
// stands, bit for bit, drift, sway and spin included.
TEST_F(SceneryTest, PiecesPlacedOnlyWhenDrawnLandWhereEveryFramePlacingPutsThem) {
  auto make = [this] {
    auto* s = CreateNode("Scatter")->AddComponent<SceneryScatter>();
    s->Sprites = {"prop_rock", "prop_stump"};
    s->Count = 12;
    s->Seed = 5;
    s->Wrap = true;
    s->Parallax = 0.75f;
    s->DriftMin = {-0.3f, -0.2f};
    s->DriftMax = {0.3f, 0.4f};
    s->Sway = 0.5f;
    s->Spin = {-40, 40};
    return s;
  };
  SceneryScatter* eager = make();
  SceneryScatter* drawn = make();  // the same pieces, started on the same frame
  auto nodes = [](SceneryScatter* s) {
    std::vector<std::pair<Vec3, float>> out;
    for (Node* n : s->GetNode().Children()) out.emplace_back(n->Position(), n->Rotation());
    return out;
  };
  for (int frame = 0; frame < 90; ++frame) {
    cam->GetNode().SetPosition(Vec3{0, 0.37f * static_cast<float>(frame), 0});
    Step();
    Positions(eager);  // asks, so it is placed every frame
  }
  const auto stale = nodes(drawn);
  // Placed for the camera as the frame left it, wherever it has gone since.
  cam->GetNode().SetPosition(Vec3{0, -50, 0});
  DeferredLooks::PlaceAll();
  ASSERT_EQ(nodes(drawn).size(), 12u);
  EXPECT_NE(nodes(drawn), stale);
  EXPECT_EQ(nodes(drawn), nodes(eager));
}

TEST_F(SceneryTest, LandmarksStandAtTheSpawnersHeights) {
  LoadGameData();
  auto* spawner = CreateNode("Spawner")->AddComponent<SpawnManager>();
  spawner->EndYLevel = 60;
  spawner->specialSpawnStep = 0.25f;
  const std::vector<float> heights = spawner->CheckpointHeights();
  EXPECT_EQ(heights, (std::vector<float>{15, 30, 45}));
  auto* track = CreateNode("Track")->AddComponent<TrackLayout>();
  track->Checkpoint = Assets().Get<Prefab>("CP_Ashen");
  track->Arena = Assets().Get<Prefab>("AR_Ashen");
  track->ArenaOffset = 1.5f;
  Step();
  ASSERT_EQ(track->Checkpoints().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(track->Checkpoints()[i].Get()->Position().y, heights[i]);
  ASSERT_NE(track->ArenaNode(), nullptr);
  EXPECT_FLOAT_EQ(track->ArenaNode()->Position().y, 61.5f);
}

TEST_F(SceneryTest, CheckpointHeightsFollowTheClimbsLength) {
  auto* spawner = CreateNode("Spawner")->AddComponent<SpawnManager>();
  struct Case {
    int end;
    float step;
    std::vector<float> heights;
  };
  const Case cases[] = {{40, 0.25f, {10, 20, 30}}, {80, 0.25f, {20, 40, 60}}, {10, 0.5f, {5}},
                        {3, 0.0f, {1, 2}},  // a step of nothing still climbs one unit at a time
                        {1, 0.25f, {}}};
  for (const Case& c : cases) {
    spawner->EndYLevel = c.end;
    spawner->specialSpawnStep = c.step;
    EXPECT_EQ(spawner->CheckpointHeights(), c.heights) << c.end << " " << c.step;
  }
}

TEST_F(SceneryTest, EachZoneHasSceneryOfItsOwn) {
  LoadGameData();
  std::vector<std::set<std::string>> pictures;
  const char* zones[] = {"SC_Ashen", "SC_Mire", "SC_Frost"};
  for (int i = 0; i < 3; ++i) {
    const char* zone = zones[i];
    const Prefab* p = Assets().Get<Prefab>(zone);
    ASSERT_NE(p, nullptr) << zone;
    AreaManager::CurrentAreaIndex = i;  // a zone's scenery shows while it is the current zone
    Node* n = GetScene().Instantiate(*p);
    Step();
    std::vector<Sprite*> sprites;
    n->GetComponentsInChildren<Sprite>(sprites, true);
    std::set<std::string> ids;
    for (Sprite* s : sprites) ids.insert(s->spriteId);
    EXPECT_GE(ids.size(), 8u) << zone << ": ground, props, landmarks, air";
    pictures.push_back(ids);
  }
  AreaManager::CurrentAreaIndex = 0;
  // Every zone shows pictures the others do not (its ground and its own props).
  for (size_t i = 0; i < pictures.size(); ++i) {
    int own = 0;
    for (const std::string& id : pictures[i])
      if (std::none_of(pictures.begin(), pictures.end(),
                       [&](const auto& other) { return &other != &pictures[i] && other.count(id); }))
        ++own;
    EXPECT_GE(own, 3) << "zone " << i;
  }
}

}  // namespace
}  // namespace ev
