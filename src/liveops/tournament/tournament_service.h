// The four operations the game asks of the tournament service, typed: device login, title
// data, the wave statistic, the leaderboard around the player. Answers are checked field by
// field; one that does not have the promised shape is an error like any other. Every
// callback runs on the main thread (see BackendClient).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "liveops/tournament/backend_client.h"

namespace ev {

class TournamentService {
 public:
  struct Error {
    std::string report;       // what is logged
    bool unauthorized = false;  // the ticket was refused: log in again
    bool unreachable = false;   // no answer came at all (not running, wrong address, timed out)
  };
  // Whether the last call that finished got an answer from the service.
  enum class Reach { UNKNOWN, REACHED, UNREACHED };
  struct LeaderboardEntry {
    std::string playerId;
    int position = 0;  // 0-based
  };
  struct Leaderboard {
    std::vector<LeaderboardEntry> entries;
    int playerCount = 0;
  };
  template <class T>
  using Done = std::function<void(const std::optional<T>& result, const Error& error)>;

  explicit TournamentService(const std::string& url);

  void Login(const std::string& deviceId, Done<std::string> done);  // the player id
  void ReadTitleData(const std::vector<std::string>& keys, Done<std::map<std::string, std::string>> done);
  void UpdateStatistic(const std::string& name, int value, Done<int> done);  // the best value kept
  void LeaderboardAround(const std::string& name, Done<Leaderboard> done);

  int DeliverAnswers() { return client.DeliverAnswers(); }
  bool WaitUntilIdle(double seconds) { return client.WaitUntilIdle(seconds); }
  size_t Outstanding() const { return client.Outstanding(); }
  const std::string& Url() const { return client.Url(); }
  Reach LastReach() const { return reach; }

 private:
  template <class T>
  void Call(const std::string& path, const nlohmann::json& body, Done<T> done,
            std::function<std::optional<T>(const nlohmann::json&)> read);
  BackendClient client;
  Reach reach = Reach::UNKNOWN;
};

}  // namespace ev
