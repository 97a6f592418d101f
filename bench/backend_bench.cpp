// Load on the tournament service over loopback: 10,000 simulated players, 64 at a time, each
// logging in, submitting 10 scores and reading the leaderboard around itself after each.
// Reports requests per second and the p50/p99 latency of single requests, per store.
// Bounded: at most 10,000 players and 120 s per store (fewer players are reported if the
// time runs out).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "backend/backend_service.h"
#include "backend/http_server.h"
#include "backend/redis_store.h"
#include "backend/sqlite_store.h"
#include "engine/log.h"
#include "support/child_process.h"
#include "support/redis_cluster.h"

namespace {

using namespace ev::backend;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kPlayers = 10000;
constexpr int kConcurrent = 64;
constexpr int kScoresEach = 10;
// Checked only before a thread takes on another player, so one already started still sends all of
// its 21 requests (one login, ten scores, ten reads) and a run can last a little longer than this.
constexpr double kTimeLimitSeconds = 120.0;

// latencyMs holds one entry per request, failed ones included, in no useful order. players counts
// those whose login gave a JSON object and who went through all ten rounds, even if some of those
// later calls failed.
struct LoadResult {
  std::vector<double> latencyMs;
  int players = 0;
  long failures = 0;
  double seconds = 0;
};

// The threads draw player numbers from one shared counter, so a slow player holds up only its own
// thread. Latencies go to a list per thread and are merged after the join, which keeps locks out
// of the measured path.
LoadResult RunLoad(int port) {
  std::atomic<int> nextPlayer{0};
  std::atomic<long> failures{0};
  // Sized before the threads start: each keeps a reference to its own element, which a later
  // resize would invalidate.
  std::vector<std::vector<double>> perThread(kConcurrent);
  std::atomic<int> done{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kConcurrent; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      c.set_read_timeout(10, 0);
      auto& lat = perThread[t];
      auto call = [&](const char* path, const std::string& body, const httplib::Headers& h) {
        const auto t0 = Clock::now();
        auto r = c.Post(path, h, body, "application/json");
        // The clock stops before the status check and the parsing, so the figure covers the
        // request alone. Failed requests and timeouts are recorded too.
        lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r || r->status != 200) {
          ++failures;
          // Every failure is counted, but at most 49 are logged, so a broken run does not flood
          // the console.
          if (failures < 50) ev::Log::Warning(std::to_string(std::chrono::duration<double>(Clock::now() - start).count()) + " " + std::string(path) + ": " + (r ? std::to_string(r->status) + " " + r->body : httplib::to_string(r.error())));
          return json();
        }
        // With exceptions off, a malformed body gives a discarded value instead of throwing. It is
        // not an object, so the login check below skips that player.
        return json::parse(r->body, nullptr, false);
      };
      for (int i = nextPlayer++; i < kPlayers; i = nextPlayer++) {
        if (std::chrono::duration<double>(Clock::now() - start).count() > kTimeLimitSeconds) break;
        json login = call("/v1/login", json{{"device_id", "load-device-" + std::to_string(i)}, {"create", true}}.dump(), {});
        if (!login.is_object()) continue;
        const httplib::Headers auth{{"Authorization", "Bearer " + login.value("ticket", "")}};
        for (int s = 1; s <= kScoresEach; ++s) {
          // Computed from player and round alone, so each store gets the same scores: player 3 in
          // round 2 sends (21 + 26) % 900 + 2 = 49. Values stay within 1 to 909.
          call("/v1/statistics", json{{"leaderboard", "load"}, {"value", (i * 7 + s * 13) % 900 + s}}.dump(), auth);
          call("/v1/leaderboard/around", R"({"leaderboard":"load","radius":5})", auth);
        }
        ++done;
      }
    });
  }
  for (auto& th : threads) th.join();
  LoadResult r;
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& v : perThread) r.latencyMs.insert(r.latencyMs.end(), v.begin(), v.end());
  r.players = done;
  r.failures = failures;
  return r;
}

// Takes the element at index p * n, rounded down and capped at the last. With five values, p =
// 0.50 gives index 2, the middle one, and p = 0.99 gives index 4, the largest. nth_element
// reorders the caller's vector, which does not disturb a later call.
double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

void Report(benchmark::State& state, LoadResult& r) {
  state.counters["players"] = r.players;
  state.counters["requests"] = static_cast<double>(r.latencyMs.size());
  state.counters["failures"] = static_cast<double>(r.failures);
  state.counters["req_per_s"] = static_cast<double>(r.latencyMs.size()) / r.seconds;
  state.counters["p50_ms"] = Percentile(r.latencyMs, 0.50);
  state.counters["p99_ms"] = Percentile(r.latencyMs, 0.99);
}

void LoadOn(benchmark::State& state, BackendStore& store) {
  ev::Log::SetConsoleLevel(1);
  store.DefineLeaderboard("load", 1000);
  ServiceConfig cfg;
  cfg.loginRateLimit = 0;  // every simulated player logs in from the one loopback address
  BackendService service(store, cfg);
  HttpConfig http;
  http.threads = kConcurrent;
  BackendHttpServer server(service, http);
  // Bound before the serving thread exists, so a failure can return with nothing to join and the
  // port is known before the load starts.
  if (server.Bind() < 0) {
    state.SkipWithError("cannot bind a loopback port");
    return;
  }
  std::thread serving([&] { server.Run(); });
  LoadResult r;
  for (auto _ : state) r = RunLoad(server.Port());
  // Stop has to come before the join, which waits for Run to return; the thread uses this
  // function's locals by reference.
  server.Stop();
  serving.join();
  Report(state, r);
}

void BM_BackendLoad_Sqlite(benchmark::State& state) {
  // Declared before the store so that it is destroyed after it, once the database is no longer in
  // use.
  ev::test::TempFolder folder;
  SqliteStore store(folder.Path() / "load.sqlite", 18);
  LoadOn(state, store);
}

void BM_BackendLoad_Redis(benchmark::State& state) {
  ev::test::RedisProcess redis;
  if (!redis.Start(EMBERVAULT_REDIS_SERVER)) {
    state.SkipWithError("redis-server is not installed");
    return;
  }
  RedisStore store(ParseRedisEndpoints(redis.Endpoint()), 18);
  LoadOn(state, store);
}

// Three masters on this one machine: the figure shows what the cluster client costs (map
// lookups, one pool per master), not what three machines would give.
void BM_BackendLoad_RedisCluster(benchmark::State& state) {
  ev::test::RedisCluster cluster;
  if (!cluster.Start(EMBERVAULT_REDIS_SERVER)) {
    state.SkipWithError("redis-server is not installed or the cluster did not come up");
    return;
  }
  RedisStore store(ParseRedisEndpoints(cluster.Seeds()), 18, "ev", RedisStore::Placement::CLUSTER);
  LoadOn(state, store);
  state.counters["moved"] = static_cast<double>(store.Counts().moved);
}

}  // namespace

// One iteration is the whole load. Real time is used because the work happens on other threads
// while this one mostly waits in join.
BENCHMARK(BM_BackendLoad_Sqlite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BackendLoad_Redis)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BackendLoad_RedisCluster)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
