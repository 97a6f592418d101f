/*
 * Store calls hash a tag to one node, lease a connection from that node's pool and exchange
 * commands on it. Commands that belong together are queued with Append and their replies collected
 * with Next, one Next for each Append and in the same order. Failures surface as StoreError, and a
 * throw inside With makes the pool drop the connection together with any replies still unread.
 * Scores are sent as the packed doubles of RankKey and turned back into values by ValueOf.
 */
#include "backend/redis_store.h"

#include <hiredis/hiredis.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace ev::backend {

namespace {

// Value and reach time in one double: value * 2^32 + (2^32 - 1 - seconds). Exact below 2^53,
// so a higher value always ranks higher and an equal value reached earlier ranks higher.
constexpr double kTimeSpan = 4294967296.0;
// RankingSeconds stays within 0 to 2^32 - 1, so the time part never spills into the next value.
// Value 3 at second 10 gives 3 * 4294967296 + 4294967285 = 17179869173; the same value at second
// 20 gives 10 less and ranks lower.
double RankKey(int64_t value, int64_t nowMs) {
  return static_cast<double>(value) * kTimeSpan + static_cast<double>(0xFFFFFFFFLL - RankingSeconds(nowMs));
}
// Dividing by a power of two is exact, so floor drops just the time part: 17179869173 / 2^32 is
// slightly under 4 and gives 3.
int64_t ValueOf(double rankKey) { return static_cast<int64_t>(std::floor(rankKey / kTimeSpan)); }

// The rank, the count and the window around the player in one round trip.
const char* kAroundScript = R"(
local r = redis.call('ZREVRANK', KEYS[1], ARGV[1])
local n = redis.call('ZCARD', KEYS[1])
local radius = tonumber(ARGV[2])
local first = 0
if r then first = math.max(0, r - radius) else r = -1 end
local e = redis.call('ZREVRANGE', KEYS[1], first, first + 2 * radius, 'WITHSCORES')
return {r, n, first, e}
)";

// Freeing an array reply frees its elements too, so element pointers must not outlive the Reply
// that owns them.
struct ReplyDeleter {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// Uses the reply's length, so zero bytes inside a value survive. Nil and integer replies give an
// empty string, which is why lookups check the reply type first.
std::string Str(const redisReply* r) { return r && r->str ? std::string(r->str, r->len) : std::string(); }

}  // namespace

// One hiredis connection. Every command goes as an argument vector, so no value is ever
// parsed as part of a command.
class RedisConnection {
 public:
  RedisConnection(const RedisEndpoint& ep) {
    // Two seconds, used for connecting and then for each blocking read or write.
    timeval tv{2, 0};
    ctx = redisConnectWithTimeout(ep.host.c_str(), ep.port, tv);
    if (!ctx || ctx->err) {
      // The text lives in the context, so it is copied before the context is freed. The destructor
      // does not run when this constructor throws.
      std::string why = ctx ? ctx->errstr : "out of memory";
      if (ctx) redisFree(ctx);
      ctx = nullptr;
      throw StoreError("redis " + ep.host + ":" + std::to_string(ep.port) + ": " + why);
    }
    redisSetTimeout(ctx, tv);
    where = ep.host + ":" + std::to_string(ep.port);
    // Runs after where is set, because error messages use it, and makes the digest available
    // before the first Around.
    LoadScript();
  }
  ~RedisConnection() {
    if (ctx) redisFree(ctx);
  }

  // Only fills hiredis's output buffer; the bytes go out when Next first needs a reply. The
  // arguments are copied there, so temporaries are fine, and explicit lengths keep binary values
  // whole.
  void Append(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    if (redisAppendCommandArgv(ctx, static_cast<int>(argv.size()), argv.data(), lens.data()) != REDIS_OK) Fail();
  }
  // The next reply; an error reply throws unless allowed.
  Reply Next(bool allowError = false) {
    void* raw = nullptr;
    if (redisGetReply(ctx, &raw) != REDIS_OK || !raw) Fail();
    Reply r(static_cast<redisReply*>(raw));
    // Replies to commands queued later stay unread after this throw. The connection must then be
    // discarded, or the next command would receive an old reply.
    if (r->type == REDIS_REPLY_ERROR && !allowError) throw StoreError("redis " + where + ": " + Str(r.get()));
    return r;
  }
  // Call this only when no queued reply is outstanding, otherwise it returns the reply to an
  // earlier command.
  Reply Run(const std::vector<std::string>& args, bool allowError = false) {
    Append(args);
    return Next(allowError);
  }
  const std::string& AroundSha() const { return aroundSha; }
  void LoadScript() { aroundSha = Str(Run({"SCRIPT", "LOAD", kAroundScript}).get()); }

 private:
  [[noreturn]] void Fail() {
    throw StoreError("redis " + where + ": " + (ctx && ctx->err ? std::string(ctx->errstr) : "no reply"));
  }
  redisContext* ctx = nullptr;
  std::string where;
  // The digest Redis returned for the script; EVALSHA names the script by it.
  std::string aroundSha;
};

// One bad item empties the whole list. The last colon splits host from port, so "::1:6379" gives
// host "::1" and port 6379.
std::vector<RedisEndpoint> ParseRedisEndpoints(const std::string& text) {
  std::vector<RedisEndpoint> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    const auto colon = item.rfind(':');
    if (colon == std::string::npos || colon == 0) return {};
    char* end = nullptr;
    const long port = std::strtol(item.c_str() + colon + 1, &end, 10);
    // Refuses trailing text such as "6379x"; a missing port parses as 0 and is refused as well.
    if (*end != '\0' || port <= 0 || port > 65535) return {};
    out.push_back({item.substr(0, colon), static_cast<int>(port)});
  }
  return out;
}

RedisStore::RedisStore(std::vector<RedisEndpoint> nodes, size_t connectionsPerNode, std::string keyPrefix)
    : endpoints(std::move(nodes)), prefix(std::move(keyPrefix)) {
  // NodeFor takes a remainder by the number of pools, so there must be at least one.
  if (endpoints.empty()) throw StoreError("no Redis node given");
  for (const auto& ep : endpoints) {
    pools.push_back(std::make_unique<Pool>(connectionsPerNode == 0 ? 1 : connectionsPerNode,
                                           [ep] { return std::make_unique<RedisConnection>(ep); }));
    // Acquire only reserves a slot; the arrow opens the connection. The lease ends with each loop
    // pass and returns the slot.
    auto lease = pools.back()->Acquire();
    lease->Run({"PING"});
  }
}

RedisStore::~RedisStore() = default;

// The result depends on the number and order of the nodes, so processes sharing data need the same
// list in the same order.
size_t RedisStore::NodeFor(const std::string& tag) const {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a: stable across processes and builds
  for (unsigned char c : tag) h = (h ^ c) * 1099511628211ULL;
  return static_cast<size_t>(h % pools.size());
}

RedisStore::Pool& RedisStore::On(const std::string& tag) { return *pools[NodeFor(tag)]; }

// With prefix "ev", kind "lb" and tag "wave" the key is "ev:lb:{wave}". Pass On the same tag, or
// the key is looked up on another node.
std::string RedisStore::Key(const std::string& kind, const std::string& tag) const {
  return prefix + ":" + kind + ":{" + tag + "}";
}

std::optional<std::string> RedisStore::FindOrCreatePlayer(const std::string& deviceId, const std::string& newPlayerId,
                                                          bool create) {
  const std::string key = Key("device", deviceId);
  return On(deviceId).With([&](RedisConnection& c) -> std::optional<std::string> {
    // NX leaves an existing id alone, and the GET after it returns whichever id won, so two
    // processes racing on one device agree.
    if (create) c.Append({"SET", key, newPlayerId, "NX"});
    c.Append({"GET", key});
    // The SET reply comes first and must be read to reach the GET reply; nil here just means the
    // device was known.
    if (create) c.Next();
    Reply r = c.Next();
    if (r->type != REDIS_REPLY_STRING) return std::nullopt;
    return Str(r.get());
  });
}

void RedisStore::SaveSession(const std::string& ticketHash, const Session& session, int64_t nowMs) {
  const int64_t ttl = session.expiresAtMs - nowMs;
  // Redis refuses an expiry of zero or less, and such a session would already be over.
  if (ttl <= 0) return;
  On(ticketHash).With([&](RedisConnection& c) {
    c.Run({"SET", Key("session", ticketHash), session.playerId + " " + std::to_string(session.expiresAtMs), "PX",
           std::to_string(ttl)});
    return 0;
  });
}

std::optional<Session> RedisStore::FindSession(const std::string& ticketHash) {
  return On(ticketHash).With([&](RedisConnection& c) -> std::optional<Session> {
    Reply r = c.Run({"GET", Key("session", ticketHash)});
    if (r->type != REDIS_REPLY_STRING) return std::nullopt;
    const std::string v = Str(r.get());
    // The stored form is player id, space, expiry, split at the first space, so a player id must
    // not contain one.
    const auto space = v.find(' ');
    if (space == std::string::npos) return std::nullopt;
    return Session{v.substr(0, space), std::strtoll(v.c_str() + space + 1, nullptr, 10)};
  });
}

std::map<std::string, std::string> RedisStore::ReadTitleData(const std::vector<std::string>& keys) {
  std::map<std::string, std::string> out;
  // HMGET without any field is an error in Redis.
  if (keys.empty()) return out;
  On("meta").With([&](RedisConnection& c) {
    std::vector<std::string> args{"HMGET", Key("title", "meta")};
    args.insert(args.end(), keys.begin(), keys.end());
    Reply r = c.Run(args);
    // Values come back in the order of the keys asked for, with nil for a missing one, which is
    // skipped.
    for (size_t i = 0; r->type == REDIS_REPLY_ARRAY && i < r->elements && i < keys.size(); ++i)
      if (r->element[i]->type == REDIS_REPLY_STRING) out[keys[i]] = Str(r->element[i]);
    return 0;
  });
  return out;
}

void RedisStore::WriteTitleData(const std::map<std::string, std::optional<std::string>>& changes) {
  On("meta").With([&](RedisConnection& c) {
    const std::string key = Key("title", "meta");
    c.Append({"MULTI"});
    for (const auto& [k, v] : changes) {
      if (v)
        c.Append({"HSET", key, k, *v});
      else
        c.Append({"HDEL", key, k});
    }
    c.Append({"EXEC"});
    // MULTI, each queued change and EXEC answer once each: three changes mean five replies to
    // read.
    for (size_t i = 0; i < changes.size() + 2; ++i) c.Next();
    return 0;
  });
}

void RedisStore::DefineLeaderboard(const std::string& name, int64_t maxValue) {
  On("meta").With([&](RedisConnection& c) {
    c.Run({"HSET", Key("boards", "meta"), name, std::to_string(maxValue)});
    return 0;
  });
}

std::optional<int64_t> RedisStore::LeaderboardMaxValue(const std::string& name) {
  return On("meta").With([&](RedisConnection& c) -> std::optional<int64_t> {
    Reply r = c.Run({"HGET", Key("boards", "meta"), name});
    if (r->type != REDIS_REPLY_STRING) return std::nullopt;
    return std::strtoll(Str(r.get()).c_str(), nullptr, 10);
  });
}

SubmitResult RedisStore::SubmitScore(const std::string& board, const std::string& playerId, int64_t value,
                                     int64_t nowMs) {
  const std::string key = Key("lb", board);
  char score[64];
  // Written as whole digits without an exponent, so Redis reads back the same exact double.
  std::snprintf(score, sizeof score, "%.0f", RankKey(value, nowMs));
  return On(board).With([&](RedisConnection& c) {
    // GT keeps the larger key, which is the better value: the best-value rule in one command.
    c.Append({"ZADD", key, "GT", "CH", score, playerId});
    c.Append({"ZSCORE", key, playerId});
    Reply added = c.Next();
    Reply best = c.Next();
    SubmitResult r;
    // CH makes ZADD count changed members as well as new ones; without it an improved score would
    // report 0.
    r.updated = added->type == REDIS_REPLY_INTEGER && added->integer > 0;
    r.best = best->type == REDIS_REPLY_STRING ? ValueOf(std::strtod(Str(best.get()).c_str(), nullptr)) : value;
    return r;
  });
}

AroundResult RedisStore::Around(const std::string& board, const std::string& playerId, int radius) {
  const std::string key = Key("lb", board);
  return On(board).With([&](RedisConnection& c) {
    std::vector<std::string> args{"EVALSHA", c.AroundSha(), "1", key, playerId, std::to_string(radius)};
    Reply r = c.Run(args, true);
    // Redis forgets loaded scripts when it restarts or its script cache is flushed. The script is
    // then loaded again and the call repeated once; a second error throws.
    if (r->type == REDIS_REPLY_ERROR && Str(r.get()).rfind("NOSCRIPT", 0) == 0) {
      c.LoadScript();
      args[1] = c.AroundSha();
      r = c.Run(args);
    } else if (r->type == REDIS_REPLY_ERROR) {
      throw StoreError("redis: " + Str(r.get()));
    }
    AroundResult out;
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 4) throw StoreError("redis: unexpected leaderboard reply");
    // The script sends -1 for a player without a score, since a nil would cut the Lua array short.
    const int64_t rank = r->element[0]->integer;
    out.playerCount = r->element[1]->integer;
    int64_t pos = r->element[2]->integer;
    if (rank >= 0) out.position = rank;
    const redisReply* e = r->element[3];
    // Members and scores alternate in one flat list, so i moves by two while pos moves by one.
    // Rank 10 with radius 3 starts at position 7 and ends at 13 at the latest.
    for (size_t i = 0; i + 1 < e->elements; i += 2, ++pos)
      out.entries.push_back({Str(e->element[i]), pos, ValueOf(std::strtod(Str(e->element[i + 1]).c_str(), nullptr))});
    return out;
  });
}

int64_t RedisStore::CountHit(const std::string& key, int64_t windowStartMs, int windowSeconds) {
  // The window start is part of the key, so a new window begins with a new counter. It stands
  // outside the braces and leaves the hash tag unchanged.
  const std::string k = Key("rate", key) + ":" + std::to_string(windowStartMs);
  return On(key).With([&](RedisConnection& c) {
    // The window's counter is created with its expiry, then counted; one round trip.
    c.Append({"SET", k, "0", "PX", std::to_string(windowSeconds * 1000LL + 1000), "NX"});
    // INCR keeps the expiry set above, and NX stops later hits from resetting the count. A
    // 60-second window lives 61000 ms from its first hit.
    c.Append({"INCR", k});
    c.Next();
    return static_cast<int64_t>(c.Next()->integer);
  });
}

}  // namespace ev::backend
