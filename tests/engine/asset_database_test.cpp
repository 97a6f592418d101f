/*
 * Loads assets from JSON text and folders and checks what ends up in the database and in the log.
 * A small asset kind registered here records what it can see at each stage: references resolve by
 * name while fields are read, and AfterLoad follows once the fields of the whole batch are in.
 * Faulty input costs a warning and at most the entry or file concerned, so the remaining assets
 * still load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/asset_database.h"
#include "engine/log.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

namespace fs = std::filesystem;
using test::SceneFixture;

// A small kind of our own: a number and a reference to another of its kind.
struct TestThing : Asset {
  int value = 0;
  TestThing* next = nullptr;
  std::vector<TestThing*> friends;
  // Stays -1 when AfterLoad has not run, and is also -1 when there is no next.
  int afterLoadSawNextValue = -1;
  // The asset's own name is passed along so that a missing reference can be reported with its
  // owner. A resolved pointer is valid here, but the target may not have read its fields yet, so
  // its value must not be used before AfterLoad.
  void Load(const json& f, AssetDatabase& db) override {
    value = JsonGet<int>(f, "value", 0);
    next = db.Ref<TestThing>(f, "next", name);
    friends = db.RefList<TestThing>(f, "friends", name);
    // Thrown after the other fields are read. The asset stays in the database even so, as the bad
    // input case for it shows.
    if (f.value("explode", false)) throw std::runtime_error("bad field");
  }
  void AfterLoad(AssetDatabase&) override { afterLoadSawNextValue = next ? next->value : -1; }
};
// Ties the kind string in the JSON to this type. An unregistered kind is skipped with a warning,
// like Dragon below.
EV_REGISTER_ASSET(TestThing, "TestThing");

class AssetDatabaseTest : public SceneFixture {};

TEST_F(AssetDatabaseTest, ReferencesResolveWhateverOrderTheFilesCameIn) {
  // The process id keeps test processes running side by side out of each other's folder. The
  // removal that follows clears leftovers under a reused id.
  const fs::path dir = fs::temp_directory_path() / ("ev_assets_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  // T_A points to an asset in another file in a subfolder. The temporary stream closes at the end
  // of the statement, so the content is on disk before loading starts.
  std::ofstream(dir / "a.json") << R"({"kind": "TestThing", "name": "T_A", "value": 1, "next": "T_Z"})";
  std::ofstream(dir / "sub" / "z.json") << R"([{"kind": "TestThing", "name": "T_Z", "value": 26},
                                               {"kind": "TestThing", "name": "T_Y", "friends": ["T_A", "T_Z"]}])";
  std::ofstream(dir / "broken.json") << R"({"kind": "TestThing", "name": "T_B", )";
  // Not a .json file, so it must be passed over without a warning; the total of one warning below
  // depends on that.
  std::ofstream(dir / "notes.txt") << "not content";
  LogCapture logs;
  // One broken file does not make the whole load fail.
  ASSERT_TRUE(Assets().LoadDirectory(dir));
  fs::remove_all(dir);

  auto* a = Assets().Get<TestThing>("T_A");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->next, Assets().Get<TestThing>("T_Z"));
  EXPECT_EQ(a->afterLoadSawNextValue, 26) << "AfterLoad runs once every asset has read its fields";
  EXPECT_EQ(Assets().Get<TestThing>("T_Y")->friends.size(), 2u);
  // T_A, T_Z and T_Y; the broken file contributes nothing.
  EXPECT_EQ(Assets().Count(), 3u);
  EXPECT_EQ(logs.Count("Data file broken.json is not valid JSON; skipped"), 1);
  EXPECT_EQ(logs.WarningsAndErrors(), 1);
}

struct BadInputCase {
  const char* name;
  const char* json;
  const char* warning;  // a fragment of the one warning expected
  // Counts what the database holds afterwards, including assets that were only partly read.
  int assetsLeft;
};

class AssetBadInputTest : public AssetDatabaseTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(AssetBadInputTest, WarnsOnceAndCarriesOn) {
  const auto& c = GetParam();
  LogCapture logs;
  AddAssets(c.json);
  // The expected text must appear once and the total must also be one, so a second, unrelated
  // warning fails the case too.
  EXPECT_EQ(logs.Count(c.warning), 1) << c.name;
  EXPECT_EQ(logs.WarningsAndErrors(), 1) << c.name;
  EXPECT_EQ(static_cast<int>(Assets().Count()), c.assetsLeft) << c.name;
}

// A bad reference or field does not remove its asset. With the wrong kind of reference both P_1
// and T_1 remain, hence 2, whereas an unknown kind or a missing name leaves no asset for that
// entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetBadInputTest,
    ::testing::Values(
        BadInputCase{"not json", "{nope", "is not valid JSON; skipped", 0},
        BadInputCase{"unknown kind", R"([{"kind": "Dragon", "name": "D_1"}, {"kind": "TestThing", "name": "T_1"}])",
                     "Unknown asset kind Dragon for D_1", 1},
        BadInputCase{"no name", R"({"kind": "TestThing", "value": 3})", "without a kind and a name", 0},
        BadInputCase{"missing reference", R"({"kind": "TestThing", "name": "T_1", "next": "T_Nowhere"})",
                     "Missing asset reference T_Nowhere in T_1", 1},
        BadInputCase{"missing in a list", R"({"kind": "TestThing", "name": "T_1", "friends": ["T_1", "T_Gone"]})",
                     "Missing asset reference T_Gone in T_1", 1},
        BadInputCase{"reference of the wrong kind",
                     R"([{"kind": "Prefab", "name": "P_1", "components": []},
                         {"kind": "TestThing", "name": "T_1", "next": "P_1"}])",
                     "Missing asset reference P_1 in T_1", 2},
        BadInputCase{"wrong field type", R"({"kind": "TestThing", "name": "T_1", "value": "ten"})",
                     "Field value has the wrong type; using the default", 1},
        BadInputCase{"field reader throws", R"({"kind": "TestThing", "name": "T_1", "explode": true})",
                     "Asset T_1 could not be read: bad field", 1}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "not json" becomes
      // "not_json". The cast matters because isalnum is undefined for negative char values.
      std::string n = info.param.name;
      for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(AssetDatabaseTest, ADuplicateNameKeepsTheFirst) {
  LogCapture logs;
  AddAssets(R"([{"kind": "TestThing", "name": "T_1", "value": 1}, {"kind": "TestThing", "name": "T_1", "value": 2}])");
  EXPECT_EQ(Assets().Get<TestThing>("T_1")->value, 1);
  EXPECT_EQ(Assets().Count(), 1u);
  EXPECT_EQ(logs.Count("Duplicate asset name T_1"), 1);
}

TEST_F(AssetDatabaseTest, AMissingFolderWarnsAndLoadsNothing) {
  LogCapture logs;
  EXPECT_FALSE(Assets().LoadDirectory("/nonexistent/embervault-data"));
  EXPECT_TRUE(logs.Contains("not found; the game starts without content"));
  EXPECT_EQ(Assets().Count(), 0u);
}

TEST_F(AssetDatabaseTest, TheShippedContentLoadsWithoutAWarning) {
  LogCapture logs;
  LoadGameData();
  // ADD_FAILURE does not end the test, so one run lists every offending line and not just the
  // first.
  for (auto& l : logs.Lines())
    if (l.level != "info") ADD_FAILURE() << l.level << ": " << l.text;
}

}  // namespace
}  // namespace ev
