#include "backend/http_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include "engine/log.h"

namespace ev::backend {

namespace {
// httplib listens with a backlog of 5, so a burst of new connections (many players opening
// the game at once) sees refused handshakes; Linux lets a second listen() widen it.
class WideBacklogServer : public httplib::Server {
 public:
  void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};
}  // namespace

BackendHttpServer::BackendHttpServer(BackendService& s, HttpConfig c)
    : service(s), config(std::move(c)), server(std::make_unique<WideBacklogServer>()) {
  const int threads = config.threads < 1 ? 1 : config.threads;
  server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  server->set_payload_max_length(service.Config().maxBodyBytes);
  server->set_read_timeout(5, 0);
  server->set_write_timeout(5, 0);
  server->set_keep_alive_timeout(5);
  server->set_keep_alive_max_count(1000);
  server->set_tcp_nodelay(true);

  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    ServiceRequest r{req.method, req.path, req.body, req.remote_addr, req.get_header_value("Authorization"),
                     req.get_header_value("X-Operator-Key")};
    ServiceAnswer a = service.Handle(r);
    res.status = a.status;
    if (a.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(a.retryAfterSeconds));
    res.set_header("Cache-Control", "no-store");
    res.set_content(a.body.dump(), "application/json");
  };
  // Every path goes through the service, which owns routing and refusals.
  server->Get(".*", handle);
  server->Post(".*", handle);
  server->Put(".*", handle);
  server->Delete(".*", handle);
  server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    // Refusals httplib makes itself (an oversized or malformed request) in the service's form.
    const bool large = res.status == 413;
    nlohmann::json body{{"error", large ? "too_large" : "bad_request"},
                        {"message", large ? "the body is too large" : "the request could not be read"}};
    res.set_content(body.dump(), "application/json");
  });
  server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(R"({"error":"internal","message":"internal error"})", "application/json");
  });
}

BackendHttpServer::~BackendHttpServer() { Stop(); }

int BackendHttpServer::Bind() {
  if (config.port == 0) {
    port = server->bind_to_any_port(config.host);
  } else {
    port = server->bind_to_port(config.host, config.port) ? config.port : -1;
  }
  if (port > 0) static_cast<WideBacklogServer&>(*server).WidenBacklog();
  return port;
}

void BackendHttpServer::Run() { server->listen_after_bind(); }

void BackendHttpServer::Stop() {
  if (server) server->stop();
}

}  // namespace ev::backend
