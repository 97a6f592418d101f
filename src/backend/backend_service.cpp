/*
 * Takes one request at a time through a chain of gates and turns it into a status with a JSON
 * body. Handle settles path, method, body size, caller and rate, parses the body, and only then
 * passes it to the method for that call. Login hands out a ticket and stores its hash; the player
 * calls present the ticket, and CheckTicket finds the player by the same hash. Sessions, hit
 * counts, title data and scores live in the store, so the service itself holds only its
 * configuration and a reference. Store failures surface as exceptions that Handle turns into
 * answers.
 */
#include "backend/backend_service.h"

#include <chrono>
#include <cstdint>

#include "backend/ticket.h"
#include "engine/log.h"

namespace ev::backend {

using nlohmann::json;

namespace {

// Builds the one shape of refusal. The retry time is left at 0, and CheckRate fills it in
// afterwards for a 429.
ServiceAnswer Refuse(int status, const std::string& code, const std::string& message) {
  return ServiceAnswer{status, json{{"error", code}, {"message", message}}, 0};
}

// Both length limits are inclusive and count bytes. With a minimum of 1 or more, an empty string
// fails before any character is looked at.
bool AllOf(const std::string& s, size_t minLen, size_t maxLen, bool (*ok)(char)) {
  if (s.size() < minLen || s.size() > maxLen) return false;
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}
// The ranges are spelled out, so the locale has no influence and the bytes of non-ASCII text fail.
bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}
bool DeviceChar(char c) { return NameChar(c) || c == ':'; }

// A field of the body: absent, or of the wrong type, gives the refusal.
struct Field {
  // Held by reference, and Get returns pointers into it, so the body must outlive both the Field
  // and those pointers.
  const json& body;
  // Keeps the first failure only. Callers fetch their fields, then test this once before they
  // dereference a required one.
  std::optional<ServiceAnswer> error;

  // An absent optional field gives null without an error. A field that is present must have the
  // right type even when optional, so "create": null is refused.
  const json* Get(const char* name, json::value_t type, bool required) {
    auto it = body.find(name);
    if (it == body.end()) {
      if (required && !error) error = Refuse(400, "bad_request", std::string("missing field '") + name + "'");
      return nullptr;
    }
    // The parser stores non-negative integers as unsigned, a different type tag from signed ones.
    // Comparing tags directly would refuse a plain 5, so integers are tested with the call that
    // accepts both.
    const bool ok = type == json::value_t::number_integer ? it->is_number_integer() : it->type() == type;
    if (!ok) {
      if (!error) error = Refuse(400, "bad_request", std::string("field '") + name + "' has the wrong type");
      return nullptr;
    }
    return &*it;
  }
};

constexpr size_t kMaxTitleKeysPerRead = 64;
constexpr size_t kMaxTitleKeysPerWrite = 256;
constexpr size_t kMaxTitleValue = 4096;

}  // namespace

bool IsValidName(const std::string& s) { return AllOf(s, 1, 64, NameChar); }
bool IsValidDeviceId(const std::string& s) { return AllOf(s, 8, 128, DeviceChar); }

// The store is borrowed, not owned, and must outlive the service.
BackendService::BackendService(BackendStore& store, ServiceConfig cfg) : store(store), config(std::move(cfg)) {}

int64_t BackendService::Now() const {
  // The injected clock, when set, drives ticket expiry, rate windows and submission times alike.
  if (config.nowMs) return config.nowMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The single entry point, and the place where exceptions become answers. The order of the gates
// matters: cheap checks come first, and a rate limit is counted before the body is parsed, so
// malformed bodies use up the allowance too.
ServiceAnswer BackendService::Handle(const ServiceRequest& r) {
  try {
    if (r.path == "/v1/health") {
      if (r.method != "GET") return Refuse(405, "method_not_allowed", "use GET");
      return {200, json{{"ok", true}, {"store", store.Name()}}, 0};
    }
    struct Route {
      const char* path;
      const char* method;
    };
    static const Route routes[] = {{"/v1/login", "POST"},
                                   {"/v1/title-data", "POST"},
                                   {"/v1/statistics", "POST"},
                                   {"/v1/leaderboard/around", "POST"},
                                   {"/v1/admin/title-data", "PUT"},
                                   {"/v1/admin/leaderboards", "PUT"}};
    const Route* route = nullptr;
    for (const auto& rt : routes)
      if (r.path == rt.path) route = &rt;
    // An unknown path gives 404 before the method is looked at; a known path with the wrong method
    // gives 405.
    if (!route) return Refuse(404, "not_found", "no such call");
    if (r.method != route->method) return Refuse(405, "method_not_allowed", std::string("use ") + route->method);
    if (r.body.size() > config.maxBodyBytes) return Refuse(413, "too_large", "the body is too large");

    // Who may call, and how often, is settled before the body is even parsed.
    const std::string path = r.path;
    const bool admin = path.rfind("/v1/admin/", 0) == 0;
    // Filled only by CheckTicket. For login and operator calls it stays empty, and their methods
    // do not receive it.
    Caller who;
    if (path == "/v1/login") {
      // No player is known yet, so logins are counted by address. The "login:" and "player:"
      // prefixes keep the two kinds of count apart.
      if (config.loginRateLimit > 0)
        if (auto limited = CheckRate("login:" + r.remoteAddress, config.loginRateLimit)) return *limited;
    } else if (admin) {
      // Without a configured key nobody is an operator; a wrong key is refused the same way.
      if (config.operatorKey.empty()) return Refuse(403, "forbidden", "operator calls are not enabled");
      // The empty case is tested by itself, so a request without the header never reaches the
      // comparison.
      if (r.operatorKey.empty() || !SecretEquals(r.operatorKey, config.operatorKey))
        return Refuse(403, "forbidden", "wrong operator key");
    } else {
      // The ticket has to come first, because the rate count is kept under the player id that it
      // yields.
      if (auto refused = CheckTicket(r, who)) return *refused;
      if (auto limited = CheckRate("player:" + who.playerId, config.rateLimit)) return *limited;
    }

    // With exceptions switched off, a syntax error gives a discarded value instead of a throw. An
    // empty body ends here too, as bad_json.
    json body = json::parse(r.body, nullptr, false);
    if (body.is_discarded()) return Refuse(400, "bad_json", "the body is not JSON");
    if (!body.is_object()) return Refuse(400, "bad_request", "the body must be a JSON object");
    if (path == "/v1/login") return Login(r, body);
    if (admin) return path == "/v1/admin/title-data" ? WriteTitleData(body) : DefineLeaderboard(body);
    if (path == "/v1/title-data") return TitleData(who, body);
    if (path == "/v1/statistics") return Submit(who, body);
    // The route table lets no other path get this far, so what remains is /v1/leaderboard/around.
    // A new route needs its own branch above, or it would land here.
    return AroundPlayer(who, body);
  } catch (const StoreError& e) {
    // The detail goes to the log only; the caller gets a fixed text and a 503, which marks the
    // failure as worth retrying.
    Log::Error(std::string("backend store: ") + e.what());
    return Refuse(503, "store_unavailable", "the store did not answer; try again");
  } catch (const std::exception& e) {
    Log::Error(std::string("backend: ") + e.what());
    return Refuse(500, "internal", "internal error");
  }
}

// An empty result means the caller may go on and who is filled in; otherwise the result is the
// refusal to send.
std::optional<ServiceAnswer> BackendService::CheckTicket(const ServiceRequest& r, Caller& who) {
  static const std::string bearer = "Bearer ";
  if (r.authorization.rfind(bearer, 0) != 0) return Refuse(401, "no_ticket", "a session ticket is required");
  const std::string ticket = r.authorization.substr(bearer.size());
  // Text without the form of a ticket is turned away before it costs a hash and a store lookup.
  if (!LooksLikeTicket(ticket)) return Refuse(401, "bad_ticket", "unknown ticket");
  auto session = store.FindSession(Sha256Hex(ticket));
  if (!session) return Refuse(401, "bad_ticket", "unknown ticket");
  // The expiry moment itself is already too late: a 3,600 s ticket issued at 1,000,000 ms is
  // refused from 4,600,000 ms on.
  if (session->expiresAtMs <= Now()) return Refuse(401, "ticket_expired", "the ticket has expired; log in again");
  who.playerId = session->playerId;
  return std::nullopt;
}

std::optional<ServiceAnswer> BackendService::CheckRate(const std::string& key, int limit) {
  if (limit <= 0) return std::nullopt;
  const int64_t now = Now(), windowMs = config.rateWindowSeconds * 1000LL;
  // Windows are aligned to the clock, not to the first request: at 25,300 ms with a 10 s window
  // the start is 20,000. Every request in that window shares the same key and start.
  const int64_t start = now - now % windowMs;
  if (store.CountHit(key, start, config.rateWindowSeconds) <= limit) return std::nullopt;
  ServiceAnswer a = Refuse(429, "rate_limited", "too many requests; slow down");
  // Rounds up to whole seconds. In the same example 4,700 ms remain, and (4,700 + 999) / 1000
  // gives 5. At least 1 ms always remains, so the answer is never 0.
  a.retryAfterSeconds = static_cast<int>((start + windowMs - now + 999) / 1000);
  return a;
}

ServiceAnswer BackendService::Login(const ServiceRequest& r, const json& body) {
  Field f{body, {}};
  const json* device = f.Get("device_id", json::value_t::string, true);
  const json* create = f.Get("create", json::value_t::boolean, false);
  if (f.error) return *f.error;
  const std::string deviceId = device->get<std::string>();
  if (!IsValidDeviceId(deviceId)) return Refuse(400, "bad_request", "device_id must be 8 to 128 of A-Z a-z 0-9 _ . : -");
  // An absent flag means false, so an unknown device gets 404 unless it asks for an account.
  const bool mayCreate = create ? create->get<bool>() : false;

  std::optional<std::string> player;
  // A fresh id that happens to exist already is simply drawn again.
  for (int attempt = 0; attempt < 3 && !player; ++attempt)
    player = store.FindOrCreatePlayer(deviceId, NewPlayerId(), mayCreate);
  if (!player) {
    if (!mayCreate) return Refuse(404, "no_account", "no account for this device");
    return Refuse(503, "store_unavailable", "could not create the account; try again");
  }
  const std::string ticket = NewTicket();
  const int64_t now = Now();
  // Only the hash is stored; the ticket itself leaves in the answer below and cannot be read back
  // from the session. 1000LL keeps the product 64-bit, since 30 days are 2,592,000,000 ms.
  store.SaveSession(Sha256Hex(ticket), Session{*player, now + config.ticketSeconds * 1000LL}, now);
  return {200, json{{"player_id", *player}, {"ticket", ticket}, {"expires_in", config.ticketSeconds}}, 0};
}

ServiceAnswer BackendService::TitleData(const Caller&, const json& body) {
  Field f{body, {}};
  const json* keys = f.Get("keys", json::value_t::array, true);
  if (f.error) return *f.error;
  if (keys->size() > kMaxTitleKeysPerRead) return Refuse(400, "bad_request", "at most 64 keys per read");
  std::vector<std::string> names;
  for (const auto& k : *keys) {
    // One bad key refuses the whole read, before the store is asked.
    if (!k.is_string() || !IsValidName(k.get<std::string>()))
      return Refuse(400, "bad_request", "keys must be names of 1 to 64 of A-Z a-z 0-9 _ . -");
    names.push_back(k.get<std::string>());
  }
  // Starts as an object so that a read with no hits answers {} and not null. Keys the store does
  // not return are simply missing from it.
  json data = json::object();
  for (auto& [k, v] : store.ReadTitleData(names)) data[k] = v;
  return {200, json{{"data", data}}, 0};
}

ServiceAnswer BackendService::Submit(const Caller& who, const json& body) {
  Field f{body, {}};
  const json* board = f.Get("leaderboard", json::value_t::string, true);
  const json* value = f.Get("value", json::value_t::number_integer, true);
  if (f.error) return *f.error;
  const std::string name = board->get<std::string>();
  if (!IsValidName(name)) return Refuse(400, "bad_request", "leaderboard names are 1 to 64 of A-Z a-z 0-9 _ . -");
  // One lookup serves twice: no value means there is no such board, and a value is the upper bound
  // for the score.
  auto maxValue = store.LeaderboardMaxValue(name);
  if (!maxValue) return Refuse(404, "unknown_leaderboard", "no leaderboard named " + name);
  // Integers beyond 64 bits arrive as unsigned; either way they are out of range.
  if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(INT64_MAX))
    return Refuse(422, "implausible", "the value is out of range");
  const int64_t v = value->get<int64_t>();
  // Both ends are allowed: with a maximum of 1,000, the values 0 and 1,000 pass, while -1 and
  // 1,001 give 422.
  if (v < 0 || v > *maxValue)
    return Refuse(422, "implausible", "the value must lie between 0 and " + std::to_string(*maxValue));
  const SubmitResult r = store.SubmitScore(name, who.playerId, v, Now());
  return {200, json{{"best", r.best}, {"updated", r.updated}}, 0};
}

ServiceAnswer BackendService::AroundPlayer(const Caller& who, const json& body) {
  Field f{body, {}};
  const json* board = f.Get("leaderboard", json::value_t::string, true);
  const json* radius = f.Get("radius", json::value_t::number_integer, false);
  if (f.error) return *f.error;
  const std::string name = board->get<std::string>();
  if (!IsValidName(name)) return Refuse(400, "bad_request", "leaderboard names are 1 to 64 of A-Z a-z 0-9 _ . -");
  int r = 5;
  if (radius) {
    const int64_t asked = radius->get<int64_t>();
    // Tested as 64 bits before the cast to int, so a huge number cannot be cut down into the valid
    // range.
    if (asked < 0 || asked > config.maxRadius)
      return Refuse(400, "bad_request", "radius must lie between 0 and " + std::to_string(config.maxRadius));
    r = static_cast<int>(asked);
  }
  if (!store.LeaderboardMaxValue(name)) return Refuse(404, "unknown_leaderboard", "no leaderboard named " + name);
  const AroundResult a = store.Around(name, who.playerId, r);
  json entries = json::array();
  for (const auto& e : a.entries)
    entries.push_back({{"player_id", e.playerId}, {"position", e.position}, {"value", e.value}});
  json out{{"entries", entries}, {"player_count", a.playerCount}};
  // The store counts from 0 and players from 1, so position 0 becomes place 1. A caller without a
  // position gets null. The entries above keep the store's own position.
  out["place"] = a.position ? json(*a.position + 1) : json(nullptr);
  return {200, out, 0};
}

ServiceAnswer BackendService::WriteTitleData(const json& body) {
  Field f{body, {}};
  const json* data = f.Get("data", json::value_t::object, true);
  if (f.error) return *f.error;
  if (data->size() > kMaxTitleKeysPerWrite) return Refuse(400, "bad_request", "at most 256 keys per write");
  // Changes are gathered here first and written in one call, so a bad entry late in the body
  // refuses the request before anything is stored. An empty optional stands for a deletion.
  std::map<std::string, std::optional<std::string>> changes;
  for (auto it = data->begin(); it != data->end(); ++it) {
    if (!IsValidName(it.key())) return Refuse(400, "bad_request", "keys must be names of 1 to 64 of A-Z a-z 0-9 _ . -");
    if (it->is_null()) {
      changes[it.key()] = std::nullopt;
    } else if (it->is_string() && it->get<std::string>().size() <= kMaxTitleValue) {
      changes[it.key()] = it->get<std::string>();
    } else {
      return Refuse(400, "bad_request", "values must be text of at most 4096 bytes, or null to delete");
    }
  }
  store.WriteTitleData(changes);
  // The count includes deletions, as they are entries of the same map.
  return {200, json{{"written", changes.size()}}, 0};
}

ServiceAnswer BackendService::DefineLeaderboard(const json& body) {
  Field f{body, {}};
  const json* name = f.Get("name", json::value_t::string, true);
  const json* maxValue = f.Get("max_value", json::value_t::number_integer, true);
  if (f.error) return *f.error;
  if (!IsValidName(name->get<std::string>()))
    return Refuse(400, "bad_request", "leaderboard names are 1 to 64 of A-Z a-z 0-9 _ . -");
  // Checked while still unsigned: a number above the signed 64-bit range could turn negative in
  // the conversion below. Zero and negative numbers are left to the second check.
  if (maxValue->is_number_unsigned() && maxValue->get<uint64_t>() > uint64_t(kMaxLeaderboardValue))
    return Refuse(400, "bad_request", "max_value must lie between 1 and " + std::to_string(kMaxLeaderboardValue));
  const int64_t m = maxValue->get<int64_t>();
  if (m < 1 || m > kMaxLeaderboardValue)
    return Refuse(400, "bad_request", "max_value must lie between 1 and " + std::to_string(kMaxLeaderboardValue));
  store.DefineLeaderboard(name->get<std::string>(), m);
  return {200, json{{"name", name->get<std::string>()}, {"max_value", m}}, 0};
}

}  // namespace ev::backend
