// Real services for tests: a child process with its standard output piped, free loopback
// ports, and the two services the tournament tests need (the backend and redis-server).
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ev::test {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // kills a child still running

  // mergeStderr: the child's error output comes through the same pipe (its log lines).
  bool Start(const std::vector<std::string>& argv, bool mergeStderr = false);
  // The next line of the child's standard output, waiting at most timeoutSeconds.
  // Empty once the child has closed its output (or the time ran out).
  std::optional<std::string> ReadLine(double timeoutSeconds);
  void Terminate();  // SIGTERM, then waits (SIGKILL after 5 s)
  void Kill();       // SIGKILL, then waits
  bool Running() const { return pid > 0; }
  // Reaps a child that has exited by itself.
  bool Alive();
  // The exit status once stopped (-1 while running or killed by a signal).
  int ExitCode() const { return exitCode; }

 private:
  void Wait(double timeoutSeconds);
  pid_t pid = -1;
  int out = -1;
  std::string buffered;
  int exitCode = -1;
};

// A port that was free on 127.0.0.1 a moment ago.
int FreeLoopbackPort();

// embervault-backend on a loopback port of its own choosing (or the given one).
class BackendProcess {
 public:
  bool Start(const std::string& exe, std::vector<std::string> args);
  void Kill() { child.Kill(); }
  void Terminate() { child.Terminate(); }
  bool Running() const { return child.Running(); }
  const std::string& Url() const { return url; }
  int Port() const { return port; }

 private:
  ChildProcess child;
  std::string url;
  int port = 0;
};

// redis-server on a free loopback port, nothing saved to disk; empty exe: not installed.
// extra: more server options (a cluster node's).
class RedisProcess {
 public:
  bool Start(const std::string& exe, const std::vector<std::string>& extra = {});
  void Kill() { child.Kill(); }
  int Port() const { return port; }
  std::string Endpoint() const { return "127.0.0.1:" + std::to_string(port); }

 private:
  ChildProcess child;
  int port = 0;
};

// A fresh folder under the system temp folder, removed on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return path; }

 private:
  std::filesystem::path path;
};

}  // namespace ev::test
