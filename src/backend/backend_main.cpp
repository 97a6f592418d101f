// embervault-backend: the tournament service. Prints "listening http://HOST:PORT" once it
// serves (scripts and tests read that line), stops cleanly on SIGINT or SIGTERM.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "backend/backend_service.h"
#include "backend/http_server.h"
#include "backend/redis_store.h"
#include "backend/rival_simulator.h"
#include "backend/sqlite_store.h"
#include "backend/tournament_schedule.h"
#include "engine/log.h"
#include "engine/preference_store.h"

using namespace ev::backend;

namespace {

// Unix time in milliseconds from the wall clock, the unit in which a schedule's start and end are
// kept and in which the keeper thread measures its intervals.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The operator key: $EMBERVAULT_OPERATOR_KEY, else the first line of the key file. Never logged.
std::string OperatorKey(const std::string& file) {
  // A set but empty environment variable counts as no key, so the file is still tried. Only the
  // file's line is trimmed, of trailing spaces and the carriage return a CRLF file leaves; a key
  // from the environment is taken as it stands.
  std::string key;
  if (const char* env = std::getenv("EMBERVAULT_OPERATOR_KEY")) key = env;
  if (key.empty() && !file.empty()) {
    std::ifstream in(file);
    // An unreadable file only warns: the read below then yields nothing and the key stays empty.
    if (!in) ev::Log::Warning("cannot read the operator key file " + file);
    std::getline(in, key);
    while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) key.pop_back();
  }
  // A key of 1 to 15 characters is dropped with a warning, so the caller gets either an empty key
  // or one of at least 16. Having no key at all passes without a word.
  if (!key.empty() && key.size() < 16) {
    ev::Log::Warning("the operator key is shorter than 16 characters; operator calls stay disabled");
    key.clear();
  }
  return key;
}

bool IsLoopback(const std::string& host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }

}  // namespace

// Runs in a fixed order: options, signal mask, store, tournament and rivals, bind, helper threads,
// then serving until stopped. Returns 2 for option combinations refused here, 1 when the store,
// the tournament or the bind fails, and 0 after a normal stop.
int main(int argc, char** argv) {
  CLI::App cli{"embervault-backend: device login, title data, statistics and leaderboards for tournaments"};
  HttpConfig http;
  http.port = 8470;
  ServiceConfig service;
  std::string storeKind = "sqlite", dbPath, redisNodes = "127.0.0.1:6379", redisPrefix = "ev", keyFile;
  int simulate = 0, scheduleMinutes = 0, rivalInterval = 5, definitions = 2;
  bool repeat = false, redisCluster = false;
  int64_t scheduleStart = 0;
  uint64_t rivalSeed = 1;
  TournamentSchedule schedule;
  cli.add_option("--host", http.host, "Address to bind (default 127.0.0.1)");
  cli.add_option("--port", http.port, "Port to bind; 0 picks a free one")->check(CLI::Range(0, 65535));
  cli.add_option("--threads", http.threads, "Worker threads")->check(CLI::Range(1, 256));
  cli.add_option("--store", storeKind, "sqlite or redis")->check(CLI::IsMember({"sqlite", "redis"}));
  cli.add_option("--db", dbPath, "SQLite file (default: backend.sqlite in the player data folder)");
  cli.add_option("--redis", redisNodes, "Redis nodes host:port[,host:port...]");
  cli.add_option("--redis-prefix", redisPrefix, "Prefix of every Redis key");
  cli.add_flag("--redis-cluster", redisCluster,
               "The --redis nodes are seeds of one Redis Cluster (implies --store redis); else each is a separate "
               "server and the keys are hashed over them");
  cli.add_option("--ticket-seconds", service.ticketSeconds, "Lifetime of a session ticket")->check(CLI::Range(1, 86400 * 30));
  cli.add_option("--rate-limit", service.rateLimit, "Requests per player per window (0: off)")->check(CLI::NonNegativeNumber);
  cli.add_option("--rate-window", service.rateWindowSeconds, "Rate window in seconds")->check(CLI::Range(1, 3600));
  cli.add_option("--login-rate-limit", service.loginRateLimit, "Logins per address per window (0: off)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--operator-key-file", keyFile, "File holding the operator key (else $EMBERVAULT_OPERATOR_KEY)");
  cli.add_option("--simulate-players", simulate, "Fill the leaderboard with this many simulated rivals")
      ->check(CLI::Range(0, 1000000));
  cli.add_option("--rival-seed", rivalSeed, "Seed of the simulated rivals");
  cli.add_option("--rival-interval", rivalInterval, "Seconds between rival climbs (0: they stand still)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--leaderboard", schedule.leaderboard, "Leaderboard of --schedule-tournament and --simulate-players");
  cli.add_option("--schedule-tournament", scheduleMinutes, "Announce a tournament from now for this many minutes")
      ->check(CLI::Range(0, 60 * 24 * 365));
  cli.add_option("--schedule-start", scheduleStart,
                 "Start of --schedule-tournament in Unix milliseconds (default: now; headless games run on a "
                 "simulated clock that starts at 2026-01-01)");
  cli.add_option("--tournament-definition", schedule.definition,
                 "Which of the game's tournament definitions --schedule-tournament announces (0: the first)")
      ->check(CLI::Range(0, 1000));
  cli.add_option("--cooldown", schedule.cooldownMinutes, "Minutes between one tournament's end and the next start")
      ->check(CLI::Range(0, 60 * 24 * 365));
  cli.add_flag("--repeat", repeat,
               "After --schedule-tournament, announce the next one as each ends (the service's clock), cycling "
               "through --definitions definitions, each on a leaderboard of its own");
  cli.add_option("--definitions", definitions, "How many tournament definitions --repeat cycles through")
      ->check(CLI::Range(1, 1000));
  CLI11_PARSE(cli, argc, argv);

  // The key is read after parsing because the file's path is itself an option.
  service.operatorKey = OperatorKey(keyFile);
  if (!IsLoopback(http.host))
    ev::Log::Warning("serving on " + http.host + " without TLS: put a TLS proxy in front before opening it to a network");

  // Signals are taken by one waiting thread, so no handler runs inside the server's code.
  sigset_t stopSignals;
  // The mask is set before this function starts its threads, since a new thread inherits it. A
  // thread that left these signals unblocked could take one with its default action and end the
  // process before sigwait sees it.
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  if (redisCluster) {
    // The count tells a typed --store from the default: an explicit sqlite contradicts the cluster
    // flag and is refused, while the untouched default is switched to redis below.
    if (cli.count("--store") && storeKind != "redis") {
      std::fprintf(stderr, "--redis-cluster needs --store redis\n");
      return 2;
    }
    storeKind = "redis";
  }
  std::unique_ptr<BackendStore> store;
  std::string where;
  try {
    if (storeKind == "redis") {
      auto nodes = ParseRedisEndpoints(redisNodes);
      if (nodes.empty()) {
        std::fprintf(stderr, "--redis wants host:port[,host:port...]\n");
        return 2;
      }
      store = std::make_unique<RedisStore>(nodes, static_cast<size_t>(http.threads) + 2, redisPrefix,
                                           redisCluster ? RedisStore::Placement::CLUSTER : RedisStore::Placement::HASHED);
      where = redisCluster ? "cluster " + redisNodes : redisNodes;
    } else {
      std::filesystem::path file = dbPath.empty() ? ev::DefaultDataFolder() / "backend.sqlite" : std::filesystem::path(dbPath);
      store = std::make_unique<SqliteStore>(file, static_cast<size_t>(http.threads) + 2);
      where = file.string();
    }
  } catch (const StoreError& e) {
    std::fprintf(stderr, "cannot open the %s store: %s\n", storeKind.c_str(), e.what());
    return 1;
  }

  std::unique_ptr<RivalSimulator> rivals;
  std::optional<TournamentRotation> rotation;
  int64_t announced = 0;  // the rotation's tournament last announced
  // Announces a tournament; the rivals move to its leaderboard (a board of their own per round)
  // before the announcement, so nobody who reads the new tournament finds its board half full.
  auto announce = [&](const TournamentSchedule& s, int64_t round) {
    // With no rivals asked for, the board is not defined here and only the schedule is written.
    // The round is added to the seed, so seed 1 gives 1 in round 0 and 4 in round 3: rounds
    // differ, yet a rerun seeds each one the same. Store errors pass to the caller.
    if (simulate > 0) {
      store->DefineLeaderboard(s.leaderboard, s.maxValue);
      rivals = std::make_unique<RivalSimulator>(*store, s.leaderboard, rivalSeed + static_cast<uint64_t>(round));
      rivals->Fill(simulate, NowMs());
    }
    ScheduleTournament(*store, s);
  };
  try {
    const int64_t now = NowMs();
    // Without --schedule-tournament the rotation stays empty, so --repeat alone has no effect.
    if (scheduleMinutes > 0) {
      schedule.startMs = scheduleStart > 0 ? scheduleStart : now;
      // For example, 30 minutes put the end 1,800,000 ms after the start.
      schedule.endMs = schedule.startMs + scheduleMinutes * 60'000LL;
      schedule.lengthMinutes = scheduleMinutes;
      // Leaves at least one place beyond the rivals: 250 rivals give 251, while 50 give the floor
      // of 100.
      schedule.maxPlayers = std::max(100, simulate + 1);
      if (repeat) {
        rotation = TournamentRotation{schedule, definitions};
        // A start given in the past may put the service in a later round, so the index comes from
        // the clock. The schedule is then replaced by that round's own, which also gives the
        // startup message the right leaderboard.
        announced = rotation->IndexAt(now);
        schedule = rotation->Nth(announced);
      }
      announce(schedule, announced);
    } else if (simulate > 0) {
      // A board that already has a maximum keeps it; only a new one is defined.
      if (!store->LeaderboardMaxValue(schedule.leaderboard)) store->DefineLeaderboard(schedule.leaderboard, schedule.maxValue);
      rivals = std::make_unique<RivalSimulator>(*store, schedule.leaderboard, rivalSeed);
      rivals->Fill(simulate, now);
    }
  } catch (const StoreError& e) {
    std::fprintf(stderr, "cannot prepare the tournament: %s\n", e.what());
    return 1;
  }

  BackendService svc(*store, service);
  BackendHttpServer server(svc, http);
  if (server.Bind() < 0) {
    std::fprintf(stderr, "cannot bind %s:%d\n", http.host.c_str(), http.port);
    return 1;
  }
  // Printed after the bind, with the server's own port, so port 0 shows the one actually picked.
  std::printf("listening http://%s:%d (store %s: %s)\n", http.host.c_str(), server.Port(), store->Name().c_str(),
              where.c_str());
  if (rivals) std::printf("%zu simulated rivals on %s\n", rivals->Count(), schedule.leaderboard.c_str());
  // Output to a pipe is buffered, so without the flush a waiting script might not see the line.
  std::fflush(stdout);

  std::atomic<bool> stopping{false};
  std::thread waiter([&] {
    int sig = 0;
    // Blocks until SIGINT or SIGTERM arrives. The flag is set before the server is stopped, so
    // once Run returns for that reason the main thread knows this one needs no waking.
    sigwait(&stopSignals, &sig);
    stopping = true;
    server.Stop();
  });
  // One thread owns the rivals and the rotation: it lets rivals climb and announces the next
  // tournament when one ends.
  std::thread keeper;
  if ((rivals && rivalInterval > 0) || rotation) {
    keeper = std::thread([&] {
      int64_t lastClimb = NowMs();
      while (!stopping) {
        // The one-second pause is cut into tenths so that shutdown waits about 100 ms for this
        // thread, not a full second.
        for (int i = 0; i < 10 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (stopping) break;
        const int64_t now = NowMs();
        try {
          if (rotation)
            if (const int64_t n = rotation->IndexAt(now); n != announced) {
              // Goes straight to the round the clock is in, skipping any missed. The index is
              // stored only after the announcement succeeds, so a store error leaves it unchanged
              // and the next pass tries again.
              const TournamentSchedule next = rotation->Nth(n);
              announce(next, n);
              announced = n;
              std::printf("announced tournament %lld (definition %d) on %s\n", static_cast<long long>(n + 1),
                          next.definition, next.leaderboard.c_str());
              std::fflush(stdout);
            }
          // Checked about once a second, so an interval of 5 climbs on the first pass at least
          // 5000 ms after the last. A failed step leaves the time as it was and is retried.
          if (rivals && rivalInterval > 0 && now - lastClimb >= rivalInterval * 1000LL) {
            rivals->Step(now);
            lastClimb = now;
          }
        } catch (const StoreError& e) {
          // Caught inside the loop because an exception leaving a thread's function would
          // terminate the process.
          ev::Log::Warning(std::string("the tournament keeper could not write: ") + e.what());
        }
      }
    });
  }
  server.Run();
  // If Run returned without a signal, the waiter is still blocked in sigwait and joining it would
  // hang; a SIGTERM sent to that thread wakes it.
  if (!stopping) pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  stopping = true;
  // The keeper uses the store, the rivals and the rotation by reference, so it must finish before
  // they are destroyed on return.
  if (keeper.joinable()) keeper.join();
  return 0;
}
