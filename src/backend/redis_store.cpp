/*
 * Stores players, sessions, title data and leaderboards in Redis, either spread over a fixed list
 * of nodes or in a Redis Cluster. The store's methods build key names and command lists and pass
 * them to Exec, which picks a node, leases a connection from that node's pool and sends the list
 * as one pipeline. In a cluster, Exec finds the node through a slot map shared by all threads and
 * follows the redirections that come back. mapMutex guards the node list and the slot map, and
 * readMutex lets one thread at a time refresh the map. Failures surface as StoreError.
 */
#include "backend/redis_store.h"

#include "backend/ticket.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace ev::backend {

namespace {

// Value and reach time in one double: value * 2^32 + (2^32 - 1 - seconds). Exact below 2^53,
// so a higher value always ranks higher and an equal value reached earlier ranks higher.
constexpr double kTimeSpan = 4294967296.0;
// Value 3 reached at second 10 gives 3 * 4294967296 + 4294967285 = 17179869173; the same value at
// second 20 gives 10 less and ranks below it. With values up to kMaxLeaderboardValue the key stays
// near 4.3e15, under 2^53, so no bit is lost.
double RankKey(int64_t value, int64_t nowMs) {
  return static_cast<double>(value) * kTimeSpan + static_cast<double>(0xFFFFFFFFLL - RankingSeconds(nowMs));
}
// Undoes RankKey: the time part is less than kTimeSpan, so it is only a fraction after the
// division and floor drops it. 17179869173 / 4294967296 is just under 4 and gives 3.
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

// EVALSHA names a script by the SHA-1 of its text, the same on every node.
const std::string& AroundSha() {
  // Computed once, on first use; initialization of a local static is thread-safe. LoadScript sends
  // the same text, so the node files the script under this very name.
  static const std::string sha = Sha1Hex(kAroundScript);
  return sha;
}

using Reply = RedisReply;

// A null reply or one without text gives an empty string. The length is passed on, so zero bytes
// inside a value survive.
std::string Str(const redisReply* r) { return r && r->str ? std::string(r->str, r->len) : std::string(); }
// rfind with position 0 is a starts-with test; the default empty prefix matches every error reply.
bool IsError(const Reply& r, const char* prefix = "") {
  return r && r->type == REDIS_REPLY_ERROR && Str(r.get()).rfind(prefix, 0) == 0;
}

constexpr int kMaxHops = 8;  // redirections followed for one request before giving up

// A redirection in a cluster's reply: "MOVED <slot> <host>:<port>", "ASK ..." or "TRYAGAIN".
struct Redirect {
  // slot and to are filled for MOVED and ASK; TRYAGAIN names no node and leaves them at their
  // defaults.
  enum class Kinds { NONE, MOVED, ASK, TRY_AGAIN } kind = Kinds::NONE;
  int slot = -1;
  RedisEndpoint to;
};

// "host:port" of a redirection or map entry; an empty host is the one that answered.
bool ParseAddress(const std::string& text, const std::string& answeredBy, RedisEndpoint& out) {
  // The last colon separates the port, so a host that contains colons itself still parses:
  // "::1:7001" gives host "::1" and port 7001.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  char* end = nullptr;
  const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
  // Refuses a port without digits, with anything after the digits, or outside 1..65535. out is
  // still untouched at this point.
  if (end == text.c_str() + colon + 1 || *end != '\0' || port <= 0 || port > 65535) return false;
  out.host = colon == 0 ? answeredBy : text.substr(0, colon);
  out.port = static_cast<int>(port);
  return true;
}

// The first redirection in the list decides for the whole pipeline, which is enough because the
// commands of one Exec call address one slot. Errors of other kinds are passed over here and left
// to Exec.
Redirect FindRedirect(const std::vector<Reply>& replies, const std::string& answeredBy) {
  Redirect r;
  for (const Reply& reply : replies) {
    if (IsError(reply, "TRYAGAIN")) {
      r.kind = Redirect::Kinds::TRY_AGAIN;
      return r;
    }
    const bool moved = IsError(reply, "MOVED "), ask = IsError(reply, "ASK ");
    if (!moved && !ask) continue;
    std::istringstream words(Str(reply.get()));
    std::string kind, address;
    words >> kind >> r.slot >> address;
    // The slot must be in range because Exec uses it as an index into slotOwner.
    if (!words.fail() && r.slot >= 0 && r.slot < RedisStore::kSlots && ParseAddress(address, answeredBy, r.to)) {
      r.kind = moved ? Redirect::Kinds::MOVED : Redirect::Kinds::ASK;
      return r;
    }
    throw StoreError("redis: a redirection that cannot be read: " + Str(reply.get()));
  }
  return r;
}

std::string Address(const RedisEndpoint& ep) { return ep.host + ":" + std::to_string(ep.port); }

std::string Describe(const Redirect& r) {
  switch (r.kind) {
    case Redirect::Kinds::MOVED: return "MOVED " + std::to_string(r.slot) + " " + Address(r.to);
    case Redirect::Kinds::ASK: return "ASK " + std::to_string(r.slot) + " " + Address(r.to);
    case Redirect::Kinds::TRY_AGAIN: return "TRYAGAIN";
    case Redirect::Kinds::NONE: break;
  }
  return "";
}

}  // namespace

void RedisReplyFree::operator()(redisReply* r) const { freeReplyObject(r); }

// One hiredis connection. Every command goes as an argument vector, so no value is ever
// parsed as part of a command.
class RedisConnection {
 public:
  // Opens the connection with a limit of two seconds, or throws StoreError. An object that exists
  // therefore has a live context.
  RedisConnection(const RedisEndpoint& ep) {
    timeval tv{2, 0};
    ctx = redisConnectWithTimeout(ep.host.c_str(), ep.port, tv);
    if (!ctx || ctx->err) {
      std::string why = ctx ? ctx->errstr : "out of memory";
      // The destructor does not run for an object whose constructor throws, so the context is
      // freed here.
      if (ctx) redisFree(ctx);
      ctx = nullptr;
      throw StoreError("redis " + Address(ep) + ": " + why);
    }
    // The same two seconds also bound each later read and write, so a silent node cannot hold a
    // worker thread forever.
    redisSetTimeout(ctx, tv);
    where = Address(ep);
    // Loading the script up front lets Around send just its SHA-1 on a fresh connection.
    LoadScript();
  }
  ~RedisConnection() {
    if (ctx) redisFree(ctx);
  }

  // Puts the command into hiredis's output buffer; nothing is awaited here. Each Append needs
  // exactly one matching Next, or later callers on this connection would read replies meant for
  // earlier commands.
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
    // Sends whatever is still buffered, then blocks until one reply is complete. The Reply made
    // from it owns the memory.
    if (redisGetReply(ctx, &raw) != REDIS_OK || !raw) Fail();
    Reply r(static_cast<redisReply*>(raw));
    if (r->type == REDIS_REPLY_ERROR && !allowError) throw StoreError("redis " + where + ": " + Str(r.get()));
    return r;
  }
  Reply Run(const std::vector<std::string>& args) {
    Append(args);
    return Next();
  }
  // The commands in one round trip, their replies (errors included) in order. asking: each
  // command goes after an ASKING (one before a MULTI covers the whole transaction), as a
  // cluster node that is importing the slot wants.
  std::vector<Reply> Pipeline(const std::vector<std::vector<std::string>>& commands, bool asking) {
    // One flag per command sent, telling the caller's commands from the added ASKINGs. With asking
    // set, MULTI, HSET, EXEC goes out as ASKING, MULTI, HSET, EXEC with the flags false, true,
    // true, true.
    std::vector<bool> real;
    bool inMulti = false;
    for (const auto& c : commands) {
      if (asking && !inMulti) {
        Append({"ASKING"});
        real.push_back(false);
      }
      if (c.front() == "MULTI") inMulti = true;
      if (c.front() == "EXEC" || c.front() == "DISCARD") inMulti = false;
      Append(c);
      real.push_back(true);
    }
    std::vector<Reply> out;
    for (bool keep : real) {
      // Errors are allowed so that the loop reads every outstanding reply; throwing on the first
      // would leave the rest in the stream. The replies to ASKING are read and dropped.
      Reply r = Next(true);
      if (keep) out.push_back(std::move(r));
    }
    return out;
  }
  void LoadScript() { Run({"SCRIPT", "LOAD", kAroundScript}); }

 private:
  [[noreturn]] void Fail() {
    throw StoreError("redis " + where + ": " + (ctx && ctx->err ? std::string(ctx->errstr) : "no reply"));
  }
  redisContext* ctx = nullptr;
  std::string where;
};

// All or nothing: one bad item empties the whole result, and the RedisStore constructor refuses an
// empty list. An item that starts with a colon is bad here because no answering node exists to
// supply the host.
std::vector<RedisEndpoint> ParseRedisEndpoints(const std::string& text) {
  std::vector<RedisEndpoint> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    RedisEndpoint ep;
    if (item.empty() || item.front() == ':' || !ParseAddress(item, "", ep)) return {};
    out.push_back(ep);
  }
  return out;
}

// The slot as Redis Cluster computes it. When the key has a non-empty part between its first "{"
// and the next "}", that part alone is hashed: "p:lb:{weekly}" and "p:rate:{weekly}:5" both hash
// "weekly" and share a slot. With "{}" the whole key counts.
int RedisStore::KeySlot(std::string_view key) {
  const auto open = key.find('{');
  if (open != std::string_view::npos) {
    const auto close = key.find('}', open + 1);
    if (close != std::string_view::npos && close > open + 1) key = key.substr(open + 1, close - open - 1);
  }
  uint16_t crc = 0;  // CRC16-CCITT (XMODEM): polynomial 0x1021, initial 0
  for (unsigned char c : key) {
    crc ^= static_cast<uint16_t>(c << 8);
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  // The mask works as a remainder because the slot count is a power of two.
  return crc & (kSlots - 1);
}

RedisStore::RedisStore(std::vector<RedisEndpoint> given, size_t perNode, std::string keyPrefix, Placement how)
    : placement(how), connectionsPerNode(perNode == 0 ? 1 : perNode), prefix(std::move(keyPrefix)), seeds(std::move(given)) {
  if (seeds.empty()) throw StoreError("no Redis node given");
  if (placement == Placement::HASHED) {
    // Nodes are created in the order given, and NodeFor turns a hash into an index into that list.
    // All service processes must therefore be given the same nodes in the same order, or they
    // would look for the same key in different places.
    for (const auto& ep : seeds) {
      auto node = NodeAt(ep);
      // Pools connect lazily, so the PING is what makes an unreachable node fail the start instead
      // of a later request.
      node->pool->With([](RedisConnection& c) { return c.Run({"PING"}); });
    }
    return;
  }
  slotOwner.assign(kSlots, -1);
  ReadSlotMap(MapGeneration());
  int served = 0;
  for (int owner : slotOwner) served += owner >= 0;
  // A map with gaps is accepted as long as one slot is served; a request for an unserved slot
  // fails later in OwnerNode.
  if (served == 0) throw StoreError("the Redis Cluster serves no slot yet");
}

RedisStore::~RedisStore() = default;

// Finds or adds the node for an endpoint. It locks mapMutex itself, so callers must not hold that
// lock.
std::shared_ptr<RedisStore::Node> RedisStore::NodeAt(const RedisEndpoint& ep) {
  {
    std::shared_lock lock(mapMutex);
    for (const auto& n : nodes)
      if (n->endpoint.host == ep.host && n->endpoint.port == ep.port) return n;
  }
  std::unique_lock lock(mapMutex);
  // Looks again under the exclusive lock, since another thread may have added the node between the
  // two locks. A duplicate would split the connections to one endpoint over two pools.
  for (const auto& n : nodes)
    if (n->endpoint.host == ep.host && n->endpoint.port == ep.port) return n;
  auto node = std::make_shared<Node>();
  node->endpoint = ep;
  // Connections open on first use, so a node only named in the map costs nothing until asked.
  node->pool = std::make_unique<Pool>(connectionsPerNode, [ep] { return std::make_unique<RedisConnection>(ep); });
  // Nodes are appended and not removed, so the indexes kept in slotOwner stay valid.
  nodes.push_back(node);
  return node;
}

std::shared_ptr<RedisStore::Node> RedisStore::OwnerNode(int slot) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Taken before the lookup: if another thread replaces the map in between, ReadSlotMap sees a
    // different generation and returns at once, and the second attempt finds the new map.
    const uint64_t seen = MapGeneration();
    {
      std::shared_lock lock(mapMutex);
      if (const int i = slotOwner[slot]; i >= 0) return nodes[i];
    }
    if (attempt == 0) ReadSlotMap(seen);
  }
  throw StoreError("redis cluster: no master serves slot " + std::to_string(slot) + " (is the cluster down?)");
}

// Replaces the slot map unless it has changed since generation seen. When many threads hit the
// same stale map, the first to get readMutex asks the cluster and the others return without a
// request of their own.
void RedisStore::ReadSlotMap(uint64_t seen) {
  std::lock_guard once(readMutex);
  if (MapGeneration() != seen) return;  // another thread has just read it
  // The seeds first, then every master seen since: the first that answers gives the map.
  std::vector<RedisEndpoint> ask = seeds;
  {
    std::shared_lock lock(mapMutex);
    // Endpoints are copied so that mapMutex is free during the network calls and for NodeAt.
    for (const auto& n : nodes) ask.push_back(n->endpoint);
  }
  std::string why = "no node to ask";
  for (const RedisEndpoint& ep : ask) {
    // Declared inside the loop, so ranges from a node that failed halfway do not mix with the next
    // node's answer.
    std::vector<std::pair<std::pair<int, int>, RedisEndpoint>> ranges;
    try {
      NodeAt(ep)->pool->With([&](RedisConnection& c) {
        Reply r = c.Run({"CLUSTER", "SLOTS"});
        if (r->type != REDIS_REPLY_ARRAY) throw StoreError("redis " + Address(ep) + ": CLUSTER SLOTS is not a list");
        for (size_t i = 0; i < r->elements; ++i) {
          const redisReply* e = r->element[i];
          // [first slot, last slot, [master host, port, id...], replicas...]
          if (e->type != REDIS_REPLY_ARRAY || e->elements < 3 || e->element[0]->type != REDIS_REPLY_INTEGER ||
              e->element[1]->type != REDIS_REPLY_INTEGER || e->element[2]->type != REDIS_REPLY_ARRAY ||
              e->element[2]->elements < 2 || e->element[2]->element[1]->type != REDIS_REPLY_INTEGER)
            throw StoreError("redis " + Address(ep) + ": a CLUSTER SLOTS entry that cannot be read");
          const redisReply* master = e->element[2];
          std::string host = Str(master->element[0]);
          // A node that does not know its own address reports none; the host it was reached by
          // stands in.
          if (host.empty() || host == "?") host = ep.host;
          const long long first = e->element[0]->integer, last = e->element[1]->integer, port = master->element[1]->integer;
          // These bounds protect the writes to the new map below, which use the slots as indexes.
          if (first < 0 || last >= kSlots || first > last || port <= 0 || port > 65535)
            throw StoreError("redis " + Address(ep) + ": a CLUSTER SLOTS entry out of range");
          ranges.push_back({{static_cast<int>(first), static_cast<int>(last)}, RedisEndpoint{host, static_cast<int>(port)}});
        }
        return 0;
      });
    } catch (const StoreError& e) {
      why = e.what();
      continue;
    }
    std::vector<std::shared_ptr<Node>> owners;
    // Must come before the lock, because NodeAt takes mapMutex as well.
    for (const auto& range : ranges) owners.push_back(NodeAt(range.second));
    std::unique_lock lock(mapMutex);
    // The new map is built apart and swapped in whole. Slots that no range covers stay at -1,
    // which OwnerNode takes as having no master.
    std::vector<int> next(kSlots, -1);
    for (size_t i = 0; i < ranges.size(); ++i) {
      int index = 0;
      while (nodes[index] != owners[i]) ++index;
      for (int s = ranges[i].first.first; s <= ranges[i].first.second; ++s) next[s] = index;
    }
    slotOwner = std::move(next);
    ++mapGeneration;
    return;
  }
  throw StoreError("redis cluster: cannot read the slot map: " + why);
}

std::string RedisStore::SlotOwner(int slot) const {
  std::shared_lock lock(mapMutex);
  // The placement is tested first because slotOwner is left empty for hashed nodes and must not be
  // indexed.
  if (placement != Placement::CLUSTER || slot < 0 || slot >= kSlots || slotOwner[slot] < 0) return "";
  return Address(nodes[slotOwner[slot]]->endpoint);
}

// The counters are read one after another, so under load they need not belong to the same instant.
RedisStore::ClusterCounts RedisStore::Counts() const {
  return {moved.load(), asked.load(), tryAgain.load(), mapGeneration.load()};
}

size_t RedisStore::NodeFor(const std::string& tag) const {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a: stable across processes and builds
  for (unsigned char c : tag) h = (h ^ c) * 1099511628211ULL;
  return static_cast<size_t>(h % nodes.size());  // hashed: the nodes never change after the start
}

// Sends the commands as one pipeline and returns their replies in order, with no top-level error
// among them. Hashed placement picks the node by tag, a cluster by the slot of key, so both must
// lead to the same place for every key in the list.
std::vector<Reply> RedisStore::Exec(const std::string& key, const std::string& tag, const std::vector<Args>& commands) {
  // A script this node has not seen (a restart, SCRIPT FLUSH) is loaded and the round sent again.
  auto send = [&](Node& node, bool asking) {
    return node.pool->With([&](RedisConnection& c) {
      std::vector<Reply> replies = c.Pipeline(commands, asking);
      for (const Reply& r : replies)
        if (IsError(r, "NOSCRIPT")) {
          // The whole pipeline is repeated, not just the failed command. Around sends its EVALSHA
          // alone and it only reads, so nothing is applied twice; a script sent along with writes
          // would need more care.
          c.LoadScript();
          return c.Pipeline(commands, asking);
        }
      return replies;
    });
  };
  auto checked = [](std::vector<Reply> replies, const Node& node) {
    for (const Reply& r : replies)
      if (r->type == REDIS_REPLY_ERROR) throw StoreError("redis " + Address(node.endpoint) + ": " + Str(r.get()));
    return replies;
  };
  if (placement == Placement::HASHED) {
    Node& node = *nodes[NodeFor(tag)];
    return checked(send(node, false), node);
  }

  const int slot = KeySlot(key);
  std::shared_ptr<Node> node = OwnerNode(slot);
  bool asking = false, lostNode = false;
  std::string last;  // the last redirection, for the error
  for (int hop = 0; hop < kMaxHops; ++hop) {
    // The generation before sending: if another thread refreshes the map while this request is
    // under way, ReadSlotMap(seen) does not read it again.
    const uint64_t seen = MapGeneration();
    std::vector<Reply> replies;
    try {
      replies = send(*node, asking);
    } catch (const StoreError&) {
      // The node is gone (failed over, removed): the map may name another master by now.
      if (lostNode) throw;
      // One lost node per request is tolerated; a second failure goes to the caller.
      lostNode = true;
      ReadSlotMap(seen);
      std::shared_ptr<Node> next = OwnerNode(slot);
      // The map still names the node that failed, so the original error is passed on.
      if (next == node) throw;
      node = next;
      asking = false;
      continue;
    }
    const Redirect r = FindRedirect(replies, node->endpoint.host);
    if (r.kind != Redirect::Kinds::NONE) last = Address(node->endpoint) + " answered " + Describe(r);
    switch (r.kind) {
      case Redirect::Kinds::NONE:
        return checked(std::move(replies), *node);
      case Redirect::Kinds::MOVED: {
        // The slot has a new master for good: read the whole map again (a resharding
        // usually moves many slots) and take the redirection's word for this one.
        ++moved;
        // The map is read before the single slot is set: the node that answers may not know of the
        // move yet, and its map would otherwise overwrite the newer entry.
        ReadSlotMap(seen);
        node = NodeAt(r.to);
        std::unique_lock lock(mapMutex);
        for (size_t i = 0; i < nodes.size(); ++i)
          if (nodes[i] == node) slotOwner[r.slot] = static_cast<int>(i);
        asking = false;
        break;
      }
      case Redirect::Kinds::ASK:
        // Only this request goes to the importing node; the map stays as it is.
        ++asked;
        node = NodeAt(r.to);
        // Makes the next round put ASKING in front; without it the importing node would answer
        // MOVED back to the old master.
        asking = true;
        break;
      case Redirect::Kinds::TRY_AGAIN:
        ++tryAgain;
        // Waits longer each time, from 10 ms on the first hop to 80 ms on the eighth, then asks
        // the same node again with asking unchanged.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * (hop + 1)));
        break;
    }
  }
  throw StoreError("redis cluster: slot " + std::to_string(slot) + " is still redirected after " +
                   std::to_string(kMaxHops) + " tries (last: " + last + ")");
}

// With prefix "p", Key("lb", "weekly") is "p:lb:{weekly}". The braces make the tag alone decide
// the cluster slot, so neither prefix nor kind may contain a "{".
std::string RedisStore::Key(const std::string& kind, const std::string& tag) const {
  return prefix + ":" + kind + ":{" + tag + "}";
}

std::optional<std::string> RedisStore::FindOrCreatePlayer(const std::string& deviceId, const std::string& newPlayerId,
                                                          bool create) {
  const std::string key = Key("device", deviceId);
  std::vector<Args> commands;
  // NX writes only when the device has no player yet. When two requests race to create one, the
  // first write stays and the GET after it gives both the same id.
  if (create) commands.push_back({"SET", key, newPlayerId, "NX"});
  commands.push_back({"GET", key});
  auto replies = Exec(key, deviceId, commands);
  const Reply& r = replies.back();
  if (r->type != REDIS_REPLY_STRING) return std::nullopt;
  return Str(r.get());
}

void RedisStore::SaveSession(const std::string& ticketHash, const Session& session, int64_t nowMs) {
  const int64_t ttl = session.expiresAtMs - nowMs;
  // PX needs a positive time, and a session that has already expired has no use in the store.
  if (ttl <= 0) return;
  const std::string key = Key("session", ticketHash);
  Exec(key, ticketHash,
       {{"SET", key, session.playerId + " " + std::to_string(session.expiresAtMs), "PX", std::to_string(ttl)}});
}

std::optional<Session> RedisStore::FindSession(const std::string& ticketHash) {
  const std::string key = Key("session", ticketHash);
  auto replies = Exec(key, ticketHash, {{"GET", key}});
  const Reply& r = replies.front();
  if (r->type != REDIS_REPLY_STRING) return std::nullopt;
  const std::string v = Str(r.get());
  // Splits what SaveSession wrote, "<player id> <expiry in ms>", at the first space, so player ids
  // must not contain one.
  const auto space = v.find(' ');
  if (space == std::string::npos) return std::nullopt;
  return Session{v.substr(0, space), std::strtoll(v.c_str() + space + 1, nullptr, 10)};
}

std::map<std::string, std::string> RedisStore::ReadTitleData(const std::vector<std::string>& keys) {
  std::map<std::string, std::string> out;
  // HMGET without fields is an error in Redis, so an empty request is answered here.
  if (keys.empty()) return out;
  const std::string key = Key("title", "meta");
  Args args{"HMGET", key};
  args.insert(args.end(), keys.begin(), keys.end());
  auto replies = Exec(key, "meta", {args});
  const Reply& r = replies.front();
  // HMGET answers in the order asked, one element per key, so the index links value and key. A
  // missing key comes back as nil and is left out.
  for (size_t i = 0; r->type == REDIS_REPLY_ARRAY && i < r->elements && i < keys.size(); ++i)
    if (r->element[i]->type == REDIS_REPLY_STRING) out[keys[i]] = Str(r->element[i]);
  return out;
}

void RedisStore::WriteTitleData(const std::map<std::string, std::optional<std::string>>& changes) {
  const std::string key = Key("title", "meta");
  // All title data lives in one hash, hence on one node, so MULTI can apply the changes with no
  // other client's command in between.
  std::vector<Args> commands{{"MULTI"}};
  for (const auto& [k, v] : changes) {
    if (v)
      commands.push_back({"HSET", key, k, *v});
    else
      commands.push_back({"HDEL", key, k});
  }
  commands.push_back({"EXEC"});
  Exec(key, "meta", commands);
}

void RedisStore::DefineLeaderboard(const std::string& name, int64_t maxValue) {
  const std::string key = Key("boards", "meta");
  // Defining a board again overwrites its limit and leaves its scores alone.
  Exec(key, "meta", {{"HSET", key, name, std::to_string(maxValue)}});
}

std::optional<int64_t> RedisStore::LeaderboardMaxValue(const std::string& name) {
  const std::string key = Key("boards", "meta");
  auto replies = Exec(key, "meta", {{"HGET", key, name}});
  const Reply& r = replies.front();
  if (r->type != REDIS_REPLY_STRING) return std::nullopt;
  return std::strtoll(Str(r.get()).c_str(), nullptr, 10);
}

SubmitResult RedisStore::SubmitScore(const std::string& board, const std::string& playerId, int64_t value,
                                     int64_t nowMs) {
  const std::string key = Key("lb", board);
  char score[64];
  // "%.0f" writes the key with all its digits and no exponent, so Redis reads back the same
  // double. It has at most 16 digits.
  std::snprintf(score, sizeof score, "%.0f", RankKey(value, nowMs));
  // GT keeps the larger key, which is the better value: the best-value rule in one command.
  auto replies = Exec(key, board, {{"ZADD", key, "GT", "CH", score, playerId}, {"ZSCORE", key, playerId}});
  const Reply& added = replies[0];
  const Reply& best = replies[1];
  SubmitResult r;
  // CH makes ZADD count changed members as well as new ones. Sending 50 again ten seconds later
  // gives a key that is smaller by 10, so GT keeps the old one, the count is 0 and updated stays
  // false.
  r.updated = added->type == REDIS_REPLY_INTEGER && added->integer > 0;
  r.best = best->type == REDIS_REPLY_STRING ? ValueOf(std::strtod(Str(best.get()).c_str(), nullptr)) : value;
  return r;
}

AroundResult RedisStore::Around(const std::string& board, const std::string& playerId, int radius) {
  const std::string key = Key("lb", board);
  auto replies = Exec(key, board, {{"EVALSHA", AroundSha(), "1", key, playerId, std::to_string(radius)}});
  const Reply& r = replies.front();
  AroundResult out;
  // The script returns rank, count, first position and entries; anything else would break the
  // element accesses below.
  if (r->type != REDIS_REPLY_ARRAY || r->elements != 4) throw StoreError("redis: unexpected leaderboard reply");
  const int64_t rank = r->element[0]->integer;
  out.playerCount = r->element[1]->integer;
  int64_t pos = r->element[2]->integer;
  // The script reports -1 for a player without a score, and position then stays empty.
  if (rank >= 0) out.position = rank;
  const redisReply* e = r->element[3];
  // Entries arrive flat as player, score, player, score, so i moves by two while pos moves by one.
  // Rank 40 with radius 5 starts at position 35 and covers up to 11 players, through 45.
  for (size_t i = 0; i + 1 < e->elements; i += 2, ++pos)
    out.entries.push_back({Str(e->element[i]), pos, ValueOf(std::strtod(Str(e->element[i + 1]).c_str(), nullptr))});
  return out;
}

int64_t RedisStore::CountHit(const std::string& key, int64_t windowStartMs, int windowSeconds) {
  // The window start comes after the closing brace, so all windows of one key share a slot while
  // each has its own counter.
  const std::string k = Key("rate", key) + ":" + std::to_string(windowStartMs);
  // The window's counter is created with its expiry, then counted; one round trip.
  auto replies = Exec(k, key, {{"SET", k, "0", "PX", std::to_string(windowSeconds * 1000LL + 1000), "NX"}, {"INCR", k}});
  // The first request in a window gets 1. INCR leaves the expiry alone, so a 10 second window's
  // counter disappears 11 seconds after it was created.
  return static_cast<int64_t>(replies[1]->integer);
}

}  // namespace ev::backend
