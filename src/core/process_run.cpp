#include "core/process_run.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "core/glib_ptr.h"

namespace marzelis {
namespace {

constexpr std::size_t kErrorTextKept = 4096;

// One run's wait, spun on a main context of its own that is the calling
// thread's default meanwhile: the run's callbacks reach the thread that waits,
// whichever it is, and no other loop of the program is turned from here.
struct Wait {
  bool ended = false;
  bool timed_out = false;
  GBytesPtr error_output;
};

void on_communicated(GObject* process, GAsyncResult* result, gpointer data) noexcept {
  auto* wait = static_cast<Wait*>(data);
  GBytes* error_output = nullptr;
  g_subprocess_communicate_finish(G_SUBPROCESS(process), result, nullptr, &error_output, nullptr);
  wait->error_output.reset(error_output);
  wait->ended = true;
}

gboolean on_limit(gpointer data) noexcept {
  static_cast<Wait*>(data)->timed_out = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

RunEnd run_with_limit(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  std::vector<const char*> args;
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);

  const GMainContextPtr context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  GError* raw_error = nullptr;
  const GObjectPtr<GSubprocess> process(
      g_subprocess_newv(args.data(),
                        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                      G_SUBPROCESS_FLAGS_STDERR_PIPE),
                        &raw_error));
  if (!process) {
    g_main_context_pop_thread_default(context.get());
    const GErrorPtr error(raw_error);
    return {RunEnd::Kind::not_started, 0, error->message};
  }

  Wait wait;
  const GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  g_subprocess_communicate_async(process.get(), nullptr, cancellable.get(), on_communicated, &wait);
  const AttachedSourcePtr timer(g_timeout_source_new(static_cast<guint>(limit.count())));
  g_source_set_callback(timer.get(), on_limit, &wait, nullptr);
  g_source_attach(timer.get(), context.get());
  while (!wait.ended && !wait.timed_out) g_main_context_iteration(context.get(), TRUE);
  if (!wait.ended) {
    // Killed, and the read of its output given up: a child it left behind
    // may still hold the pipe open.
    g_subprocess_force_exit(process.get());
    g_cancellable_cancel(cancellable.get());
    while (!wait.ended) g_main_context_iteration(context.get(), TRUE);
    g_subprocess_wait(process.get(), nullptr, nullptr);
  }
  g_main_context_pop_thread_default(context.get());

  RunEnd end;
  if (wait.error_output) {
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(wait.error_output.get(), &size));
    end.error_text.assign(bytes, std::min(size, kErrorTextKept));
  }
  if (wait.timed_out) {
    end.kind = RunEnd::Kind::timed_out;
  } else if (g_subprocess_get_if_signaled(process.get())) {
    end.kind = RunEnd::Kind::signalled;
    end.code = g_subprocess_get_term_sig(process.get());
  } else {
    end.code = g_subprocess_get_exit_status(process.get());
  }
  return end;
}

}  // namespace marzelis
