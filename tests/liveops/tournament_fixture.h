// The game scene on the real content next to a real tournament service: embervault-backend
// started on a loopback port of its own (SQLite in a temp folder), scheduled through its
// operator calls relative to the simulated wall clock the scene runs on.
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app_options.h"
#include "engine/wall_clock.h"
#include "liveops/tournament/tournament_manager.h"
#include "support/child_process.h"
#include "support/scene_fixture.h"

namespace ev::test {

class TournamentFixture : public SceneFixture {
 protected:
  static constexpr const char* kOperatorKey = "tournament-test-operator-key";
  using Status = TournamentManager::EventStatusTypes;

  void TearDown() override {
    DestroyScene();  // the client's worker goes before the service it talks to
    backend.Kill();
    SceneFixture::TearDown();
  }

  // The service with SQLite in the test's folder; extra options as given.
  void StartBackend(std::vector<std::string> extra = {}) {
    std::ofstream(folder.Path() / "key") << kOperatorKey << "\n";
    std::vector<std::string> args{"--db", (folder.Path() / "b.sqlite").string(), "--operator-key-file",
                                  (folder.Path() / "key").string(), "--rival-interval", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(backend.Start(EMBERVAULT_BACKEND_EXE, args));
  }
  std::unique_ptr<httplib::Client> Http() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", backend.Port());
    c->set_connection_timeout(2, 0);
    c->set_read_timeout(5, 0);
    c->set_tcp_nodelay(true);
    return c;
  }
  void Operator(const std::string& path, const nlohmann::json& body) {
    auto r = Http()->Put(path.c_str(), {{"X-Operator-Key", kOperatorKey}}, body.dump(), "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
  }
  static int64_t Ms(UtcTime t) { return t.time_since_epoch().count(); }
  // Title data of a tournament that started `startedAgo` seconds before the simulated now and
  // lasts `minutes`; `overrides` replaces or (null) removes keys.
  nlohmann::json TitleData(double startedAgo, int minutes, const nlohmann::json& overrides = nlohmann::json::object()) {
    const int64_t start = Ms(Clock().UtcNow()) - static_cast<int64_t>(startedAgo * 1000);
    nlohmann::json d = {{"tournament_running", "true"},
                        {"tournament_start", std::to_string(start)},
                        {"tournament_end", std::to_string(start + minutes * 60'000LL)},
                        {"tournament_length", std::to_string(minutes)},
                        {"tournament_cooldown", "1440"},
                        {"tournament_background", "1"},
                        {"max_players_active", "100"},
                        {"leaderboard_id", board},
                        {"client_min_version", "1"},
                        {"client_update_interval", "30"},
                        {"more_frequent_checks", "false"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) d[it.key()] = *it;
    return d;
  }
  void Schedule(double startedAgo, int minutes, const nlohmann::json& overrides = nlohmann::json::object()) {
    Operator("/v1/admin/leaderboards", {{"name", board}, {"max_value", 10000}});
    Operator("/v1/admin/title-data", {{"data", TitleData(startedAgo, minutes, overrides)}});
  }
  // The real content's game scene, pointed at the service (or offline with an empty url).
  void BuildGame(const std::string& url) {
    if (!contentLoaded) LoadGameData();
    contentLoaded = true;
    BuildGameScene();
    AppOptions options;
    options.headless = true;
    options.quiet = true;
    options.backendUrl = url.empty() ? std::string("off") : url;
    Runner().RunSetups(GetScene(), options);
    Step(1);
  }
  void BuildOnline() { BuildGame(backend.Url()); }
  TournamentManager& Tm() {
    TournamentManager* tm = TournamentManager::Ins();
    EXPECT_NE(tm, nullptr);
    return *tm;
  }
  // Lets the service answer everything asked so far, then one frame.
  void Settle() {
    Tm().SettleTraffic(10.0);
    Step(1);
    Tm().SettleTraffic(10.0);
  }
  // The player's entry on the board as the service has it (value, place), asked as the player would.
  nlohmann::json ServiceBest(const std::string& device) {
    auto c = Http();
    auto login = c->Post("/v1/login", nlohmann::json{{"device_id", device}}.dump(), "application/json");
    if (!login || login->status != 200) return nullptr;
    const std::string ticket = nlohmann::json::parse(login->body)["ticket"];
    auto r = c->Post("/v1/leaderboard/around", {{"Authorization", "Bearer " + ticket}},
                     nlohmann::json{{"leaderboard", board}, {"radius", 0}}.dump(), "application/json");
    if (!r || r->status != 200) return nullptr;
    return nlohmann::json::parse(r->body);
  }

  std::string board = "test_waves";
  bool contentLoaded = false;
  TempFolder folder;
  BackendProcess backend;
};

}  // namespace ev::test
