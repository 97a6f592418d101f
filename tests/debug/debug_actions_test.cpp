// The tester tools' actions on the whole game scene: what each does, what each refuses, and
// that a refusal leaves the game as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/helper.h"
#include "core/save_manager.h"
#include "core/save_transfer.h"
#include "debug/debug_actions.h"
#include "engine/game_module.h"
#include "economy/resource_manager.h"
#include "engine/store_restart.h"
#include "engine/wall_clock.h"
#include "liveops/task_data.h"
#include "liveops/task_manager.h"
#include "research/prestige.h"
#include "research/skill_type.h"
#include "run/area_manager.h"
#include "support/scene_fixture.h"
#include "ui/launch/scene_loader.h"
#include "ui/settings/ui_settings_panel.h"

namespace ev {
namespace {

class DebugActionsTest : public test::SceneFixture {
 protected:
  // The game data is loaded before the scene is built, and one simulated second then runs, so each
  // test starts from a scene that has already been updated and not from one just put together.
  void SetUp() override {
    SceneFixture::SetUp();
    // Both are reached through static calls, so whatever one test leaves there would be seen by
    // the next. The tests below that expect exactly one kept copy, or no pending restart, rely on
    // starting from this clean state.
    SaveTransfer::Reset();
    StoreRestart::Reset();
    LoadGameData();
    BuildGameScene();
    StepSeconds(1);
  }
  void TearDown() override {
    StoreRestart::Reset();
    SaveTransfer::Reset();
    SceneFixture::TearDown();
  }
  double Amount(const std::string& id) { return ResourceManager::Ins()->GetAmount(Assets().Get<ResourceType>(id)); }
  // Dereferences the lookup without a check, so pass only names that the loaded game data
  // contains.
  SkillType& Track(const std::string& id) { return *Assets().Get<SkillType>(id); }
};

// Table test: each row must be refused with a message, and the gold, the Strength experience, the
// number of stored resources, the zone and the clock must all read the same as before the call.
TEST_F(DebugActionsTest, BadInputIsRefusedAndChangesNothing) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const struct {
    const char* what;
    // Kept as a function so that nothing runs while the table is built; the loop calls it between
    // its two sets of readings. It also delays AreaCount() until then: zones are numbered from 0,
    // so the count itself is the first index past the last zone.
    std::function<DebugOutcome()> action;
  } cases[] = {
      {"unknown resource", [] { return DebugActions::Grant("RT_NoSuchThing", 10); }},
      {"zero grant", [] { return DebugActions::Grant("RT_SoftCurrency", 0); }},
      {"negative grant", [] { return DebugActions::Grant("RT_SoftCurrency", -50); }},
      {"NaN grant", [nan] { return DebugActions::Grant("RT_SoftCurrency", nan); }},
      {"infinite grant", [inf] { return DebugActions::Grant("RT_SoftCurrency", inf); }},
      {"unknown track", [] { return DebugActions::GrantExperience("SKT_Nothing", 100); }},
      {"resource named as a track", [] { return DebugActions::GrantExperience("RT_SoftCurrency", 100); }},
      {"infinite experience", [inf] { return DebugActions::GrantExperience("SKT_Strength", inf); }},
      {"prestige of an unknown track", [] { return DebugActions::GrantPrestige("SKT_Nothing"); }},
      {"zone below the first", [] { return DebugActions::LoadZone(-1); }},
      {"zone past the last", [] { return DebugActions::LoadZone(AreaManager::Ins()->AreaCount()); }},
      {"no time away", [this] { return DebugActions::AddOfflineTime(GetScene(), 0); }},
      {"negative time away", [this] { return DebugActions::AddOfflineTime(GetScene(), -3600); }},
      {"NaN time away", [this, nan] { return DebugActions::AddOfflineTime(GetScene(), nan); }},
      {"more than a year away",
       [this] { return DebugActions::AddOfflineTime(GetScene(), DebugActions::kMaxOfflineSeconds + 1); }},
  };
  for (const auto& c : cases) {
    // The number of entries is compared as well as the gold, since an unknown name stored as a new
    // resource would leave the gold untouched.
    const auto before = ResourceManager::Ins()->SaveWrapper.AvailableResources.size();
    const double gold = Amount("RT_SoftCurrency"), exp = Track("SKT_Strength").EXP();
    const int zone = AreaManager::CurrentAreaIndex;
    // No frame is stepped between this reading and the comparison, so the simulated clock can be
    // compared for exact equality.
    const UtcTime now = Clock().UtcNow();
    const DebugOutcome o = c.action();
    EXPECT_FALSE(o.done) << c.what;
    EXPECT_FALSE(o.message.empty()) << c.what;
    EXPECT_EQ(Amount("RT_SoftCurrency"), gold) << c.what;
    EXPECT_EQ(Track("SKT_Strength").EXP(), exp) << c.what;
    EXPECT_EQ(ResourceManager::Ins()->SaveWrapper.AvailableResources.size(), before) << c.what;
    EXPECT_EQ(AreaManager::CurrentAreaIndex, zone) << c.what;
    EXPECT_EQ(Clock().UtcNow(), now) << c.what;
  }
}

TEST_F(DebugActionsTest, GrantsAddExactlyAndExperienceMovesTheLevel) {
  // No time is stepped between the reading and the check, so income from the running game cannot
  // mix with the granted 12345.
  const double gold = Amount("RT_SoftCurrency");
  EXPECT_TRUE(DebugActions::Grant("RT_SoftCurrency", 12345).done);
  EXPECT_EQ(Amount("RT_SoftCurrency"), gold + 12345);

  SkillType& mining = Track("SKT_Mining");
  const int level = mining.Level();
  // Experience is a running total over the whole track, so the grant is the total for three levels
  // up, plus 1, less what the track already has. From level 0 with no experience that is the total
  // for level 3 plus 1; the extra point puts the track past the threshold and not right on it.
  const double exp = Helper::GetAccumulatedEXPForLevel(level + 3) + 1 - mining.EXP();
  const DebugOutcome o = DebugActions::GrantExperience("SKT_Mining", exp);
  EXPECT_TRUE(o.done) << o.message;
  // The level the track reports has to agree with the one worked out from its experience straight
  // after the grant, without a frame in between.
  EXPECT_EQ(mining.Level(), Helper::GetLevel(mining.EXP()));
  EXPECT_GE(mining.Level(), level + 3);
}

TEST_F(DebugActionsTest, APrestigeHappensFromAnyLevelUntilTheLastOne) {
  SkillType& strength = Track("SKT_Strength");
  // The two checks fix the starting point: the normal rules would refuse here, so a prestige in
  // the loop can only come from the tool.
  ASSERT_EQ(strength.PrestigeLevel(), 0);
  ASSERT_FALSE(Prestige::CanPrestige(strength)) << "a fresh game cannot prestige by itself";
  // The second round starts at level 0 with no experience, as the first one left the track, which
  // shows that no level has to be regained in between.
  for (int p = 1; p <= 2; ++p) {
    const DebugOutcome o = DebugActions::GrantPrestige("SKT_Strength");
    ASSERT_TRUE(o.done) << o.message;
    EXPECT_EQ(strength.PrestigeLevel(), p);
    // As the prestige menu does it: the track starts over.
    EXPECT_EQ(strength.Level(), 0);
    EXPECT_EQ(strength.EXP(), 0);
  }
  // The prestige level is read from a resource, so setting that resource takes the track to the
  // limit without repeating the grant. From there the tool must refuse, and the level must stay at
  // the limit.
  ResourceManager::Ins()->SetResource(strength.RT_PrestigeLevel, Prestige::kMaxPrestigeLevel);
  EXPECT_FALSE(DebugActions::GrantPrestige("SKT_Strength").done);
  EXPECT_EQ(strength.PrestigeLevel(), Prestige::kMaxPrestigeLevel);
}

TEST_F(DebugActionsTest, ACompletedTaskPaysThroughTheTaskButton) {
  TaskManager* tm = TaskManager::Ins();
  TaskData* task = tm->GetCurrentTask();
  ASSERT_NE(task, nullptr);
  ASSERT_FALSE(tm->GetMetaData(task).IsComplete());
  // The same call frames the test: it returns false while the task is unfinished, and true once
  // the tool has completed it. Only that second call pays and moves on to another task, so the
  // completed one stays current until then.
  ASSERT_FALSE(tm->AcceptCompletedTask()) << "nothing to pay before";
  EXPECT_TRUE(DebugActions::CompleteCurrentTask().done);
  EXPECT_TRUE(tm->GetMetaData(task).IsComplete());
  EXPECT_FALSE(DebugActions::CompleteCurrentTask().done) << "complete already";
  StepSeconds(1);  // play goes on: the statistics do not take the completion back
  EXPECT_TRUE(tm->GetMetaData(task).IsComplete());
  EXPECT_TRUE(tm->AcceptCompletedTask());
  EXPECT_NE(tm->GetCurrentTask(), task);
}

TEST_F(DebugActionsTest, AnyZoneLoadsWithoutItsRequirements) {
  AreaManager* am = AreaManager::Ins();
  // With at least three zones the last index is 2 or more, so the jump from there back to 0 passes
  // over at least one zone.
  ASSERT_GE(am->AreaCount(), 3);
  const int last = am->AreaCount() - 1;
  EXPECT_TRUE(DebugActions::LoadZone(last).done);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, last);
  EXPECT_TRUE(DebugActions::LoadZone(0).done);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
}

// Hears the scene go to the background and come back, and the clock meanwhile.
class PauseProbe : public Component {
 public:
  // One entry for each pause call, in order: the flag, and the time on the current clock at that
  // moment.
  std::vector<std::pair<bool, UtcTime>> heard;
  void OnApplicationPause(bool paused) override { heard.emplace_back(paused, WallClock::Current().UtcNow()); }
};

TEST_F(DebugActionsTest, TimeAwayMovesTheSimulatedClockBetweenLeavingAndComingBack) {
  auto* probe = CreateNode("Probe")->AddComponent<PauseProbe>();
  const UtcTime start = Clock().UtcNow();
  ASSERT_TRUE(DebugActions::AddOfflineTime(GetScene(), 7200).done);
  EXPECT_EQ(Clock().UtcNow(), AddSeconds(start, 7200));
  ASSERT_EQ(probe->heard.size(), 2u);
  // Leaving is heard before the clock moves and coming back after it: with 7200 seconds the
  // entries are (true, start) and (false, start plus two hours). Were the clock moved first, both
  // would carry the same time and a listener comparing them would find no time away.
  EXPECT_EQ(probe->heard[0], std::make_pair(true, start));
  EXPECT_EQ(probe->heard[1], std::make_pair(false, AddSeconds(start, 7200)));
  EXPECT_EQ(RealWallClock::ShiftSeconds(), 0) << "the real clock is not the one in use";
}

TEST_F(DebugActionsTest, TheScriptCommandsReachTheSameActions) {
  ScriptContext ctx{GetScene(), &Clock()};
  const UtcTime start = Clock().UtcNow();
  const double gold = Amount("RT_SoftCurrency");
  // A refused action still counts as a command that ran, so RunCommand returns true for it. What
  // was refused shows only in the state checked at the end: the clock stands at start plus 600, so
  // the -600 took nothing back.
  ASSERT_TRUE(Runner().RunCommand(nlohmann::json{{"time_away", 600}}, ctx));
  ASSERT_TRUE(Runner().RunCommand(nlohmann::json{{"time_away", -600}}, ctx));  // refused
  // One known and one unknown name in a single command: the gold rises by 77 although the other
  // entry is refused. nlohmann::json keeps object keys sorted, so RT_Nothing comes before
  // RT_SoftCurrency here.
  ASSERT_TRUE(Runner().RunCommand(nlohmann::json{{"grant", {{"RT_SoftCurrency", 77}, {"RT_Nothing", 5}}}}, ctx));
  ASSERT_TRUE(Runner().RunCommand(nlohmann::json{{"grant_prestige", "SKT_Crafting"}}, ctx));
  EXPECT_EQ(Clock().UtcNow(), AddSeconds(start, 600));
  EXPECT_EQ(Amount("RT_SoftCurrency"), gold + 77);
  EXPECT_EQ(Track("SKT_Crafting").PrestigeLevel(), 1);
}

TEST_F(DebugActionsTest, TimeAwayOnTheRealClockShiftsItFromNowOn) {
  // With no clock set, the real one is in use, and the action has to shift that instead of the
  // simulated one.
  WallClock::SetCurrent(nullptr);
  RealWallClock real;
  const auto before = std::chrono::system_clock::now();
  ASSERT_TRUE(DebugActions::AddOfflineTime(GetScene(), 3 * 3600).done);
  EXPECT_EQ(RealWallClock::ShiftSeconds(), 3 * 3600);
  // Only a lower bound, because real time goes on during the test. The earlier reading is cut to
  // whole milliseconds, so that its finer digits cannot make it look later than a clock reading in
  // milliseconds.
  EXPECT_GE(real.UtcNow(), std::chrono::time_point_cast<std::chrono::milliseconds>(before) + std::chrono::hours(3));
  // The shift and the current clock are both static. Left as they are, later tests would run three
  // hours ahead, and the simulated clock test expects a shift of 0.
  RealWallClock::ResetShift();
  WallClock::SetCurrent(&Clock());
}

TEST_F(DebugActionsTest, AResetKeepsTheSettingsAndEverythingAside) {
  Prefs().SetInt(Helper::kNumberNotationKey, 2);
  Prefs().SetInt(UISettingsPanel::kDamageNumbersKey, 0);
  ASSERT_TRUE(DebugActions::Grant("RT_SoftCurrency", 5000).done);
  const DebugOutcome o = DebugActions::ResetProgress();
  ASSERT_TRUE(o.done) << o.message;
  // The copy kept aside is the whole store after a save pass: the grant is in it.
  ASSERT_EQ(SaveTransfer::KeptInMemory().size(), 1u);
  const SaveTransfer::Checked kept = SaveTransfer::Check(SaveTransfer::KeptInMemory()[0]);
  ASSERT_TRUE(kept.ok()) << kept.message;
  // ResetProgress itself wipes nothing: the store still equals the copy and still holds the
  // resources. It only leaves a request, whose change function does the wiping.
  EXPECT_EQ(kept.save->values, Prefs().Snapshot());
  EXPECT_TRUE(Prefs().HasKey("save_resources"));

  auto request = StoreRestart::Take();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->scene, Scenes::kMain);
  // Run by hand here, in place of the restart that would call it. The reads below default to -1,
  // so a setting that got lost cannot pass for the 2 or the 0 stored above.
  request->change(Prefs());
  EXPECT_EQ(Prefs().GetInt(Helper::kNumberNotationKey, -1), 2);
  EXPECT_EQ(Prefs().GetInt(UISettingsPanel::kDamageNumbersKey, -1), 0);
  const std::vector<std::string> settings = DebugActions::SettingsKeys();
  // Checks every key left against the list of settings, not a few known save keys, so progress
  // stored under a new key is caught too.
  for (const auto& [key, value] : Prefs().Snapshot())
    EXPECT_NE(std::find(settings.begin(), settings.end(), key), settings.end()) << key << " survived the reset";
}

TEST_F(DebugActionsTest, DeletingTheDataEmptiesTheStoreAndStartsAtTheTitle) {
  ASSERT_TRUE(DebugActions::DeleteStoredData().done);
  EXPECT_EQ(SaveTransfer::KeptInMemory().size(), 1u);
  auto request = StoreRestart::Take();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->scene, Scenes::kTitle);
  // Unlike a reset, this change spares no settings: the store ends up with no key at all.
  request->change(Prefs());
  EXPECT_TRUE(Prefs().Snapshot().empty());
}

TEST_F(DebugActionsTest, NothingIsWipedWhenTheCopyCannotBeKeptAside) {
  // A folder that cannot be made: its parent is a file.
  const auto blocker = std::filesystem::temp_directory_path() / ("ev_debug_blocker_" + std::to_string(::getpid()));
  // The process id in the name keeps test processes running side by side from sharing this file.
  std::ofstream(blocker) << "x";
  SaveTransfer::SetFolder(blocker / "data");
  SaveManager::RequestSave();  // both save first: what they would keep aside is the progress now
  const auto before = Prefs().Snapshot();
  EXPECT_FALSE(DebugActions::ResetProgress().done);
  EXPECT_FALSE(DebugActions::DeleteStoredData().done);
  // No restart may be waiting either, since its change function would wipe the store later.
  EXPECT_FALSE(StoreRestart::Pending());
  EXPECT_EQ(Prefs().Snapshot(), before);
  std::filesystem::remove(blocker);
}

}  // namespace
}  // namespace ev
