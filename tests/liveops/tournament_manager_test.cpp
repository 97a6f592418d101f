// The tournament manager in the real game scene against the real service.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "combat/entity_manager.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "liveops/tournament_fixture.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "run/area_manager.h"
#include "run/hero_manager.h"
#include "run/ui_area_panel.h"
#include "run/wave_manager.h"
#include "ui/ui_main_menu.h"

namespace ev::test {
namespace {

// Drives the tournament manager from inside a built game scene and compares what it holds with the
// preferences, resources, menu and log, and in places with the service's own answer. A service has
// to be running and its title data set before the scene is built, because the login that reads
// them comes with the build; StartOnline keeps that order. After that a test wins waves, moves the
// simulated clock or changes the title data, and settles the traffic before it looks at anything
// the service answers. Tournament times follow the simulated clock, while the service process
// lives in real time.
class TournamentManagerTest : public TournamentFixture {
 protected:
  ResourceType* Res(const std::string& name) { return Assets().Get<ResourceType>(name); }
  double Amount(const std::string& name) { return ResourceManager::Ins()->GetAmount(Res(name)); }
  WaveManager& Waves() { return *WaveManager::Ins(); }
  // A won wave as the ledger and its listeners see it.
  void WinWaves(int n) {
    // A fresh run stands at wave 1, so n wins leave it at wave n + 1: two wins give 3, eleven give
    // 12.
    for (int i = 0; i < n; ++i) Waves().IncreaseWave(true);
  }
  std::vector<std::string> VisibleMenu() {
    std::vector<std::string> out;
    // The ids come out in the menu's own order, and buttons without an object or with an inactive
    // one are skipped, so a caller comparing whole lists has to build its list in the same order.
    for (const auto& b : UIMainMenu::Ins()->MenuButtons)
      if (b.ButtonObj.Get() && b.ButtonObj.Get()->ActiveSelf()) out.push_back(b.ButtonID);
    return out;
  }
  // The "check" command forces a title-data read, as the periodic checks do.
  void Check() {
    ScriptContext ctx{GetScene(), &Clock()};
    Runner().RunCommand({{"tournament", "check"}}, ctx);
    // The command only starts the read; without settling, the checks that follow could still see
    // the old record.
    Settle();
  }
  void StartOnline(double startedAgo = 60, int minutes = 120, const nlohmann::json& overrides = nlohmann::json::object(),
                   std::vector<std::string> backendArgs = {}) {
    StartBackend(backendArgs);
    Schedule(startedAgo, minutes, overrides);
    BuildOnline();
    Settle();
    ASSERT_TRUE(Tm().IsLoggedIn);
  }
};

TEST_F(TournamentManagerTest, WithoutAServiceTheGamePlaysOnAndNothingIsSent) {
  // The capture starts before the scene is built, so the zero count at the end covers start-up as
  // well as play.
  LogCapture log;
  // BuildGame turns the empty url into the backend option "off".
  BuildGame("");
  EXPECT_FALSE(Tm().IsOnline());
  EXPECT_FALSE(Tm().IsLoggedIn);
  EXPECT_EQ(Tm().ServiceState(), TournamentManager::ServiceStates::NOT_SET);
  EXPECT_FALSE(Tm().JoinEvent());
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_ON_COOLDOWN);
  WinWaves(2);
  EXPECT_EQ(Waves().GetWaveCurrent(), 3);
  EXPECT_FALSE(Tm().JoinedEvent());
  EXPECT_EQ(log.Count("Tournament"), 0);
}

TEST_F(TournamentManagerTest, LoginReadsTheScheduleAndCapsTheCheckInterval) {
  // The title data asks for 300 seconds between checks and the record ends up with 60, so the
  // value is capped on reading.
  StartOnline(60, 120, {{"client_update_interval", "300"}, {"tournament_background", "2"}});
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_READY);
  EXPECT_TRUE(Tm().IsEventRunning());
  ASSERT_TRUE(Tm().Record());
  EXPECT_EQ(Tm().Record()->ClientUpdateInterval, 60);
  EXPECT_EQ(Tm().Record()->LeaderboardID, board);
  EXPECT_EQ(Tm().GetBackgroundID(), 2);
  EXPECT_FALSE(Tm().PlayerID().empty());
  // The device keeps its account: the same id comes back on the next login.
  EXPECT_EQ(PreferenceStore::Current().GetString(TournamentManager::kDeviceIdKey).size(), 36u);
}

TEST_F(TournamentManagerTest, JoiningPutsTheRunAsideAndLeavingEarlyBringsItBack) {
  StartOnline();
  // The normal run: wave 7 of a highest 9, in zone 2, with a tournament upgrade left over.
  AreaManager::Ins()->LoadArea(2);
  // Going to 9 first raises the highest wave, and going back to 7 then lowers only the current
  // one. In the other order the run would stand at 9 of 9, and the restore could not tell the two
  // values apart.
  Waves().SetWave(9, -1);
  Waves().SetWave(7, -1);
  // Read before joining, so that entering the tournament's area can be shown not to move the zone
  // statistic.
  const double reachedMax = StatisticManager::GetStatistic(StatisticManager::StatisticTypes::REACHED_ZONE, "max");
  // Gives the skill a level to lose; without it the level 0 expected after the join would prove
  // nothing.
  SkillManager::Ins()->ResearchSkill("TOU_CinderEdge");

  ASSERT_TRUE(Tm().JoinEvent());
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_IN_PROCESS);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, Tm().TournamentAreaID);
  EXPECT_EQ(Waves().GetWaveCurrent(), 1);
  EXPECT_EQ(Waves().GetWaveHighest(), 1);
  EXPECT_EQ(Waves().GetWaveHighestPerPrestige(), 1);
  EXPECT_EQ(SkillManager::Ins()->FindSkill("TOU_CinderEdge")->Level, 0);  // first join: tournament research gone
  EXPECT_FALSE(StatisticManager::AllowStatistics());
  EXPECT_EQ(StatisticManager::GetStatistic(StatisticManager::StatisticTypes::REACHED_ZONE, "max"), reachedMax);
  // This counter has no earlier value, so the call takes the path that creates one. Statistics
  // have to stay off through it, and the 30 must not be recorded.
  StatisticManager::AddStatistic(StatisticManager::StatisticTypes::EARNED, "RT_Tournament_Marks", 30);
  EXPECT_FALSE(StatisticManager::AllowStatistics());  // a counter new in the tournament keeps them off
  EXPECT_EQ(StatisticManager::GetStatistic(StatisticManager::StatisticTypes::EARNED, "RT_Tournament_Marks"), 0);
  EXPECT_TRUE(GetScene().FindObjectOfType<UIAreaPanel>(true)->blocked);
  Step(2);
  // The five a tournament leaves open, as far as this build has them.
  std::vector<std::string> open;
  // Walking the menu's buttons on the outside keeps the menu's order, which the list comparison
  // below depends on; ids this menu lacks are simply not expected.
  for (const auto& b : UIMainMenu::Ins()->MenuButtons)
    for (const char* id : {"events", "heroes", "premium", "chests", "event_upgrades"})
      if (b.ButtonID == id) open.push_back(id);
  // Guards the comparison: if the ids were renamed, two nearly empty lists could otherwise match.
  ASSERT_GE(open.size(), 3u);
  EXPECT_EQ(VisibleMenu(), open);
  // The normal run is kept under keys starting with pre_tournament_, apart from the tournament's
  // own run, which uses tournament_ keys. That is how both can be resumed.
  EXPECT_EQ(PreferenceStore::Current().GetInt("pre_tournament_WaveCurrent"), 7);
  EXPECT_EQ(PreferenceStore::Current().GetInt("pre_tournament_zone"), 2);

  WinWaves(3);
  Settle();
  // Three wins from wave 1 make 4, and the record counts it as submitted once the service has
  // answered.
  EXPECT_EQ(Tm().Record()->HighestWaveSubmitted, 4);
  EXPECT_EQ(Tm().CurrentPlace, 1);
  EXPECT_EQ(Tm().CurrentPercentile, 1);

  // False leaves without claiming. The tournament still has almost two hours to run, so the status
  // goes back to ready and a second join is possible.
  Tm().LeaveEvent(false);
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_READY);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 2);
  EXPECT_EQ(Waves().GetWaveCurrent(), 7);
  EXPECT_EQ(Waves().GetWaveHighest(), 9);
  EXPECT_TRUE(StatisticManager::AllowStatistics());
  EXPECT_FALSE(GetScene().FindObjectOfType<UIAreaPanel>(true)->blocked);
  Step(2);
  const auto menu = VisibleMenu();
  EXPECT_EQ(std::count(menu.begin(), menu.end(), "event_upgrades"), 0);
  EXPECT_EQ(std::count(menu.begin(), menu.end(), "zones"), 1);
  EXPECT_EQ(PreferenceStore::Current().GetInt("tournament_WaveCurrent"), 4);

  // Rejoining the same tournament resumes its run, place and band.
  ASSERT_TRUE(Tm().JoinEvent());
  // A first join starts at wave 1; this one picks up the 4 stored on leaving.
  EXPECT_EQ(Waves().GetWaveCurrent(), 4);
  EXPECT_EQ(Waves().GetWaveHighest(), 4);
  EXPECT_EQ(Tm().CurrentPlace, 1);
  EXPECT_EQ(Tm().CurrentPercentile, 1);
}

TEST_F(TournamentManagerTest, ThePlaceAmongRivalsGivesThePercentileBand) {
  // The simulated players have to be on the board the title data names, so the name here must
  // equal the fixture's board.
  StartOnline(60, 120, {}, {"--simulate-players", "300", "--leaderboard", "test_waves", "--rival-seed", "4"});
  ASSERT_TRUE(Tm().JoinEvent());
  WinWaves(11);  // highest 12
  Settle();
  const nlohmann::json service = ServiceBest(PreferenceStore::Current().GetString(TournamentManager::kDeviceIdKey));
  ASSERT_TRUE(service.is_object());
  EXPECT_EQ(service["entries"][0]["value"], 12);
  EXPECT_EQ(Tm().CurrentPlace, service["place"].get<int>());
  // The title data announces 100 places, but 300 simulated players and this one make 301, and the
  // larger number counts. With fewer players than announced, the total stays at the announced 100.
  EXPECT_EQ(Tm().TotalPlaces(), 301);  // more players than announced count as they are
  const auto& ranks = Tm().GetCurrentEventData()->Ranks;
  // The band is worked out again from the place the manager reports, so the test does not depend
  // on exactly where wave 12 lands among the rivals.
  EXPECT_EQ(Tm().CurrentPercentile, tournament::PercentileFor(Tm().CurrentPlace, 301, ranks));
  EXPECT_GT(Tm().CurrentPlace, 1);
}

TEST_F(TournamentManagerTest, ClaimingPaysTheOneMatchingBandOnceAndWipesTheTournament) {
  StartOnline(60, 120);
  ASSERT_TRUE(Tm().JoinEvent());
  WinWaves(5);
  Settle();
  ASSERT_EQ(Tm().CurrentPercentile, 1);  // alone on the board: place 1 of 100
  SkillManager::Ins()->ResearchSkill("TOU_CinderEdge");
  // Puts something in the tournament's purse, so that the zero after the claim shows a wipe.
  ResourceManager::Ins()->AddResource(Res("RT_Tournament_Ore"), 40, true, false, false);
  // Balances are taken just before the claim and the prizes checked as differences, so whatever
  // the player already owned does not matter.
  const double gems = Amount("RT_HardCurrency"), tokens = Amount("RT_HeroToken_Kestrel");

  // The tournament began 60 seconds ago and lasts 120 minutes, so three hours on is well past its
  // end.
  Clock().Set(Clock().UtcNow() + std::chrono::hours(3));
  Check();
  EXPECT_TRUE(Tm().RewardScreenOffered());
  EXPECT_FALSE(EntityManager::Ins()->EntitiesCanAct());
  StepSeconds(2);
  EXPECT_FALSE(EntityManager::Ins()->EntitiesCanAct());  // the fight waits for the claim
  ScriptContext ctx{GetScene(), &Clock()};
  LogCapture log;
  Runner().RunCommand({{"tournament", "claim"}}, ctx);
  EXPECT_TRUE(log.Contains("Script: tournament prizes claimed"));
  EXPECT_EQ(Amount("RT_HardCurrency"), gems + 500);  // the first band's prizes, and only those
  EXPECT_EQ(Amount("RT_HeroToken_Kestrel"), tokens + 20);
  EXPECT_EQ(SkillManager::Ins()->FindSkill("TOU_CinderEdge")->Level, 0);
  EXPECT_EQ(Amount("RT_Tournament_Ore"), 0);
  EXPECT_EQ(Amount("RT_Tournament_Marks"), 0);
  EXPECT_TRUE(Tm().Record()->ClaimedRewards);
  EXPECT_FALSE(Tm().JoinedEvent());
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
  // The fight goes on once the game flow's own transition lets it.
  for (int i = 0; i < 60 && !EntityManager::Ins()->EntitiesCanAct(); ++i) StepSeconds(1);
  EXPECT_TRUE(EntityManager::Ins()->EntitiesCanAct());
  EXPECT_NE(Tm().EventStatus, Status::EVENT_IN_PROCESS);

  // The claimed tournament is no longer joined, so a second claim is refused and the balance stays
  // at plus 500, not plus 1000.
  Runner().RunCommand({{"tournament", "claim"}}, ctx);
  EXPECT_TRUE(log.Contains("Script: tournament claim refused (no reward to claim)"));
  EXPECT_EQ(Amount("RT_HardCurrency"), gems + 500);
}

TEST_F(TournamentManagerTest, BadTitleDataWarnsAndKeepsWhatWasKnown) {
  StartOnline(60, 120);
  ASSERT_EQ(Tm().Record()->LeaderboardID, board);
  // Each case changes one key of otherwise good title data; what names the case in a failure, and
  // logged is the part of the warning to look for.
  struct Case {
    const char* what;
    nlohmann::json overrides;
    const char* logged;
  } cases[] = {
      {"a number that is not one", {{"max_players_active", "lots"}}, "missing or cannot read: max_players_active"},
      {"a start that is no time", {{"tournament_start", "yesterday"}}, "is not a time in milliseconds"},
  };
  for (const auto& c : cases) {
    Operator("/v1/admin/title-data", {{"data", TitleData(60, 120, c.overrides)}});
    // A new capture for each case, so one case's warning cannot satisfy the next.
    LogCapture log;
    Check();
    EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    EXPECT_EQ(Tm().Record()->LeaderboardID, board) << c.what;
    EXPECT_EQ(Tm().EventStatus, Status::EVENT_READY) << c.what;
  }
  // An end before the start is corrected to start + length.
  nlohmann::json d = TitleData(60, 120);
  // The start is read back from the title data itself, because the corrected end is counted from
  // exactly that value.
  const int64_t start = std::stoll(d["tournament_start"].get<std::string>());
  d["tournament_end"] = std::to_string(start - 1000);
  Operator("/v1/admin/title-data", {{"data", d}});
  Check();
  Tm().CorrectDates();
  // The length of 120 minutes gives an end 7,200,000 ms after the start, in place of the one a
  // second before it.
  EXPECT_EQ(Ms(Tm().EndTime()), start + 120 * 60'000LL);
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_READY);
}

TEST_F(TournamentManagerTest, TitleDataWithoutARequiredKeyIsNotTakenAndTheRunGoesOn) {
  StartBackend();
  Operator("/v1/admin/title-data", {{"data", TitleData(60, 120, {{"leaderboard_id", nullptr}})}});
  // Set up before the scene is built, because the first title-data read already happens with the
  // login.
  LogCapture log;
  BuildOnline();
  Settle();
  EXPECT_TRUE(log.Contains("Tournament title data is missing or cannot read: leaderboard_id"));
  EXPECT_EQ(Tm().Record()->LeaderboardID, "");
  // The announced number of places was readable, yet it is not stored either: one missing required
  // key rejects the whole announcement.
  EXPECT_EQ(Tm().Record()->MaxPlaces, 0);  // nothing of the announcement was taken
  WinWaves(1);
  EXPECT_EQ(Waves().GetWaveCurrent(), 2);
}

TEST_F(TournamentManagerTest, ALeaderboardThatDoesNotExistOnlyCostsTheScore) {
  StartBackend();
  // Only the title data is set and no board is created, so joining works and it is the score that
  // gets the 404.
  Operator("/v1/admin/title-data", {{"data", TitleData(60, 120, {{"leaderboard_id", "no_such_board"}})}});
  BuildOnline();
  Settle();
  ASSERT_TRUE(Tm().JoinEvent());
  LogCapture log;
  WinWaves(2);
  Settle();
  EXPECT_TRUE(log.Contains("answered 404: no leaderboard named no_such_board"));
  // A refused score is not counted as submitted, so the record stays at 0 while the run itself
  // moves on to wave 3.
  EXPECT_EQ(Tm().Record()->HighestWaveSubmitted, 0);
  EXPECT_EQ(Waves().GetWaveCurrent(), 3);
  Tm().LeaveEvent(false);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
}

TEST_F(TournamentManagerTest, AServiceAnsweringGarbageIsAnErrorAndTheRunGoesOn) {
  httplib::Server garbage;
  garbage.Post(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("<html>ok</html>", "text/html"); });
  const int port = garbage.bind_to_any_port("127.0.0.1");
  // Listening blocks until the server is stopped, so it needs its own thread; binding first means
  // the port is known before the game is pointed at it. The checks below are EXPECTs because an
  // early return would destroy a thread that was not joined, which ends the whole process.
  std::thread serving([&] { garbage.listen_after_bind(); });
  LogCapture log;
  BuildGame("http://127.0.0.1:" + std::to_string(port));
  Settle();
  EXPECT_TRUE(log.Contains("answered something that is not a JSON object"));
  EXPECT_FALSE(Tm().IsLoggedIn);
  EXPECT_EQ(Tm().ServiceState(), TournamentManager::ServiceStates::LOGIN_REFUSED);  // it answered, badly
  WinWaves(1);
  EXPECT_EQ(Waves().GetWaveCurrent(), 2);
  StepSeconds(6);  // the login is tried again after 5 s
  Settle();
  EXPECT_GE(log.Count("Tournament login failed"), 2);
  garbage.stop();
  serving.join();
}

TEST_F(TournamentManagerTest, AnExpiredTicketIsRefusedAndTheGameLogsInAgain) {
  StartOnline(60, 120, {}, {"--ticket-seconds", "2"});
  ASSERT_TRUE(Tm().JoinEvent());
  Settle();
  // A real sleep, since the service is a separate process and stepping the simulated clock would
  // not age its two-second ticket.
  std::this_thread::sleep_for(std::chrono::milliseconds(2300));
  LogCapture log;
  WinWaves(2);
  Settle();
  EXPECT_TRUE(log.Contains("answered 401: the ticket has expired"));
  EXPECT_FALSE(Tm().IsLoggedIn);
  // The retry logs in after 5 s and sends the score that was refused at once.
  for (int i = 0; i < 40 && Tm().Record()->HighestWaveSubmitted < 3; ++i) {
    StepSeconds(1);
    Settle();
  }
  EXPECT_TRUE(Tm().IsLoggedIn);
  EXPECT_EQ(Tm().Record()->HighestWaveSubmitted, 3);
}

TEST_F(TournamentManagerTest, TheServiceKilledMidTournamentLosesNoScore) {
  StartOnline();
  ASSERT_TRUE(Tm().JoinEvent());
  WinWaves(2);
  Settle();
  ASSERT_EQ(Tm().Record()->HighestWaveSubmitted, 3);
  // The port is read before the kill because the game keeps the url it was built with; the new
  // service has to answer on the same one.
  const int port = backend.Port();
  backend.Kill();
  LogCapture log;
  WinWaves(3);  // highest 6, sent into the void
  Settle();
  EXPECT_TRUE(log.Contains("Tournament score submission failed"));
  // Unlike a 401, a failed connection says nothing against the ticket, so the login is kept and
  // only the service state changes.
  EXPECT_TRUE(Tm().IsLoggedIn);  // the ticket is still good; only the service is away
  EXPECT_EQ(Tm().ServiceState(), TournamentManager::ServiceStates::UNREACHABLE);
  StepSeconds(2);  // the game goes on
  EXPECT_EQ(Waves().GetWaveHighest(), 6);

  // The restart uses the same database file in the test's folder, so the board is still there
  // without scheduling it again.
  StartBackend({"--port", std::to_string(port)});
  for (int i = 0; i < 30 && Tm().Record()->HighestWaveSubmitted < 6; ++i) {
    StepSeconds(1);
    Settle();
  }
  EXPECT_EQ(Tm().Record()->HighestWaveSubmitted, 6);
  EXPECT_EQ(Tm().ServiceState(), TournamentManager::ServiceStates::CONNECTED);
  const nlohmann::json service = ServiceBest(PreferenceStore::Current().GetString(TournamentManager::kDeviceIdKey));
  ASSERT_TRUE(service.is_object());
  EXPECT_EQ(service["entries"][0]["value"], 6);
}

TEST_F(TournamentManagerTest, AtStartUpAnEndedUnclaimedTournamentOffersItsRewards) {
  StartOnline(60, 30);
  ASSERT_TRUE(Tm().JoinEvent());
  WinWaves(2);
  Settle();
  // The joined tournament has to be saved before the scene goes, as the next scene knows it only
  // from the save.
  SaveManager::RequestSave();
  DestroyScene();
  Clock().Set(Clock().UtcNow() + std::chrono::hours(1));
  // With no service to ask, the ended status and the band for the prize can only come from what
  // was saved.
  BuildGame("");  // even offline
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_ENDED);
  EXPECT_TRUE(Tm().RewardScreenOffered());
  EXPECT_FALSE(EntityManager::Ins()->EntitiesCanAct());
  EXPECT_TRUE(Tm().JoinedEvent());
  EXPECT_FALSE(StatisticManager::AllowStatistics());
  const double gems = Amount("RT_HardCurrency");
  Tm().LeaveEvent(true);
  EXPECT_EQ(Amount("RT_HardCurrency"), gems + 500);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
}

TEST_F(TournamentManagerTest, ANewTournamentAnnouncedBeforeTheClaimEndsTheJoinedOne) {
  StartOnline(60, 120);
  ASSERT_TRUE(Tm().JoinEvent());
  Settle();
  // Kept for comparison: the new announcement carries another start, and the record must go on
  // showing the joined one until the claim.
  const UtcTime joinedStart = Tm().StartTime();
  Operator("/v1/admin/title-data", {{"data", TitleData(10, 60, {{"leaderboard_id", "next_board"}})}});
  Check();
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_ENDED);
  EXPECT_TRUE(Tm().RewardScreenOffered());
  EXPECT_EQ(Tm().StartTime(), joinedStart);
  EXPECT_EQ(Tm().Record()->LeaderboardID, board);
  Tm().LeaveEvent(true);
  // The announced tournament is taken only after the claim, and its data may still be on the way,
  // so traffic is settled before the record is read.
  Settle();
  EXPECT_EQ(Tm().Record()->LeaderboardID, "next_board");
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_READY);
}

// The title data says which definition runs; a number outside the list is clamped into it,
// one that is not a number keeps the one known, title data that never named one means the first.
TEST_F(TournamentManagerTest, TheTitleDataChoosesTheTournamentDefinition) {
  StartOnline(60, 120);  // the fixture's title data names no definition
  ASSERT_NE(Tm().GetCurrentEventData(), nullptr);
  EXPECT_EQ(Tm().GetCurrentEventData()->EventName, "Cinder Cup");
  struct Case {
    const char* value;
    int id;
    const char* warning;  // "" for none
  };
  // The cases run in one scene, each starting from the definition the last one left, so their
  // order matters. The "1" before "first" makes keeping 1 differ from falling back to 0.
  const Case cases[] = {
      {"0", 0, ""},
      {"1", 1, ""},
      {"7", 1, "there is no definition 7 (0 to 1); using 1"},
      {"-3", 0, "there is no definition -3 (0 to 1); using 0"},
      {"1", 1, ""},
      {"first", 1, "the definition \"first\" is not a number; keeping 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Schedule(60, 120, {{"tournament_definition", c.value}});
    LogCapture log;
    Check();
    EXPECT_EQ(Tm().CurrentEventID, c.id);
    EXPECT_EQ(Tm().Record()->EventID, c.id);
    EXPECT_EQ(Tm().GetCurrentEventData()->EventName, c.id == 0 ? "Cinder Cup" : "Ember Gauntlet");
    // An empty warning means the log may not mention a definition at all.
    if (*c.warning) EXPECT_TRUE(log.Contains(c.warning));
    else EXPECT_EQ(log.Count("definition"), 0);
  }
}

// A joined tournament keeps the definition it was joined under until its prizes are claimed,
// across a restart; the claim pays that definition's band and then the announced one is taken.
TEST_F(TournamentManagerTest, AJoinedTournamentKeepsItsDefinitionUntilTheClaim) {
  StartOnline(60, 30, {{"tournament_definition", "1"}});
  ASSERT_TRUE(Tm().JoinEvent());
  WinWaves(2);
  Settle();
  ASSERT_EQ(Tm().CurrentPercentile, 3);  // alone: place 1 of 100 falls into the gauntlet's top band
  // The service now announces definition 0 while the player is still in definition 1; the check
  // that follows must not switch it.
  Schedule(60, 30, {{"tournament_definition", "0"}});
  Check();
  EXPECT_EQ(Tm().CurrentEventID, 1);
  SaveManager::RequestSave();
  DestroyScene();
  Clock().Set(Clock().UtcNow() + std::chrono::hours(1));
  // Built online this time, so the login reads the announcement of definition 0 again and the
  // joined definition has to hold against it.
  BuildOnline();
  Settle();
  EXPECT_EQ(Tm().EventStatus, Status::EVENT_ENDED);
  EXPECT_EQ(Tm().CurrentEventID, 1);
  EXPECT_EQ(Tm().CurrentBandText(), "Top 3%");
  const double gems = Amount("RT_HardCurrency"), tokens = Amount("RT_HeroToken_Mirrow");
  Tm().LeaveEvent(true);
  Settle();
  // 400 and 15 are the gauntlet's top band; the cup's would have paid 500 and a different hero's
  // tokens.
  EXPECT_EQ(Amount("RT_HardCurrency"), gems + 400);
  EXPECT_EQ(Amount("RT_HeroToken_Mirrow"), tokens + 15);
  EXPECT_EQ(Tm().CurrentEventID, 0);  // claimed: the announced definition now
  EXPECT_EQ(Tm().GetCurrentEventData()->EventName, "Cinder Cup");
}

TEST_F(TournamentManagerTest, AnOutdatedBuildCannotJoin) {
  StartOnline(60, 120, {{"client_min_version", "999"}});
  int prompts = 0;
  Subscription s(TournamentManager::OnClientOutdated(), [&] { ++prompts; });
  EXPECT_FALSE(Tm().JoinEvent());
  // One refused join raises the outdated signal exactly once, and the player stays in the zone
  // they were in.
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
}

}  // namespace
}  // namespace ev::test
