#pragma once

#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <vector>

#include "core/app_record.h"
#include "core/glib_ptr.h"
#include "core/result.h"
#include "shell/window.h"

namespace marzelis::shell {

class Application;
[[noreturn]] void run(Application& application);

// The GTK application and its windows, built from the application record,
// and the engine's runtime folder of the run.
class Application {
 public:
  explicit Application(GObjectPtr<GtkApplication> application);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  GtkApplication* gtk_application() const { return application_.get(); }
  // The first configured window; its page is already loading.
  Window& main_window() const { return *windows_.front(); }

 private:
  friend Result<std::unique_ptr<Application>> build(const AppRecord& record);
  friend void run(Application& application);

  // A signal that ends the run as closing every window does.
  struct EndingSignal {
    Application* application;
    int number;
  };
  static gboolean on_ending_signal(gpointer data) noexcept;

  GObjectPtr<GtkApplication> application_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::array<EndingSignal, 3> ending_signals_{};
  int ended_by_ = 0;  // the signal that ended the run, if one did
};

// Registers the application and creates, shows and centres every configured
// window with its web view loading its page. Running off the main thread or a
// failed registration ends the process through the fatal report; a bad window
// label is the error returned.
Result<std::unique_ptr<Application>> build(const AppRecord& record);

// Runs the event loop until the last window is gone, removes the engine's
// runtime folder, then exits the process with the loop's status; after
// SIGTERM, SIGINT or SIGHUP, which close every window, the process ends by
// that signal once all is removed, as it would have without the program's
// handling.
[[noreturn]] void run(Application& application);

}  // namespace marzelis::shell
