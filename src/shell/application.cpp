#include "shell/application.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "core/engine_runtime.h"
#include "core/environment.h"
#include "core/fatal_report.h"
#include "core/main_thread.h"
#include "core/sandbox_verdict.h"
#include "core/url.h"
#include "core/window_label.h"
#include "shell/page_view.h"

namespace marzelis::shell {
namespace {

// Every window exists before the application activates, so activation has no
// work of ours to do; a handler must still be there, or the application warns.
void on_activate(GApplication*, gpointer) noexcept {}

struct PlannedWindow {
  const WindowSettings& settings;
  WindowAttributes attributes;
};

// The engine's runtime folder of the run: a file static, so that it lasts as
// long as the process. The toolkit ends the process itself, through exit(),
// when its start cannot open the display; a static's destructor runs then too.
// An abort (the fatal report) or a signal's default action ends the process
// with no destructor: the folder then stays, unlocked, and the next start
// removes it.
std::unique_ptr<EngineRuntimeFolder>& engine_runtime() {
  static std::unique_ptr<EngineRuntimeFolder> folder;
  return folder;
}

// Gives the engine a runtime folder of the program's own, so that what it
// leaves there goes with the run. GLib must take it before anything asks for
// the runtime folder, the toolkit's start among them. Where it cannot be made,
// the run goes on without it and writes nothing: the engine then uses the
// runtime folder itself, as in any program that embeds it; the page, its
// sandbox and the window are the same, and what is lost, the removal of the
// engine's files with the run, is nothing the user could mend (a home on a
// network file system with no runtime folder, say).
void take_engine_runtime_folder() {
  engine_runtime() = EngineRuntimeFolder::make(user_runtime_folder());
  if (engine_runtime() && !set_glib_runtime_folder(engine_runtime()->path()))
    engine_runtime().reset();
}

// Registering the application starts the toolkit, which reads its rendering
// mode then, once. "image": the window's frames are painted in the program's
// own memory and sent to the X server finished, not composed in a pixmap of
// the server's. Engines from 2.54 on redraw the whole web view for each frame
// the page changes; composed on the server, where there is no GPU (virtual
// and remote displays), every frame cost the X server about 25 ms of CPU time.
// The user's own choice of mode stands, and the engine's processes, started
// later, inherit the environment as it was.
void start_toolkit(GtkApplication* application) {
  GError* raw_error = nullptr;
  bool registered = false;
  with_environment("GDK_RENDERING", "image", false, [&] {
    registered = g_application_register(G_APPLICATION(application), nullptr, &raw_error) != FALSE;
  });
  if (!registered) {
    const GErrorPtr error(raw_error);
    fatal_report("failed to initialise the toolkit's backend", error ? error->message : "");
  }
}

// The session bus that the application registered on may go away while the
// run goes on: the run ends by its signals and its windows, never by the bus.
// The bus's library would end the process by raising a SIGTERM when the bus
// goes. A bus started for the program (where the session has none) is in the
// process group of the program's terminal, and a Ctrl+C ends it too: that
// SIGTERM then came right after the Ctrl+C's SIGINT and was, now and then,
// handled before it, ending the run as if terminated.
void keep_running_without_the_bus(GtkApplication* application) {
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application));
  if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
}

// Ends the process by `number` as its default action would, with the engine's
// runtime folder removed first, since the signal ends it with no exit.
[[noreturn]] void end_by_signal(int number) {
  engine_runtime().reset();
  std::signal(number, SIG_DFL);
  std::raise(number);
  std::_Exit(128 + number);  // not reached: the default action of each ends the process
}

}  // namespace

Application::Application(GObjectPtr<GtkApplication> application)
    : application_(std::move(application)) {}

Result<std::unique_ptr<Application>> build(const AppRecord& record) {
  std::vector<PlannedWindow> planned;
  for (const WindowSettings& settings : record.config.windows) {
    if (auto error = check_window_label(settings.label)) return *error;
    planned.push_back({settings, window_attributes(settings)});
  }
  if (planned.empty()) return Error{"the configuration names no window"};

  if (!is_main_thread()) {
    fatal_report("the event loop must be created on the main thread", "");
  }

  take_engine_runtime_folder();
  auto app = std::make_unique<Application>(
      adopt(gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS)));
  app->end_on_signals();
  GtkApplication* gtk_app = app->gtk_application();
  g_signal_connect(gtk_app, "activate", G_CALLBACK(on_activate), nullptr);
  start_toolkit(gtk_app);
  keep_running_without_the_bus(gtk_app);

  // Worked out once, for every page view; the first one's set-up starts the probe.
  SandboxVerdict sandbox;
  for (const PlannedWindow& plan : planned) {
    auto window = std::make_unique<Window>(gtk_app, plan.attributes, record.icon);
    if (plan.attributes.center) window->center();
    PageView& page = window->attach_page(std::make_unique<PageView>(PageSetup{
        .assets = record.assets,
        .policy = record.config.security_policy,
        .url = page_url(plan.settings.page),
        .sandbox = sandbox,
        .file_drop = plan.settings.file_drop,
    }));
    page.load();
    app->windows_.push_back(std::move(window));
  }
  return app;
}

void Application::end_on_signals() {
  for (std::size_t i = 0; const int number : kEndingSignals) {
    ending_signals_[i] = {this, number};
    g_unix_signal_add(number, on_ending_signal, &ending_signals_[i++]);
  }
}

gboolean Application::on_ending_signal(gpointer data) noexcept {
  const auto* ending = static_cast<const EndingSignal*>(data);
  Application& application = *ending->application;
  // The close the first one started has not ended the run: it ends now, by
  // the first, which says why it ended.
  if (application.ended_by_ != 0) end_by_signal(application.ended_by_);
  application.ended_by_ = ending->number;
  for (const auto& window : application.windows_) gtk_window_close(window->gtk_window());
  return G_SOURCE_CONTINUE;
}

void run(Application& application) {
  // With no arguments the application activates as the loop starts.
  const int status = g_application_run(G_APPLICATION(application.gtk_application()), 0, nullptr);
  if (application.ended_by_ != 0) end_by_signal(application.ended_by_);
  engine_runtime().reset();
  // Nothing of the run is left to remove: from here a signal ends the process
  // at once, should the rest of its exit hang.
  for (const int number : Application::kEndingSignals) std::signal(number, SIG_DFL);
  std::exit(status);
}

}  // namespace marzelis::shell
