#include "shell/application.h"

#include <cstdlib>
#include <string>

#include "core/fatal_report.h"
#include "core/main_thread.h"
#include "core/url.h"
#include "core/window_label.h"
#include "shell/page_view.h"
#include "shell/sandbox.h"

namespace marzelis::shell {
namespace {

// Every window exists before the application activates, so activation has no
// work of ours to do; a handler must still be there, or the application warns.
void on_activate(GApplication*, gpointer) noexcept {}

struct PlannedWindow {
  const WindowSettings& settings;
  WindowAttributes attributes;
};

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

  auto app = std::make_unique<Application>(
      adopt(gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS)));
  GtkApplication* gtk_app = app->gtk_application();
  g_signal_connect(gtk_app, "activate", G_CALLBACK(on_activate), nullptr);
  GError* raw_error = nullptr;
  if (!g_application_register(G_APPLICATION(gtk_app), nullptr, &raw_error)) {
    const GErrorPtr error(raw_error);
    fatal_report("failed to initialise the toolkit's backend", error ? error->message : "");
  }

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

void run(Application& application) {
  // With no arguments the application activates as the loop starts.
  const int status = g_application_run(G_APPLICATION(application.gtk_application()), 0, nullptr);
  std::exit(status);
}

}  // namespace marzelis::shell
