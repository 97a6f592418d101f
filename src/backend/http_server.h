// The service on HTTP: cpp-httplib's threaded server in front of BackendService.
// Binds to 127.0.0.1 unless told otherwise; bodies above the service's limit are refused
// before they reach it.
#pragma once
#include <memory>
#include <string>

#include "backend/backend_service.h"

namespace httplib {
class Server;
}

namespace ev::backend {

struct HttpConfig {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  int threads = 32;  // one per kept-alive connection being served
};

class BackendHttpServer {
 public:
  BackendHttpServer(BackendService& service, HttpConfig config);
  ~BackendHttpServer();

  // The bound port, or -1 when the address cannot be bound.
  int Bind();
  // Serves until Stop (from any thread). Bind first.
  void Run();
  void Stop();
  int Port() const { return port; }

 private:
  BackendService& service;
  HttpConfig config;
  std::unique_ptr<httplib::Server> server;
  int port = -1;
};

}  // namespace ev::backend
