/*
 * Runs real programs for tests and talks to them through a pipe or a loopback socket. ChildProcess
 * forks and execs, keeps the read end of the pipe, and gives up its pid once the child is reaped.
 * The backend starter learns its address by reading the child's output, while the Redis starter
 * picks a port itself and pings until it gets an answer. Temporary folders last as long as the
 * object that made them.
 */
#include "support/child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

namespace ev::test {

namespace {
using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, bool mergeStderr) {
  if (argv.empty() || Running()) return false;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of any program started later. The copies made by dup2
  // do not carry the flag, so the child's output stays open across execv.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    if (mergeStderr) dup2(fds[1], STDERR_FILENO);
    // execv does not search PATH, so the first argument must be a path to the program. If it
    // fails, _exit leaves without flushing stdio buffers copied from the parent, and the exit code
    // reads 127.
    execv(args[0], args.data());
    _exit(127);
  }
  // While the parent held this write end, read would never report the end of the child's output.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  out = fds[0];
  exitCode = -1;
  return true;
}

std::optional<std::string> ChildProcess::ReadLine(double timeoutSeconds) {
  const auto start = Clock::now();
  while (true) {
    // The buffer is checked before the time and the descriptor, so a line that has already arrived
    // is returned even with a timeout of zero. One read may bring several lines; the rest wait
    // here.
    auto nl = buffered.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffered.substr(0, nl);
      buffered.erase(0, nl + 1);
      return line;
    }
    const double left = timeoutSeconds - SecondsSince(start);
    if (out < 0 || left <= 0) return std::nullopt;
    pollfd p{out, POLLIN, 0};
    // The cast rounds down, so 0.4 ms left would become 0 and spin; adding 1 makes it a real wait.
    // A timeout or an interrupted poll goes back to the time check above.
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[512];
    const ssize_t n = read(out, buf, sizeof buf);
    // End of output or a read error. A last piece without a newline stays in the buffer and is not
    // returned.
    if (n <= 0) return std::nullopt;
    buffered.append(buf, static_cast<size_t>(n));
  }
}

void ChildProcess::Wait(double timeoutSeconds) {
  const auto start = Clock::now();
  while (pid > 0) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A negative result means there is no such child to wait for, so the pid is dropped and the
    // exit code stays unknown at -1.
    if (r == pid || r < 0) {
      exitCode = (r == pid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
      pid = -1;
      break;
    }
    if (SecondsSince(start) > timeoutSeconds) {
      kill(pid, SIGKILL);
      // Raising the limit keeps the kill from being sent again on each pass while the loop goes on
      // until the child is reaped.
      timeoutSeconds = 1e9;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (out >= 0) close(out);
  out = -1;
  buffered.clear();
}

// Running() only looks at the pid and stays true for a child that has exited but is not yet
// reaped; this call does the reaping. Output still unread in the pipe is lost then, though lines
// already buffered can still be read.
bool ChildProcess::Alive() {
  if (pid <= 0) return false;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) {
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid = -1;
    if (out >= 0) close(out);
    out = -1;
    return false;
  }
  return true;
}

void ChildProcess::Terminate() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  Wait(5.0);
}

void ChildProcess::Kill() {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  Wait(5.0);
}

int FreeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel to choose, and getsockname reads back its choice. Closing the socket
  // gives the port up again, so another process may take it before the caller does. The result is
  // 0 when bind fails.
  a.sin_port = 0;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  close(s);
  return port;
}

bool BackendProcess::Start(const std::string& exe, std::vector<std::string> args) {
  args.insert(args.begin(), exe);
  bool hasPort = false;
  // Matches only the separate word "--port". Without it, port 0 is passed and the real port is
  // learnt from the child's output.
  for (const auto& a : args) hasPort |= a == "--port";
  if (!hasPort) {
    args.push_back("--port");
    args.push_back("0");
  }
  if (!child.Start(args)) return false;
  // Filling many rivals can take a while on a slow machine.
  for (auto line = child.ReadLine(60.0); line; line = child.ReadLine(60.0)) {
    const std::string mark = "listening ";
    if (line->rfind(mark, 0) != 0) continue;
    const std::string rest = line->substr(mark.size());
    // From "listening host:4567 ready" this takes "host:4567" as the url, and the digits after its
    // last colon give port 4567.
    url = rest.substr(0, rest.find(' '));
    port = std::atoi(url.substr(url.rfind(':') + 1).c_str());
    return port > 0;
  }
  child.Kill();
  return false;
}

bool RedisProcess::Start(const std::string& exe, const std::vector<std::string>& extra) {
  if (exe.empty()) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    port = FreeLoopbackPort();
    std::vector<std::string> args{exe,      "--port",       std::to_string(port), "--bind",     "127.0.0.1",
                                  "--save", "",             "--appendonly",       "no",         "--loglevel",
                                  "warning"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!child.Start(args)) return false;
    const auto start = Clock::now();
    // Alive() also reaps a server that quit at once, for instance because its port was taken, so
    // the next attempt starts without waiting out the 5 seconds.
    while (SecondsSince(start) < 5.0 && child.Alive()) {
      int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(port));
      bool pong = false;
      if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const char ping[] = "PING\r\n";
        // Zero-filled, and read one byte short of its size, so strstr always finds a terminator.
        char buf[16] = {};
        if (write(s, ping, sizeof ping - 1) > 0 && read(s, buf, sizeof buf - 1) > 0) pong = std::strstr(buf, "PONG");
      }
      close(s);
      if (pong) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Another process took the port in between, or the server died: try another port.
    child.Kill();
  }
  return false;
}

TempFolder::TempFolder() {
  std::random_device rd;
  path = std::filesystem::temp_directory_path() / ("ev_test_" + std::to_string(getpid()) + "_" + std::to_string(rd()));
  std::filesystem::create_directories(path);
}
TempFolder::~TempFolder() {
  // The error code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace ev::test
