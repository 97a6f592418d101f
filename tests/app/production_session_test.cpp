// Production through the headless runner and the real content: runs queued in one session
// complete while the game is closed, earnings while away are shown and paid once, and a
// wall clock set back and forth pays nothing twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/headless_runner.h"
#include "engine/app_options.h"
#include "engine/wall_clock.h"

namespace ev {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class ProductionSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("ev_prod_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // One start of the game with this script, played for a second; the report it leaves.
  json Session(const json& script) {
    const fs::path file = root / ("script" + std::to_string(++sessions) + ".json");
    std::ofstream(file) << script.dump();
    AppOptions o;
    o.headless = true;
    o.quiet = true;
    o.gameSeconds = 1;
    o.dataDir = root / "data";
    o.report = root / "report.json";
    o.script = file;
    fs::remove(*o.report);
    EXPECT_EQ(RunHeadless(o), 0);
    std::ifstream in(*o.report);
    json j = json::parse(in, nullptr, false);
    EXPECT_FALSE(j.is_discarded());
    return j;
  }
  static double Held(const json& r, const char* resource) { return r["ledger"].value(resource, 0.0); }
  static json Bronze(const json& r) { return r["production"]["stations"]["REF_BronzeCrucible"]; }
  // Three bronze runs queued (paid then), and the game closed.
  json QueueThreeBronze() {
    return Session(json::array({{{"at", 0}, {"tutorial", "skip"}},
                                {{"at", 0.1}, {"grant", {{"RT_Ore_Copper", 18}, {"RT_Ore_Tin", 12}}}},
                                {{"at", 0.2}, {"queue", "REF_BronzeCrucible"}},
                                {{"at", 0.2}, {"queue", "REF_BronzeCrucible"}},
                                {{"at", 0.2}, {"queue", "REF_BronzeCrucible"}}}));
  }
  static json AwayFor(double seconds, bool claim = false) {
    json away = {{"at", 0}};
    if (seconds < 0) away["clock_back"] = -seconds;  // a device clock set back
    else away["advance_clock"] = seconds;
    json s = json::array({away});
    if (claim) s.push_back({{"at", 0.5}, {"claim_offline", true}});
    return s;
  }

  // The notification sent last with this title (null when none).
  static json LastSent(const json& r, const std::string& title) {
    json found;
    for (const json& e : r["notifications"]["sent"])
      if (e["title"] == title) found = e;
    return found;
  }
  static double SecondsFromStart(const json& sent) {
    const std::optional<UtcTime> t = ParseUtc(sent["fire_time"].get<std::string>());
    EXPECT_TRUE(t.has_value()) << sent.dump();
    return t ? SecondsBetween(SimulatedWallClock::DefaultStart(), *t) : 0;
  }

  fs::path root;
  int sessions = 0;
};

TEST_F(ProductionSessionTest, RunsFinishWhileClosedAndTheEarningsAwayArePaidOnce) {
  const json first = QueueThreeBronze();
  EXPECT_EQ(Bronze(first)["length"], 3);
  EXPECT_EQ(Held(first, "RT_Ore_Copper"), 0) << "paid when queued";
  EXPECT_EQ(Held(first, "RT_Ingot_Bronze"), 0);

  // Two hours away: the three runs completed one after another while the game was closed.
  const json back = Session(AwayFor(7200));
  EXPECT_EQ(Held(back, "RT_Ingot_Bronze"), 3);
  EXPECT_EQ(Held(back, "RT_EXP_Crafting"), 9);
  EXPECT_EQ(Bronze(back)["length"], 0);
  ASSERT_TRUE(back["offline"].value("open", false)) << back["offline"].dump();
  EXPECT_EQ(back["offline"]["timer"], "02h 00m 00s");
  EXPECT_FALSE(back["offline"]["cap_reached"].get<bool>());
  const json shown = back["offline"]["shown"];
  // Copper ore at mining level 0: 1.5 x (2 + 0 + 0 - 0) a minute for 120 minutes.
  EXPECT_EQ(shown.value("RT_Ore_Copper", 0.0), 360);
  EXPECT_EQ(back["offline"]["acceptedOfflineGains"], 0);

  // Closed again without claiming, then claimed: the old moment still counts, paid doubled, once.
  const json claimed = Session(AwayFor(0, true));
  EXPECT_FALSE(claimed["offline"].value("open", true));
  EXPECT_EQ(claimed["offline"]["acceptedOfflineGains"], 1);
  EXPECT_EQ(Held(claimed, "RT_Ore_Copper"), 2 * 360);
  EXPECT_EQ(Held(claimed, "RT_Ore_Tin"), 2 * shown.value("RT_Ore_Tin", 0.0));
  EXPECT_EQ(Held(claimed, "RT_Ingot_Bronze"), 3) << "the runs are not paid again";

  const json again = Session(AwayFor(30));
  EXPECT_FALSE(again["offline"].value("open", true));
  EXPECT_EQ(Held(again, "RT_Ore_Copper"), 2 * 360);
  EXPECT_EQ(Held(again, "RT_Ingot_Bronze"), 3);
}

// What each clock fault does: set back, the queue waits longer (nothing lost, nothing paid);
// set forward, everything due is paid once and the earnings away are capped; set back and
// forward again, the stretch already paid is not paid a second time.
TEST_F(ProductionSessionTest, ClockFaultsNeverPayNegativeUnboundedOrTwice) {
  QueueThreeBronze();
  const json behind = Session(AwayFor(-86400));
  EXPECT_EQ(Bronze(behind)["length"], 3);
  EXPECT_GT(Bronze(behind)["queue"][0]["time_left"].get<double>(), 86400);
  EXPECT_EQ(Held(behind, "RT_Ingot_Bronze"), 0);
  EXPECT_FALSE(behind["offline"].value("open", true));

  const json month = Session(AwayFor(86400 + 30 * 86400.0, true));
  EXPECT_EQ(Held(month, "RT_Ingot_Bronze"), 3);
  const double copper = Held(month, "RT_Ore_Copper");
  EXPECT_EQ(copper, 2 * 1.5 * 2 * 240) << "capped at four hours";

  Session(AwayFor(-30 * 86400.0));
  const json forward = Session(AwayFor(30 * 86400.0));
  EXPECT_FALSE(forward["offline"].value("open", true));
  EXPECT_EQ(Held(forward, "RT_Ore_Copper"), copper);
  EXPECT_EQ(Held(forward, "RT_Ingot_Bronze"), 3);
}

// Going to the background schedules a reminder for the moment the last queued run ends and
// one for the moment earnings away reach their cap; coming back cancels both. An unclaimed
// earnings panel keeps counting from its old moment, so its reminder comes that much sooner.
TEST_F(ProductionSessionTest, TheBackgroundRemindsOfFinishedRunsAndOfFullEarningsAway) {
  const char* runsDone = "The furnaces are done";
  const char* earningsFull = "Your miners are waiting";
  const json first = Session(json::array({{{"at", 0}, {"tutorial", "skip"}},
                                          {{"at", 0.1}, {"grant", {{"RT_Ore_Copper", 18}, {"RT_Ore_Tin", 12}}}},
                                          {{"at", 0.2}, {"queue", "REF_BronzeCrucible"}, {"count", 3}},
                                          {{"at", 0.3}, {"background", true}},
                                          {{"at", 0.6}, {"background", false}}}));
  const json queue = Bronze(first)["queue"];
  ASSERT_EQ(queue.size(), 3u);
  // The session ends one second in: the runs end the head's time left and two runs later.
  const double runsEnd = 1.0 + queue[0]["time_left"].get<double>() + queue[1]["duration"].get<double>() +
                         queue[2]["duration"].get<double>();
  const json runs = LastSent(first, runsDone), full = LastSent(first, earningsFull);
  ASSERT_FALSE(runs.is_null()) << first["notifications"].dump();
  ASSERT_FALSE(full.is_null()) << first["notifications"].dump();
  EXPECT_NEAR(SecondsFromStart(runs), runsEnd, 0.1);
  EXPECT_NEAR(SecondsFromStart(full), 0.3 + 4 * 3600, 0.05) << "four hours after leaving at 0.3 s";
  EXPECT_TRUE(runs["cancelled"].get<bool>());
  EXPECT_TRUE(full["cancelled"].get<bool>());
  EXPECT_TRUE(first["notifications"]["scheduled_ids"].empty());

  // Two hours away: the runs are done and the panel waits unclaimed when the game leaves again.
  const json second = Session(json::array({{{"at", 0}, {"advance_clock", 7200}}, {{"at", 0.5}, {"background", true}}}));
  ASSERT_TRUE(second["offline"].value("open", false));
  EXPECT_EQ(second["notifications"]["scheduled_ids"], json::array({"offline_full"}));
  const std::optional<UtcTime> left = ParseUtc(second["prefs"]["lastTimePlayed"].get<std::string>());
  ASSERT_TRUE(left.has_value());
  const std::optional<UtcTime> fires = ParseUtc(LastSent(second, earningsFull)["fire_time"].get<std::string>());
  ASSERT_TRUE(fires.has_value());
  EXPECT_NEAR(SecondsBetween(*left, *fires), 4 * 3600, 0.01) << "from the moment the first session left";
}

}  // namespace
}  // namespace ev
