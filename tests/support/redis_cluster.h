// A Redis Cluster of three masters (no replicas) from redis-server on free loopback ports,
// nothing saved, every node stopped with the object; and the operator's moves on it: a slot
// handed from one master to another, as a resharding does. Header only: it speaks to the
// nodes through hiredis, with the service's own reply type; only the service's tests and
// benchmarks include it.
#pragma once
#include <hiredis/hiredis.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/redis_store.h"
#include "support/child_process.h"

namespace ev::test {

class RedisCluster {
 public:
  using Reply = ev::backend::RedisReply;

  static constexpr int kSlots = 16384;

  // Starts the nodes, gives each a third of the slots, joins them and waits until every node
  // reports the cluster healthy. False (nothing left running) when that fails.
  bool Start(const std::string& exe, int masters = 3) {
    if (exe.empty()) return false;
    nodes.clear();
    std::vector<int> busPorts;
    for (int i = 0; i < masters; ++i) {
      auto node = std::make_unique<RedisProcess>();
      bool up = false;
      for (int attempt = 0; attempt < 3 && !up; ++attempt) {
        const std::string conf = (folder.Path() / ("nodes-" + std::to_string(i) + "-" + std::to_string(attempt) + ".conf")).string();
        busPorts.resize(i + 1);
        busPorts[i] = FreeLoopbackPort();
        up = node->Start(exe, {"--cluster-enabled", "yes", "--cluster-config-file", conf, "--cluster-port",
                               std::to_string(busPorts[i]), "--cluster-node-timeout", "5000",
                               "--cluster-require-full-coverage", "no", "--dir",
                               folder.Path().string()});
      }
      if (!up) return Stop();
      nodes.push_back(std::move(node));
    }
    for (int i = 0; i < masters; ++i) {
      const int first = kSlots * i / masters, last = kSlots * (i + 1) / masters - 1;
      if (!Ok(Command(i, {"CLUSTER", "ADDSLOTSRANGE", std::to_string(first), std::to_string(last)}))) return Stop();
      // Distinct configuration epochs from the start, so no claim on a slot waits for the
      // nodes to settle a collision of epochs first.
      if (!Ok(Command(i, {"CLUSTER", "SET-CONFIG-EPOCH", std::to_string(i + 1)}))) return Stop();
    }
    for (int i = 1; i < masters; ++i)
      if (!Ok(Command(0, {"CLUSTER", "MEET", "127.0.0.1", std::to_string(nodes[i]->Port()), std::to_string(busPorts[i])})))
        return Stop();
    return WaitHealthy(30.0) || Stop();
  }

  // "127.0.0.1:port,..." of every master, as an operator would give them.
  std::string Seeds() const {
    std::string out;
    for (const auto& n : nodes) out += (out.empty() ? "" : ",") + n->Endpoint();
    return out;
  }
  std::string Endpoint(int node) const { return nodes[node]->Endpoint(); }
  int Size() const { return static_cast<int>(nodes.size()); }

  // One command on one node (a fresh connection); null when the node does not answer.
  Reply Command(int node, const std::vector<std::string>& args) const {
    timeval tv{5, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", nodes[node]->Port(), tv);
    if (!c || c->err) {
      if (c) redisFree(c);
      return nullptr;
    }
    redisSetTimeout(c, tv);
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    Reply r(static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data())));
    redisFree(c);
    return r;
  }
  static bool Ok(const Reply& r) { return r && r->type != REDIS_REPLY_ERROR; }
  static std::string Text(const Reply& r) { return r && r->str ? std::string(r->str, r->len) : std::string(); }
  static long long Integer(const Reply& r) { return r && r->type == REDIS_REPLY_INTEGER ? r->integer : -1; }

  std::string NodeId(int node) const { return Text(Command(node, {"CLUSTER", "MYID"})); }
  // The node's own count of its keys in a slot.
  long long KeysInSlot(int node, int slot) const {
    return Integer(Command(node, {"CLUSTER", "COUNTKEYSINSLOT", std::to_string(slot)}));
  }
  // The master of a slot as the cluster says (asked of node 0); -1 when none.
  int OwnerOf(int slot) const {
    Reply r = Command(0, {"CLUSTER", "SLOTS"});
    if (!r || r->type != REDIS_REPLY_ARRAY) return -1;
    for (size_t i = 0; i < r->elements; ++i) {
      const redisReply* e = r->element[i];
      if (e->element[0]->integer <= slot && slot <= e->element[1]->integer)
        for (int n = 0; n < Size(); ++n)
          if (e->element[2]->element[1]->integer == nodes[n]->Port()) return n;
    }
    return -1;
  }

  // The first half of a resharding: the slot is migrating from one master and importing on
  // the other; no key has moved yet.
  bool BeginMove(int slot, int from, int to) {
    return Ok(Command(to, {"CLUSTER", "SETSLOT", std::to_string(slot), "IMPORTING", NodeId(from)})) &&
           Ok(Command(from, {"CLUSTER", "SETSLOT", std::to_string(slot), "MIGRATING", NodeId(to)}));
  }
  // The rest: every key of the slot migrated, then the new master named on every node.
  bool FinishMove(int slot, int from, int to) {
    for (int round = 0; round < 1000; ++round) {
      Reply keys = Command(from, {"CLUSTER", "GETKEYSINSLOT", std::to_string(slot), "100"});
      if (!keys || keys->type != REDIS_REPLY_ARRAY) return false;
      if (keys->elements == 0) break;
      std::vector<std::string> migrate{"MIGRATE", "127.0.0.1", std::to_string(nodes[to]->Port()), "", "0", "5000", "KEYS"};
      for (size_t i = 0; i < keys->elements; ++i) migrate.emplace_back(keys->element[i]->str, keys->element[i]->len);
      if (!Ok(Command(from, migrate))) return false;
    }
    const std::string toId = NodeId(to);
    if (!Ok(Command(to, {"CLUSTER", "SETSLOT", std::to_string(slot), "NODE", toId}))) return false;
    if (!Ok(Command(from, {"CLUSTER", "SETSLOT", std::to_string(slot), "NODE", toId}))) return false;
    for (int n = 0; n < Size(); ++n)
      if (n != from && n != to && !Ok(Command(n, {"CLUSTER", "SETSLOT", std::to_string(slot), "NODE", toId}))) return false;
    return true;
  }
  bool MoveSlot(int slot, int from, int to) { return BeginMove(slot, from, to) && FinishMove(slot, from, to); }
  // The node's process is killed (a crashed master).
  void StopNode(int node) { nodes[node]->Kill(); }

 private:
  bool WaitHealthy(double seconds) const {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
      bool all = true;
      for (int n = 0; n < Size() && all; ++n) {
        const std::string info = Text(Command(n, {"CLUSTER", "INFO"}));
        all = info.find("cluster_state:ok") != std::string::npos &&
              info.find("cluster_known_nodes:" + std::to_string(Size())) != std::string::npos;
      }
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool Stop() {
    nodes.clear();
    return false;
  }

  TempFolder folder;
  std::vector<std::unique_ptr<RedisProcess>> nodes;
};

}  // namespace ev::test
