// The game's HTTP client of the tournament service. Requests are sent one after another by a
// worker thread; their answers wait in a queue until the main thread delivers them (once a
// frame), so callbacks run where the game's objects live and a slow or dead service never
// holds up a frame. A client destroyed with requests outstanding drops their callbacks.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace ev {

class BackendClient {
 public:
  struct Answer {
    int status = 0;       // the HTTP status; 0 when no answer came
    nlohmann::json body;  // null when the answer was not JSON
    std::string error;    // a readable report when not Ok()
    bool Ok() const { return status == 200 && body.is_object(); }
  };
  using Callback = std::function<void(const Answer&)>;

  // http://host:port (or https://); the address is checked by IsUsableUrl.
  explicit BackendClient(std::string baseUrl);
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  static bool IsUsableUrl(const std::string& url);

  // Queues a POST of body; done runs on the main thread from DeliverAnswers.
  void Post(const std::string& path, const nlohmann::json& body, Callback done);
  // The session ticket sent with requests queued from now on (empty: none).
  void SetTicket(std::string ticket) { this->ticket = std::move(ticket); }
  // Runs the callbacks of every answer that has arrived. Main thread only.
  int DeliverAnswers();
  // Blocks until nothing is queued or in flight, at most the given real seconds (scripted
  // runs settle their traffic with this; the frame loop never calls it).
  bool WaitUntilIdle(double seconds);
  size_t Outstanding() const;
  const std::string& Url() const { return url; }

 private:
  struct Request {
    std::string path, body, ticket;
    Callback done;
  };
  void Work();

  std::string url;
  std::string ticket;
  mutable std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<Request> requests;
  std::deque<std::pair<Callback, Answer>> answers;
  size_t inFlight = 0;
  bool stopping = false;
  std::thread worker;
};

}  // namespace ev
