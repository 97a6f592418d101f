/*
 * Sends typed requests through one BackendClient and turns its raw answers into either a value or
 * an Error. Each public operation builds a JSON body and a reader, and Call joins them: it posts,
 * classifies the answer, runs the reader and hands the outcome to the caller's callback. Callbacks
 * run later, from DeliverAnswers, not inside the operation. Login must succeed before the client
 * holds a ticket from this service object.
 */
#include "liveops/tournament/tournament_service.h"

#include <climits>

namespace ev {

using nlohmann::json;

TournamentService::TournamentService(const std::string& url) : client(url) {}

// T is what the caller receives; read extracts it from the body and returns empty when the shape
// is wrong. The callback is called once per delivered answer, with a value or with a filled
// report.
template <class T>
void TournamentService::Call(const std::string& path, const json& body, Done<T> done,
                             std::function<std::optional<T>(const json&)> read) {
  // The callback runs from DeliverAnswers, on the main thread, while this service exists.
  client.Post(path, body, [this, done = std::move(done), read = std::move(read), path](const BackendClient::Answer& a) {
    Error e;
    // Set before done runs, so a callback that asks LastReach sees this answer. Status 0 means no
    // answer came; a refusal such as 401 still counts as reached.
    reach = a.status == 0 ? Reach::UNREACHED : Reach::REACHED;
    if (!a.Ok()) {
      e.report = a.error;
      e.unauthorized = a.status == 401;
      e.unreachable = a.status == 0;
      return done(std::nullopt, e);
    }
    std::optional<T> value = read(a.body);
    // The service was reached and accepted the call, so both error flags stay false and the report
    // alone tells of the bad shape.
    if (!value) e.report = "the answer of " + path + " is missing fields or has wrong types";
    done(value, e);
  });
}

namespace {
std::optional<int> IntField(const json& j, const char* name) {
  auto it = j.find(name);
  // A number written as 5.0 is a float to the JSON library and is refused, as is a missing field.
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  const int64_t v = it->get<int64_t>();
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}
}  // namespace

void TournamentService::Login(const std::string& deviceId, Done<std::string> done) {
  Call<std::string>("/v1/login", json{{"device_id", deviceId}, {"create", true}}, std::move(done),
                    [this](const json& b) -> std::optional<std::string> {
                      auto id = b.find("player_id");
                      auto ticket = b.find("ticket");
                      // Both fields are checked before the ticket is stored, so a half-formed
                      // answer leaves the client's ticket unchanged.
                      if (id == b.end() || !id->is_string() || ticket == b.end() || !ticket->is_string())
                        return std::nullopt;
                      // Runs inside read, ahead of the caller's callback, which can therefore send
                      // its next request with the new ticket.
                      client.SetTicket(ticket->get<std::string>());
                      return id->get<std::string>();
                    });
}

void TournamentService::ReadTitleData(const std::vector<std::string>& keys,
                                      Done<std::map<std::string, std::string>> done) {
  Call<std::map<std::string, std::string>>(
      "/v1/title-data", json{{"keys", keys}}, std::move(done),
      [](const json& b) -> std::optional<std::map<std::string, std::string>> {
        auto data = b.find("data");
        // A missing "data" object fails the whole call, whereas a key the service does not know is
        // just absent from the map.
        if (data == b.end() || !data->is_object()) return std::nullopt;
        std::map<std::string, std::string> out;
        // A value that is not text is left out, as if the key did not exist.
        for (auto it = data->begin(); it != data->end(); ++it)
          if (it->is_string()) out[it.key()] = it->get<std::string>();
        return out;
      });
}

void TournamentService::UpdateStatistic(const std::string& name, int value, Done<int> done) {
  // The caller gets the "best" field of the answer, which can differ from the value it sent.
  Call<int>("/v1/statistics", json{{"leaderboard", name}, {"value", value}}, std::move(done),
            [](const json& b) { return IntField(b, "best"); });
}

void TournamentService::LeaderboardAround(const std::string& name, Done<Leaderboard> done) {
  Call<Leaderboard>("/v1/leaderboard/around", json{{"leaderboard", name}}, std::move(done),
                    [](const json& b) -> std::optional<Leaderboard> {
                      auto entries = b.find("entries");
                      auto count = IntField(b, "player_count");
                      if (entries == b.end() || !entries->is_array() || !count) return std::nullopt;
                      Leaderboard out;
                      out.playerCount = *count;
                      for (const json& e : *entries) {
                        auto id = e.find("player_id");
                        auto pos = IntField(e, "position");
                        // One malformed entry rejects the whole leaderboard, so the caller never
                        // works with a partial list. An empty list passes.
                        if (id == e.end() || !id->is_string() || !pos || *pos < 0) return std::nullopt;
                        out.entries.push_back({id->get<std::string>(), *pos});
                      }
                      return out;
                    });
}

}  // namespace ev
