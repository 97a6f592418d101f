// The tournament service's rules, apart from HTTP: device login with tickets, title data,
// score submission with the best-value rule and plausibility check, the leaderboard around
// a player, operator writes, rate limits. Every answer is JSON; every refusal is a 4xx with
// {"error": code, "message": text}.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/backend_store.h"

namespace ev::backend {

struct ServiceConfig {
  int ticketSeconds = 3600;
  int rateLimit = 60;         // requests per player per window
  int rateWindowSeconds = 10;
  int loginRateLimit = 30;    // logins per client address per window; 0 switches it off
  std::string operatorKey;    // empty: operator calls are refused
  size_t maxBodyBytes = 16 * 1024;
  int maxRadius = 25;
  std::function<int64_t()> nowMs;  // unset: the system clock
};

struct ServiceRequest {
  std::string method;  // "GET", "POST", "PUT"
  std::string path;
  std::string body;
  std::string remoteAddress;
  std::string authorization;  // the Authorization header
  std::string operatorKey;    // the X-Operator-Key header
};

struct ServiceAnswer {
  int status = 200;
  nlohmann::json body;
  int retryAfterSeconds = 0;  // set with 429
};

class BackendService {
 public:
  BackendService(BackendStore& store, ServiceConfig config);

  ServiceAnswer Handle(const ServiceRequest& request);
  BackendStore& Store() { return store; }
  const ServiceConfig& Config() const { return config; }
  int64_t Now() const;

 private:
  struct Caller {
    std::string playerId;
  };
  ServiceAnswer Login(const ServiceRequest& r, const nlohmann::json& body);
  ServiceAnswer TitleData(const Caller& who, const nlohmann::json& body);
  ServiceAnswer Submit(const Caller& who, const nlohmann::json& body);
  ServiceAnswer AroundPlayer(const Caller& who, const nlohmann::json& body);
  ServiceAnswer WriteTitleData(const nlohmann::json& body);
  ServiceAnswer DefineLeaderboard(const nlohmann::json& body);
  // An answer when the ticket does not let the call through.
  std::optional<ServiceAnswer> CheckTicket(const ServiceRequest& r, Caller& who);
  std::optional<ServiceAnswer> CheckRate(const std::string& key, int limit);

  BackendStore& store;
  ServiceConfig config;
};

// Names of leaderboards and title-data keys: 1..64 of [A-Za-z0-9_.-].
bool IsValidName(const std::string& s);
// Device ids: 8..128 of [A-Za-z0-9_.:-].
bool IsValidDeviceId(const std::string& s);

}  // namespace ev::backend
