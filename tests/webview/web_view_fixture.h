#pragma once

// A real web view in a real GTK window, for tests that run on the display of
// tests/harness/with-display. Each test gets a fresh window; load() puts the
// shell's own page view in it (a fresh web view and web context, the app
// scheme serving the table given) and spins the main loop until the page has
// loaded or failed, navigate() does the same for another address in that
// view, and evaluate() runs script in the page and hands back its result.
// A test fails when its web process ends without the test having announced
// it, and when the view or its context outlives the test.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_origin.h"
#include "core/asset_table.h"
#include "core/glib_ptr.h"
#include "core/line_sink.h"
#include "core/sandbox_verdict.h"
#include "shell/page_view.h"

namespace marzelis::testing {

inline gboolean keep_ticking(gpointer) { return G_SOURCE_CONTINUE; }

// Spins the default main context until `done` holds; false after `seconds`.
inline bool spin_until(const std::function<bool()>& done, double seconds = 20) {
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
  // Wakes the loop now and then, so the deadline is seen even when nothing happens.
  const guint tick = g_timeout_add(20, keep_ticking, nullptr);
  bool held = true;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) {
      held = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return held;
}

inline void spin_for(double seconds) {
  const gint64 until = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
  spin_until([&] { return g_get_monotonic_time() > until; }, seconds + 1);
}

// The sandbox verdict of this test process, worked out once as the program
// works out its own.
inline SandboxVerdict& sandbox() {
  static SandboxVerdict verdict;
  return verdict;
}

// A weak pointer to a GObject. GObject clears it when the object is disposed:
// a widget when it is destroyed, any other object when its last reference goes.
class WeakPointer {
 public:
  explicit WeakPointer(gpointer object) : object_(object) {
    g_object_add_weak_pointer(G_OBJECT(object_), &object_);
  }
  ~WeakPointer() {
    if (object_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(object_), &object_);
  }
  WeakPointer(const WeakPointer&) = delete;
  WeakPointer& operator=(const WeakPointer&) = delete;

  bool cleared() const { return object_ == nullptr; }

 private:
  gpointer object_;
};

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 1280, 720);
    gtk_widget_show_all(window_);
  }

  void TearDown() override {
    std::optional<WeakPointer> view_left;
    std::optional<WeakPointer> context;
    if (page_) {
      g_signal_handlers_disconnect_by_data(view(), this);
      view_left.emplace(view());
      context.emplace(webkit_web_view_get_context(view()));
    }
    if (window_ != nullptr) {
      gtk_widget_destroy(window_);
    }
    resources_.clear();
    page_.reset();
    spin_for(0.05);
    // Nothing of the shell's may keep the view or its context once the window
    // and the fixture have let the view go.
    if (view_left) {
      EXPECT_TRUE(spin_until([&] { return view_left->cleared(); }, 5))
          << "the web view outlived the window";
      EXPECT_TRUE(spin_until([&] { return context->cleared(); }, 5))
          << "the web view's context outlived the window";
    }
  }

  // Lets the web process end during the test: any other end of it fails the
  // test, since the page's recovery would load the page again quietly.
  void announce_web_process_deaths() { deaths_announced_ = true; }

  // Null until load().
  WebKitWebView* view() const { return page_ ? page_->web_view() : nullptr; }
  GtkWindow* window() const { return GTK_WINDOW(window_); }

  // Puts a page view serving `table` with `policy` into the window and loads
  // `url`, once a test; true once the load has finished without failing.
  bool load(const AssetTable& table, std::optional<std::string_view> policy,
            std::string_view url = kAppOrigin) {
    page_ = std::make_unique<shell::PageView>(shell::PageSetup{
        .assets = table,
        .policy = policy,
        .url = std::string(url),
        .sandbox = sandbox(),
        .sink = view_lines_,
    });
    gtk_container_add(GTK_CONTAINER(window_), page_->widget());
    // Every security-policy violation of the page, as "<directive> <blocked URI>".
    const auto script = webkit_user_script_new(
        "window.__violations = [];"
        "document.addEventListener('securitypolicyviolation',"
        "  (e) => window.__violations.push(e.effectiveDirective + ' ' + e.blockedURI));",
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
        nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view()),
                                           script);
    webkit_user_script_unref(script);
    g_signal_connect(view(), "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view(), "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view(), "resource-load-started", G_CALLBACK(on_resource_load_started), this);
    g_signal_connect(view(), "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    gtk_widget_show_all(window_);
    return loaded([&] { page_->load(); });
  }

  // Loads `uri` in the view that load() put in the window; true once the
  // load has finished without failing.
  bool navigate(const std::string& uri) {
    return loaded([&] { webkit_web_view_load_uri(view(), uri.c_str()); });
  }

  // The error of the last failed load, as "domain/code: message", if it failed.
  const std::optional<std::string>& load_error() const { return load_error_; }

  // Runs `body` as the body of an async function in the page. A string
  // result comes back as it is, any other value as JSON; nothing when the
  // script throws (the message is in script_error()) or does not finish.
  std::optional<std::string> evaluate(std::string_view body, double seconds = 20) {
    struct Call {
      bool done = false;
      std::optional<std::string> result;
      std::string error;
    } call;
    webkit_web_view_call_async_javascript_function(
        view(), std::string(body).c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* call = static_cast<Call*>(data);
          GError* raw_error = nullptr;
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(source), result, &raw_error);
          const GErrorPtr error(raw_error);
          if (value == nullptr) {
            call->error = error ? error->message : "no result";
          } else {
            gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value)
                                                     : jsc_value_to_json(value, 0);
            call->result = text == nullptr ? "undefined" : text;
            g_free(text);
            g_object_unref(value);
          }
          call->done = true;
        },
        &call);
    if (!spin_until([&] { return call.done; }, seconds)) {
      // The callback still holds &call: wait for it before `call` goes away.
      spin_until([&] { return call.done; }, 600);
      script_error_ = "timed out";
      return std::nullopt;
    }
    script_error_ = call.error;
    return call.result;
  }

  const std::string& script_error() const { return script_error_; }

  // Spins until the expression `condition` is true in the page.
  bool wait_for(std::string_view condition, double seconds = 20) {
    const std::string body = "return Boolean(" + std::string(condition) + ");";
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
    while (g_get_monotonic_time() < deadline) {
      if (evaluate(body) == "true") return true;
      spin_for(0.05);
    }
    return false;
  }

  // The MIME type that the web view received for the last load of `uri`
  // (the document or any resource it loaded), or nothing before a response.
  std::optional<std::string> response_type(std::string_view uri) const {
    for (auto it = resources_.rbegin(); it != resources_.rend(); ++it) {
      if (webkit_web_resource_get_uri(it->get()) != uri) continue;
      WebKitURIResponse* response = webkit_web_resource_get_response(it->get());
      const gchar* type =
          response == nullptr ? nullptr : webkit_uri_response_get_mime_type(response);
      return type == nullptr ? std::nullopt : std::optional<std::string>(type);
    }
    return std::nullopt;
  }

  // The security-policy violations that the page has reported so far.
  std::string violations() { return evaluate("return window.__violations;").value_or("unknown"); }

  // Where the page view writes its lines: the asset fallback, the unconfined
  // web process, the refused reload.
  LineSink view_lines_ = write_to_stderr;

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<WebViewTest*>(data)->finished_ = true;
  }

  // Starts a load and spins until it has finished.
  bool loaded(const std::function<void()>& start) {
    finished_ = false;
    load_error_.reset();
    start();
    return spin_until([&] { return finished_; }) && !load_error_;
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                 gpointer data) {
    static_cast<WebViewTest*>(data)->load_error_ = std::string(g_quark_to_string(error->domain)) +
                                                   "/" + std::to_string(error->code) + ": " +
                                                   error->message;
    // Handled: the engine's own error page would be one more load, which
    // the next load of a test would cancel or take for its own.
    return TRUE;
  }

  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer data) {
    if (static_cast<WebViewTest*>(data)->deaths_announced_) return;
    ADD_FAILURE() << "the web process ended unannounced ("
                  << (reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
                                                                           : "terminated")
                  << ")";
  }

  static void on_resource_load_started(WebKitWebView*, WebKitWebResource* resource,
                                       WebKitURIRequest*, gpointer data) {
    static_cast<WebViewTest*>(data)->resources_.push_back(retain(resource));
  }

  GtkWidget* window_ = nullptr;
  std::unique_ptr<shell::PageView> page_;
  std::vector<GObjectPtr<WebKitWebResource>> resources_;
  bool finished_ = false;
  bool deaths_announced_ = false;
  std::optional<std::string> load_error_;
  std::string script_error_;
};

}  // namespace marzelis::testing
