// The desktop notification service against a real D-Bus: the test starts a private session
// bus (dbus-daemon) and a small notification server on it that records what it is asked,
// then drives the service the game installs in the window. Its own test binary, because the
// process keeps one session-bus connection for good once libnotify has made it.
#include <gtest/gtest.h>

#ifdef EMBERVAULT_HAS_LIBNOTIFY
#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/notify/libnotify_service.h"
#include "engine/wall_clock.h"

// Handed to posix_spawnp so that the daemon inherits this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace ev {
namespace {

namespace fs = std::filesystem;

// A private session bus for this process, started once and stopped at exit.
class PrivateBus {
 public:
  // The first call runs the constructor and so starts the daemon. A failed start is not tried
  // again: later calls return the same object, with Up() false and the reason in Why().
  static PrivateBus& Get() {
    static PrivateBus bus;
    return bus;
  }
  // The address is assigned only after a complete line was read from the daemon, so each failing
  // path leaves it empty.
  bool Up() const { return !address.empty(); }
  const std::string& Address() const { return address; }
  const std::string& Why() const { return why; }

 private:
  PrivateBus() {
    // The process id in the name keeps test processes that run side by side out of each other's
    // directory.
    dir = fs::temp_directory_path() / ("ev_bus_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path config = dir / "bus.conf";
    // No service directories: nothing is started on demand, so only our server answers.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir="
                          << dir.string()
                          << "</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/>"
                             "<allow receive_sender=\"*\"/></policy></busconfig>\n";
    // The daemon reports its address through this pipe: the write end becomes its standard output,
    // and --print-address=1 makes it print to that descriptor.
    int out[2];
    if (::pipe(out) != 0) {
      why = "no pipe for dbus-daemon";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Its complaints about this sandbox's limits are not the test's business.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string configArg = "--config-file=" + config.string();
    // With --nofork the spawned process stays the daemon itself, so pid is the one that Stop has
    // to signal and wait for. The strings behind argv must live until the spawn call returns.
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()),
                    const_cast<char*>("--nofork"), const_cast<char*>("--nopidfile"),
                    const_cast<char*>("--print-address=1"), nullptr};
    const int rc = posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
      ::close(out[0]);
      // A failed spawn leaves pid unspecified, and Stop would signal any positive value.
      pid = -1;
      why = "dbus-daemon cannot be started (is the dbus package installed?)";
      return;
    }
    std::string line;
    // Reads byte by byte up to the newline. The 5000 ms apply to each wait, not to the whole line.
    // The parent has closed its copy of the write end, so a daemon that dies early gives end of
    // file, and the loop ends without waiting out the time.
    pollfd p{out[0], POLLIN, 0};
    char c = 0;
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1) line += c;
    ::close(out[0]);
    // A line without its newline may be a cut-off address, so it counts as a failure too.
    if (line.empty() || line.back() != '\n') {
      why = "dbus-daemon printed no address within 5 s";
      Stop();
      return;
    }
    line.pop_back();
    address = line;
    std::atexit([] { Get().Stop(); });
  }
  // SIGTERM is followed by waitpid so that the child is reaped and has finished with the directory
  // before it is removed. Resetting pid keeps a repeated call from signalling a process id that
  // may belong to another process by then.
  void Stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  pid_t pid = -1;
  fs::path dir;
  std::string address, why;
};

// The notification server: org.freedesktop.Notifications on its own connection and thread,
// recording every Notify and CloseNotification.
class RecordingServer {
 public:
  // Holds copies of the strings, because those read from a D-Bus message are gone once the message
  // is freed.
  struct Shown {
    uint32_t id = 0;
    std::string app, summary, body, category;
  };

  // The thread starts in the body, when the mutex and the other members already exist. The wait
  // ends on success, on failure or after 5 s, so the caller has to ask Owned() for the outcome.
  explicit RecordingServer(const std::string& address) {
    thread = std::thread([this, address] { Run(address); });
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(5), [this] { return state != State::STARTING; });
  }
  ~RecordingServer() {
    if (loop) g_main_loop_quit(loop);
    if (thread.joinable()) thread.join();
  }
  bool Owned() {
    std::lock_guard lock(mutex);
    return state == State::OWNED;
  }
  // Returns a copy made under the lock, so the test can go through it while the server thread
  // keeps recording.
  std::vector<Shown> Notified() {
    std::lock_guard lock(mutex);
    return notified;
  }
  std::vector<uint32_t> Closed() {
    std::lock_guard lock(mutex);
    return closed;
  }
  // lastId is left alone, so notification ids keep rising from test to test and an old id is not
  // handed out again.
  void Clear() {
    std::lock_guard lock(mutex);
    notified.clear();
    closed.clear();
  }
  // Gives the name up (or takes it again); answers once the bus has done it.
  void SetOwned(bool own) {
    GMainContext* ctx = context;
    struct Job {
      RecordingServer* self;
      bool own;
    };
    // Queues the call on the server thread's context, so the name changes hands on the thread that
    // serves the connection. The job is on the heap because it may outlive this function if the
    // wait below times out; the last callback deletes it.
    g_main_context_invoke_full(
        ctx, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* job = static_cast<Job*>(data);
          job->self->CallBus(job->own ? "RequestName" : "ReleaseName", job->own);
          return G_SOURCE_REMOVE;
        },
        new Job{this, own}, [](gpointer data) { delete static_cast<Job*>(data); });
    std::unique_lock lock(mutex);
    // For own == false any state but OWNED ends the wait, FAILED included. If the state already
    // matches, this returns at once, and the queued request then gets the "already" reply, which
    // leaves the state as it was.
    changed.wait_for(lock, std::chrono::seconds(5), [&] { return (state == State::OWNED) == own; });
  }

 private:
  enum class State { STARTING, OWNED, RELEASED, FAILED };
  // GDBus checks incoming arguments against these signatures before it calls OnCall. The format
  // strings used there must therefore stay in step with this text: Notify takes s, u, s, s, s, as,
  // a{sv} and i.
  static constexpr const char* kXml =
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
      "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
      "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
      "<arg type='u' direction='out'/></method>"
      "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
      "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
      "</interface></node>";

  // The whole life of the server thread. Its own context becomes the thread default before the
  // object is registered, because GDBus delivers method calls to the context that was the default
  // at registration.
  void Run(const std::string& address) {
    context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    // A separate connection instead of the process's shared one, so requests from the service
    // really travel over the bus. The message bus flag makes it say hello to the daemon, without
    // which it could not own a name.
    connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GDBusNodeInfo* info = connection ? g_dbus_node_info_new_for_xml(kXml, &error) : nullptr;
    if (info) {
      static const GDBusInterfaceVTable vtable = {&RecordingServer::OnCall, nullptr, nullptr, {}};
      g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", info->interfaces[0], &vtable,
                                        this, nullptr, &error);
      // The name is claimed after the object is registered, so a client that sees an owner also
      // finds the object. Calls that arrive before the loop runs wait in the context.
      CallBus("RequestName", true);
    } else {
      // Wakes the constructor at once, which would otherwise sit out its 5 s.
      SetState(State::FAILED);
    }
    if (error) g_error_free(error);
    loop = g_main_loop_new(context, FALSE);
    // Without the interface description there is nothing to serve, so the thread goes straight on
    // to the cleanup.
    if (info) g_main_loop_run(loop);
    if (info) g_dbus_node_info_unref(info);
    if (connection) {
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // Runs on the server thread and blocks it for up to 5 s. A failed call gives a null reply, which
  // counts as FAILED. Because queueing is refused, a name held by someone else is answered with 3,
  // which matches neither accepted value and so fails as well.
  void CallBus(const char* method, bool own) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        own ? g_variant_new("(su)", "org.freedesktop.Notifications", 4u /* do not queue */)
            : g_variant_new("(s)", "org.freedesktop.Notifications"),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    uint32_t result = 0;
    if (reply) {
      g_variant_get(reply, "(u)", &result);
      g_variant_unref(reply);
    }
    // RequestName: 1 = now the owner, 4 = already the owner; ReleaseName: 1 = released, 2 = not held.
    const bool done = reply && (result == 1 || result == (own ? 4u : 2u));
    SetState(!done ? State::FAILED : own ? State::OWNED : State::RELEASED);
  }

  // The state changes under the lock, so a waiter cannot miss it between its check and its sleep.
  // Notifying after the unlock spares the woken thread from blocking on the mutex.
  void SetState(State s) {
    {
      std::lock_guard lock(mutex);
      state = s;
    }
    changed.notify_all();
  }

  static void OnCall(GDBusConnection* conn, const gchar*, const gchar* path, const gchar* iface, const gchar* method,
                     GVariant* params, GDBusMethodInvocation* call, gpointer data) {
    auto* self = static_cast<RecordingServer*>(data);
    const std::string m = method;
    if (m == "GetServerInformation") {
      g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "EmberTestServer", "Embervault", "1.0", "1.2"));
    } else if (m == "GetCapabilities") {
      // The ^as format reads a C array up to its null entry, so the closing nullptr is required.
      const gchar* caps[] = {"body", nullptr};
      g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
    } else if (m == "Notify") {
      const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
      guint32 replaces = 0;
      gint32 timeout = 0;
      GVariant *actions = nullptr, *hints = nullptr;
      // Formats with & lend pointers into params, which is why the strings are copied into Shown.
      // Formats with @ hand out new references, which are released below.
      g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
      Shown s;
      s.app = app;
      s.summary = summary;
      s.body = body;
      const gchar* category = nullptr;
      // A note without this hint keeps an empty category.
      if (g_variant_lookup(hints, "category", "&s", &category)) s.category = category;
      g_variant_unref(actions);
      g_variant_unref(hints);
      {
        std::lock_guard lock(self->mutex);
        // A non-zero id asks to replace that notification and is kept. Otherwise the counter is
        // raised first, so the first id is 1 and 0 stays free to mean "replaces nothing".
        s.id = replaces ? replaces : ++self->lastId;
        self->notified.push_back(s);
      }
      // The reply goes out after the note is recorded, so a client that waits for it finds the
      // note in Notified() straight away.
      g_dbus_method_invocation_return_value(call, g_variant_new("(u)", s.id));
    } else if (m == "CloseNotification") {
      guint32 id = 0;
      g_variant_get(params, "(u)", &id);
      {
        std::lock_guard lock(self->mutex);
        self->closed.push_back(id);
      }
      // The signal leaves on the same connection before the reply, so the client receives them in
      // that order.
      g_dbus_connection_emit_signal(conn, nullptr, path, iface, "NotificationClosed", g_variant_new("(uu)", id, 3u),
                                    nullptr);
      g_dbus_method_invocation_return_value(call, nullptr);
    } else {
      g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.UnknownMethod", method);
    }
  }

  std::thread thread;
  // Set by Run before the state leaves STARTING, so SetOwned can use it once the constructor has
  // seen that change.
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  GDBusConnection* connection = nullptr;
  // Guards state, lastId and both lists, which the server thread writes and the test thread reads.
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::STARTING;
  uint32_t lastId = 0;
  std::vector<Shown> notified;
  std::vector<uint32_t> closed;
};

class LibnotifyServiceTest : public ::testing::Test {
 protected:
  // The address must be in the environment before the session connection is first asked for, since
  // GLib looks it up at that moment and then shares the connection. Without a bus nothing is set
  // up here, and SetUp skips each test.
  static void SetUpTestSuite() {
    PrivateBus& bus = PrivateBus::Get();
    if (!bus.Up()) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    // The process's session connection must survive the bus going away at exit.
    if (GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_set_exit_on_close(c, FALSE);
      g_object_unref(c);
    }
    if (!server) server = new RecordingServer(bus.Address());  // lives for the process
  }
  void SetUp() override {
    if (!PrivateBus::Get().Up()) GTEST_SKIP() << "No private D-Bus session bus: " << PrivateBus::Get().Why();
    ASSERT_NE(server, nullptr);
    // A test may have given the name up, so it is claimed again before each one; recorded calls
    // are cleared afterwards so that counts start at zero.
    server->SetOwned(true);
    ASSERT_TRUE(server->Owned()) << "the test server could not take org.freedesktop.Notifications";
    server->Clear();
    clock.Set(SimulatedWallClock::DefaultStart());
    WallClock::SetCurrent(&clock);
  }
  // The clock is a member of the fixture and dies with it, so the global pointer must be reset
  // first.
  void TearDown() override { WallClock::SetCurrent(nullptr); }

  // An inSeconds of 0 puts the fire time at the present moment, which makes the note due as soon
  // as it is sent.
  static Notification Note(const std::string& title, double inSeconds, const SimulatedWallClock& clock) {
    Notification n;
    n.channel = "default";
    n.title = title;
    n.text = title + " text";
    n.fireTime = AddSeconds(clock.UtcNow(), inSeconds);
    return n;
  }

  static inline RecordingServer* server = nullptr;
  SimulatedWallClock clock;
};

TEST_F(LibnotifyServiceTest, DueNotesAreShownHeldOnesWaitAndCancellingClosesAndDrops) {
  std::string why;
  std::unique_ptr<NotificationService> service = CreateLibnotifyService("Embervault", "/nowhere/icon.svg", why);
  ASSERT_NE(service, nullptr) << why;
  EXPECT_EQ(service->Describe(), "desktop notifications (libnotify)");

  ASSERT_TRUE(service->Send(Note("Now", 0, clock)));
  ASSERT_TRUE(service->Send(Note("Later", 600, clock)));
  ASSERT_TRUE(service->Send(Note("Much later", 7200, clock)));
  // Just the due note has reached the server; the other two are held inside the service until a
  // Pump at or after their time.
  std::vector<RecordingServer::Shown> shown = server->Notified();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].app, "Embervault");
  EXPECT_EQ(shown[0].summary, "Now");
  EXPECT_EQ(shown[0].body, "Now text");
  EXPECT_EQ(shown[0].category, "default");  // the channel

  clock.Advance(599);
  service->Pump(clock.UtcNow());
  EXPECT_EQ(server->Notified().size(), 1u) << "a second early";
  // The clock now stands exactly at the fire time, 600 s after the start, and that already counts
  // as due.
  clock.Advance(1);
  service->Pump(clock.UtcNow());
  shown = server->Notified();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].summary, "Later");

  // Coming back: both shown ones are closed, the held one never appears.
  service->CancelAll();
  std::vector<uint32_t> closed = server->Closed();
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0], shown[0].id);
  EXPECT_EQ(closed[1], shown[1].id);
  // The clock reaches 7800 s, past the 7200 s of "Much later", so that note would appear here if
  // CancelAll had kept it.
  clock.Advance(7200);
  service->Pump(clock.UtcNow());
  EXPECT_EQ(server->Notified().size(), 2u);
}

TEST_F(LibnotifyServiceTest, WithoutABusOrAServerThereIsNoServiceAndTheReasonIsGiven) {
  const std::string address = PrivateBus::Get().Address();
  std::string why;
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(CreateLibnotifyService("Embervault", "", why), nullptr);
  EXPECT_EQ(why, "no D-Bus session bus");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  // The bus stays up and only the name loses its owner, which must give a different reason from a
  // missing bus.
  server->SetOwned(false);
  ASSERT_FALSE(server->Owned());
  // Emptied so that the text of the earlier attempt cannot satisfy the next check.
  why.clear();
  EXPECT_EQ(CreateLibnotifyService("Embervault", "", why), nullptr);
  EXPECT_EQ(why, "no notification service on the session bus");

  // The server coming back is found by the next attempt.
  server->SetOwned(true);
  why.clear();
  EXPECT_NE(CreateLibnotifyService("Embervault", "", why), nullptr) << why;
}

}  // namespace
}  // namespace ev

#else

// Keeps one test in the binary, so such a build reports a skip with its reason instead of running
// nothing.
TEST(LibnotifyServiceTest, NeedsTheWindowBuildWithLibnotify) {
  GTEST_SKIP() << "Built without libnotify: the desktop notification service is not part of this build";
}

#endif
