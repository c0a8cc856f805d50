// LD_PRELOAD shim that reports a web view's start-up milestones to the
// start-up runner, so that the shipped program needs no hook of its own.
//
// It stands in for webkit_web_view_load_uri: before the first load it
// connects to the view's load-changed signal (load committed, load finished)
// and adds a user script with a message handler that reports page ready (the
// first content committed into the mount element "root") and first frame (two
// animation frames later), and then what each key did (see kPageScript). Each report is one line
// "<milestone> <monotonic ms>" on the file descriptor named by MARZELIS_BENCH_FD; ready also
// carries the page's own time from its "script-start" mark, where the page sets one.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr const char* kHandler = "marzelisBench";

// Runs at document start in the top frame. A MutationObserver sees the first
// commit into the mount element, whatever draws it (a component runtime or
// plain DOM calls).
constexpr const char* kPageScript = R"js((() => {
  const post = (text) => window.webkit.messageHandlers.marzelisBench.postMessage(text);
  const observer = new MutationObserver(() => {
    const root = document.getElementById("root");
    if (root === null || root.firstChild === null) return;
    observer.disconnect();
    const ready = performance.now();
    const start = performance.getEntriesByName("script-start")[0];
    post("ready " + (start === undefined ? "-" : (ready - start.startTime).toFixed(3)));
    requestAnimationFrame(() => requestAnimationFrame(() => post("frame")));
  });
  observer.observe(document, { childList: true, subtree: true });
  // What a key did, reported at the next frame, the one that draws it: the
  // focus coming to an element (with the number of fields on the page), a
  // field's new text.
  const later = (text) => requestAnimationFrame(() => post(text));
  document.addEventListener("focusin", (event) => {
    const e = event.target;
    const name = e.id || e.getAttribute("aria-label") || e.textContent.trim() || e.tagName;
    later("focus " + document.querySelectorAll("input").length + " " + name);
  }, true);
  document.addEventListener("input", (event) => later("input " + event.target.value), true);
})();)js";

int report_fd = -1;
bool loaded = false;

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void report(const std::string& milestone, const std::string& extra = "") {
  if (report_fd < 0) return;
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", now_ms());
  const std::string line = milestone + " " + time + (extra.empty() ? "" : " " + extra) + "\n";
  [[maybe_unused]] const ssize_t written = write(report_fd, line.data(), line.size());
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) noexcept {
  static bool committed = false;
  static bool finished = false;
  if (event == WEBKIT_LOAD_COMMITTED && !committed) {
    committed = true;
    report("committed");
  } else if (event == WEBKIT_LOAD_FINISHED && !finished) {
    finished = true;
    report("finished");
  }
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) noexcept {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  const std::string message = text;
  g_free(text);
  const auto space = message.find(' ');
  report(message.substr(0, space), space == std::string::npos ? "" : message.substr(space + 1));
}

void watch(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content, (std::string("script-message-received::") + kHandler).c_str(),
                   G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, kHandler);
  WebKitUserScript* script =
      webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// Takes the descriptor, and keeps the shim and the descriptor out of the
// engine's child processes.
__attribute__((constructor)) void take_report_fd() {
  if (const char* fd = std::getenv("MARZELIS_BENCH_FD")) {
    report_fd = std::atoi(fd);
    fcntl(report_fd, F_SETFD, FD_CLOEXEC);
  }
  unsetenv("MARZELIS_BENCH_FD");
  unsetenv("LD_PRELOAD");
}

}  // namespace

extern "C" void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  using LoadUri = void (*)(WebKitWebView*, const gchar*);
  static const auto real = reinterpret_cast<LoadUri>(dlsym(RTLD_NEXT, "webkit_web_view_load_uri"));
  if (!loaded) {
    loaded = true;
    watch(view);
  }
  real(view, uri);
}
