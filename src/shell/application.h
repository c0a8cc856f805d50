#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "core/app_record.h"
#include "core/glib_ptr.h"
#include "core/result.h"
#include "shell/window.h"

namespace marzelis::shell {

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

  GObjectPtr<GtkApplication> application_;
  std::vector<std::unique_ptr<Window>> windows_;
};

// Registers the application and creates, shows and centres every configured
// window with its web view loading its page. Running off the main thread or a
// failed registration ends the process through the fatal report; a bad window
// label is the error returned.
Result<std::unique_ptr<Application>> build(const AppRecord& record);

// Runs the event loop until the last window is gone, then exits the process
// with the loop's status.
[[noreturn]] void run(Application& application);

}  // namespace marzelis::shell
