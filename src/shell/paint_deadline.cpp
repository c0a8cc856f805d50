#include "shell/paint_deadline.h"

#include <string_view>

namespace marzelis::shell {
namespace {

// How often to look again while the page's document is still being parsed and
// its deferred script has not run.
constexpr guint kParsingRetryMs = 25;

// The page's state: "parsing", "drawn" when no style sheet holds the paint,
// or else how many milliseconds the parsed page has waited for one. A link
// whose sheet is null is still loading.
constexpr const char* kCheck = R"js((() => {
  const navigation = performance.getEntriesByType("navigation")[0];
  if (navigation === undefined || navigation.domContentLoadedEventEnd === 0) return "parsing";
  const links = document.querySelectorAll('link[rel~="stylesheet"]');
  if (!Array.prototype.some.call(links, (link) => link.sheet === null && link.media !== "not all")) {
    return "drawn";
  }
  return performance.now() - navigation.domContentLoadedEventEnd;
})())js";

// Sets every style sheet still loading aside: for a sheet whose media match
// nothing the engine holds no paint, and loads it on at a low priority. When
// that load ends, the sheet gets its own media back and applies, its fonts
// with it; while the host does not answer, the link keeps "not all". (A
// disabled sheet would still hold the paint in this engine.)
constexpr const char* kRelease = R"js((() => {
  for (const link of document.querySelectorAll('link[rel~="stylesheet"]')) {
    if (link.sheet !== null || link.media === "not all") continue;
    const media = link.getAttribute("media");
    const restore = () => {
      if (media === null) link.removeAttribute("media"); else link.media = media;
    };
    link.addEventListener("load", restore, { once: true });
    link.addEventListener("error", restore, { once: true });
    link.media = "not all";
  }
})())js";

// Both run in a world of the shell's own, so nothing the page defines can
// change what they find or do.
constexpr const char* kWorld = "marzelis-paint-deadline";

}  // namespace

PaintDeadline::PaintDeadline(WebKitWebView* view) : view_(view) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

PaintDeadline::~PaintDeadline() {
  g_signal_handlers_disconnect_by_data(view_, this);
  disarm();
}

void PaintDeadline::arm(guint milliseconds) {
  timer_ = g_timeout_add(milliseconds, on_deadline, this);
}

void PaintDeadline::disarm() {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
  if (check_) g_cancellable_cancel(check_.get());
  check_.reset();
}

void PaintDeadline::on_load_changed(WebKitWebView*, WebKitLoadEvent event,
                                    PaintDeadline* self) noexcept {
  if (event == WEBKIT_LOAD_REDIRECTED) return;
  self->disarm();
  if (event == WEBKIT_LOAD_COMMITTED) self->arm(kParsingRetryMs);
}

gboolean PaintDeadline::on_deadline(gpointer data) noexcept {
  auto* self = static_cast<PaintDeadline*>(data);
  self->timer_ = 0;
  self->check_ = adopt(g_cancellable_new());
  webkit_web_view_evaluate_javascript(self->view_, kCheck, -1, kWorld, nullptr, self->check_.get(),
                                      on_checked, self);
  return G_SOURCE_REMOVE;
}

void PaintDeadline::on_checked(GObject* view, GAsyncResult* result, gpointer data) noexcept {
  GError* raw_error = nullptr;
  const GObjectPtr<JSCValue> answer(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
  const GErrorPtr error(raw_error);
  // Cancelled: the load ended or the view went, and `data` may be gone with it.
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<PaintDeadline*>(data);
  self->check_.reset();
  // Another error: the page is gone with its web process, and the next load
  // is bounded anew.
  if (!answer) return;
  if (jsc_value_is_number(answer.get())) {
    const double waited = jsc_value_to_double(answer.get());
    if (waited >= kPaintDeadlineMs) {
      webkit_web_view_evaluate_javascript(self->view_, kRelease, -1, kWorld, nullptr, nullptr,
                                          nullptr, nullptr);
    } else {
      self->arm(static_cast<guint>(kPaintDeadlineMs - waited) + 1);
    }
  } else if (jsc_value_is_string(answer.get())) {
    const GCharPtr state(jsc_value_to_string(answer.get()));
    if (std::string_view(state.get()) == "parsing") self->arm(kParsingRetryMs);
  }
}

}  // namespace marzelis::shell
