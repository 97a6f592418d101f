/*
 * Passes requests from the main thread to one worker thread and its answers back through two
 * queues guarded by a single mutex. Post queues a request, Work sends it and queues the answer
 * with its callback, and DeliverAnswers runs that callback on the thread that calls it. A request
 * that fails still produces an answer, with status 0 or an error text, so its callback runs too
 * unless the client is being destroyed.
 */
#include "liveops/tournament/backend_client.h"

#include <httplib.h>

#include <chrono>

namespace ev {

namespace {
// Short enough that a dead service is noticed within a check interval; the worker is the
// only one that ever waits for them.
constexpr int kConnectSeconds = 2;
constexpr int kReadSeconds = 5;
}  // namespace

bool BackendClient::IsUsableUrl(const std::string& u) {
  const bool http = u.rfind("http://", 0) == 0, https = u.rfind("https://", 0) == 0;
  if (!http && !https) return false;
  const std::string rest = u.substr(http ? 7 : 8);
  if (rest.empty() || rest.size() > 255) return false;
  for (char c : rest)
    if (c <= ' ' || c == '\x7f' || c == '/' || c == '?' || c == '#' || c == '@') return false;
  return true;
}

// The thread starts here, in the initializer list. It has to stay the last member declared, so
// that the mutex, queues and flags it uses exist before it runs.
BackendClient::BackendClient(std::string baseUrl) : url(std::move(baseUrl)), worker([this] { Work(); }) {}

BackendClient::~BackendClient() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
    requests.clear();
  }
  wake.notify_all();
  // Waits for a request already being sent to finish or time out; those still queued were cleared
  // above.
  worker.join();
}

void BackendClient::Post(const std::string& path, const nlohmann::json& body, Callback done) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The ticket is copied now, so a later SetTicket does not change requests already queued.
    requests.push_back({path, body.dump(), ticket, std::move(done)});
  }
  wake.notify_one();
}

int BackendClient::DeliverAnswers() {
  std::deque<std::pair<Callback, Answer>> ready;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The swap empties the queue under the lock and the callbacks run after it is released, so a
    // callback can call Post without blocking on the same mutex.
    ready.swap(answers);
  }
  for (auto& [done, answer] : ready)
    if (done) done(answer);
  return static_cast<int>(ready.size());
}

bool BackendClient::WaitUntilIdle(double seconds) {
  std::unique_lock<std::mutex> lock(mutex);
  return idle.wait_for(lock, std::chrono::duration<double>(seconds),
                       [&] { return requests.empty() && inFlight == 0; });
}

size_t BackendClient::Outstanding() const {
  std::lock_guard<std::mutex> lock(mutex);
  return requests.size() + inFlight;
}

void BackendClient::Work() {
  std::unique_ptr<httplib::Client> http;
  if (IsUsableUrl(url)) {
    http = std::make_unique<httplib::Client>(url);
    http->set_connection_timeout(kConnectSeconds, 0);
    http->set_read_timeout(kReadSeconds, 0);
    http->set_write_timeout(kReadSeconds, 0);
    http->set_keep_alive(true);
    http->set_tcp_nodelay(true);
  }
  while (true) {
    Request r;
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [&] { return stopping || !requests.empty(); });
      if (stopping) return;
      r = std::move(requests.front());
      requests.pop_front();
      // Counted under the same lock that took the request off the queue, so WaitUntilIdle cannot
      // see the client as idle in between.
      ++inFlight;
    }
    Answer a;
    if (!http) {
      a.error = "the tournament service address " + url + " is not usable";
    } else {
      httplib::Headers headers;
      if (!r.ticket.empty()) headers.emplace("Authorization", "Bearer " + r.ticket);
      auto res = http->Post(r.path.c_str(), headers, r.body, "application/json");
      if (!res) {
        a.error = "no answer from " + url + r.path + " (" + httplib::to_string(res.error()) + ")";
      } else {
        a.status = res->status;
        // The false argument makes the parser return a discarded value instead of throwing on this
        // thread; it becomes null below.
        a.body = nlohmann::json::parse(res->body, nullptr, false);
        if (a.body.is_discarded()) a.body = nullptr;
        if (a.status != 200) {
          const std::string message = a.body.is_object() ? a.body.value("message", "") : "";
          a.error = url + r.path + " answered " + std::to_string(a.status) + (message.empty() ? "" : ": " + message);
        } else if (!a.body.is_object()) {
          a.error = url + r.path + " answered something that is not a JSON object";
        }
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The count drops and the answer is queued under one lock, so whoever sees the client idle
      // also finds the answer.
      --inFlight;
      if (!stopping) answers.emplace_back(std::move(r.done), std::move(a));
    }
    idle.notify_all();
  }
}

}  // namespace ev
