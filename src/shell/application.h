#pragma once

#include <gtk/gtk.h>

#include <array>
#include <csignal>
#include <memory>
#include <vector>

#include "core/app_record.h"
#include "core/glib_ptr.h"
#include "core/result.h"
#include "shell/window.h"

namespace marzelis::shell {

class Application;
[[noreturn]] void run(Application& application);

// The GTK application and its windows, built from the application record.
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

  // The signals that end the run from outside (a terminal's Ctrl+C, the
  // session's end, a terminal's hang-up). Taken in this order when several
  // come in one turn of the loop: a Ctrl+C that a SIGTERM follows at once is
  // the one the run ends by.
  static constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

  // A signal that ends the run as closing every window does, so that nothing
  // of it stays; a second one, while that close has not ended the run, ends
  // it at once, by the first.
  struct EndingSignal {
    Application* application;
    int number;
  };
  void end_on_signals();
  static gboolean on_ending_signal(gpointer data) noexcept;

  GObjectPtr<GtkApplication> application_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::array<EndingSignal, kEndingSignals.size()> ending_signals_{};
  int ended_by_ = 0;  // the signal that ended the run, if one did
};

// Gives the engine its runtime folder, registers the application, which ends
// on the ending signals, and creates, shows and centres every configured
// window with its web view loading its page. Running off the main thread or a
// failed registration ends the process through the fatal report; a bad window
// label is the error returned.
Result<std::unique_ptr<Application>> build(const AppRecord& record);

// Runs the event loop until the last window is gone, removes the engine's
// runtime folder, then exits the process with the loop's status. After one
// of the ending signals, which closes every window, the process ends by that
// signal once all is removed, as it would have without the program's
// handling; after a second one before that, at once, by the first, with the
// runtime folder removed first.
[[noreturn]] void run(Application& application);

}  // namespace marzelis::shell
