/*
 * Checks a web address, hands it to a replaceable opener or to an xdg-open child process, and
 * remembers it on success. Children are not waited for: their ids go on a shared list that later
 * launches sweep. A refused address, a failed launch or a std::exception from the opener ends in a
 * warning and false.
 */
#include "engine/services/platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/log.h"

extern char** environ;

namespace ev {

namespace {
Platform::UrlOpener& Opener() {
  static Platform::UrlOpener opener;
  return opener;
}
// Launchers that have not ended yet; reaped on later calls so none lingers as a zombie.
std::vector<pid_t>& Pending() {
  static std::vector<pid_t> pids;
  return pids;
}
void ReapFinished() {
  auto& pids = Pending();
  for (size_t i = 0; i < pids.size();) {
    int status = 0;
    // WNOHANG gives 0 while the child still runs; its id once ended, or -1 on error, drops the
    // entry. After an erase the next id moves into slot i, so i stays.
    if (waitpid(pids[i], &status, WNOHANG) != 0) pids.erase(pids.begin() + i);
    else ++i;
  }
}
}  // namespace

bool Platform::IsOpenableUrl(const std::string& url) {
  std::string rest;
  if (url.rfind("https://", 0) == 0) rest = url.substr(8);
  else if (url.rfind("http://", 0) == 0) rest = url.substr(7);
  else return false;
  if (rest.empty() || rest[0] == '/' || rest[0] == '-') return false;
  // Read as unsigned, UTF-8 bytes above 0x7f pass; as negative signed values they would count as
  // control characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

void Platform::SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

bool Platform::SpawnXdgOpen(const std::string& url) {
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so rc, not errno, goes to strerror.
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  ReapFinished();
  if (rc != 0) {
    Log::Warning(std::string("xdg-open did not start (") + std::strerror(rc) + ")");
    return false;
  }
  // xdg-open hands the page to the browser and ends soon; never wait for it in a frame.
  Pending().push_back(pid);
  return true;
}

bool Platform::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning("Not opening \"" + url + "\": only http and https addresses are opened");
    return false;
  }
  Log::Info("Opening " + url);
  bool ok = false;
  try {
    ok = Opener() ? Opener()(url) : SpawnXdgOpen(url);
  } catch (const std::exception& e) {
    Log::Warning("Could not open " + url + ": " + e.what());
    ok = false;
  }
  if (ok) lastOpened = url;
  else Log::Warning("Could not open " + url + "; play goes on");
  return ok;
}

void Platform::RequestQuit() {
  if (!quitRequested) Log::Info("Quit requested");
  quitRequested = true;
}

}  // namespace ev
