// A real web view whose app scheme serves a table that cannot produce its
// entry document: every load that needs it fails with the scheme's own error,
// nothing crashes, and the table's other entries are still served.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app_origin.h"
#include "core/asset_table.h"
#include "core/glib_ptr.h"
#include "pack/brotli_encoder.h"
#include "pack/built_asset_table.h"
#include "shell/page_view.h"
#include "web_view_fixture.h"

namespace marzelis::shell {
namespace {

using marzelis::testing::spin_until;

constexpr std::string_view kRobots = "User-agent: *\nDisallow:\n";

struct LoadOutcome {
  bool finished = false;
  std::optional<std::string> error;  // "domain/code: message" of a failed load
};

struct ViewEvents {
  LoadOutcome load;
  bool web_process_ended = false;
};

void on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  static_cast<ViewEvents*>(data)->load.error = std::string(g_quark_to_string(error->domain)) + "/" +
                                               std::to_string(error->code) + ": " + error->message;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<ViewEvents*>(data)->load.finished = true;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<ViewEvents*>(data)->web_process_ended = true;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

class EntryDocumentFault : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

  void SetUp() override {
    window_ = retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    gtk_widget_show_all(GTK_WIDGET(window_.get()));
  }

  void TearDown() override {
    if (page_) g_signal_handlers_disconnect_by_data(page_->web_view(), &events_);
    gtk_widget_destroy(GTK_WIDGET(window_.get()));
  }

  // The shell's page view serving `table` at the bare origin, in the window, loading.
  WebKitWebView* show(const AssetTable& table) {
    page_ = std::make_unique<PageView>(PageSetup{.assets = table,
                                                 .policy = "default-src 'self'",
                                                 .url = std::string(kAppOrigin),
                                                 .sandbox = marzelis::testing::sandbox()});
    WebKitWebView* view = page_->web_view();
    gtk_container_add(GTK_CONTAINER(window_.get()), page_->widget());
    gtk_widget_show_all(GTK_WIDGET(window_.get()));
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &events_);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &events_);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     &events_);
    page_->load();
    return view;
  }

  // Runs the main loop until the current load has finished, for at most 30 s.
  LoadOutcome wait_for_load() {
    EXPECT_TRUE(spin_until([this] { return events_.load.finished; }, 30))
        << "the load did not finish";
    return std::exchange(events_.load, {});
  }

  // Serves `table`, then checks that the entry document and any fallback to
  // it fail while another entry is served.
  void expect_only_the_entry_document_fails(const AssetTable& table) {
    const std::string origin(kAppOrigin);
    const std::string failure =
        std::string(g_quark_to_string(G_FILE_ERROR)) + "/0: Could not get requested file.";
    WebKitWebView* view = show(table);
    EXPECT_EQ(wait_for_load().error, failure) << origin;
    for (const std::string& uri : {origin + "/index.html", origin + "/nothing/here?x=1"}) {
      webkit_web_view_load_uri(view, uri.c_str());
      EXPECT_EQ(wait_for_load().error, failure) << uri;
    }
    const std::string robots = origin + "/robots.txt";
    webkit_web_view_load_uri(view, robots.c_str());
    EXPECT_EQ(wait_for_load().error, std::nullopt) << robots;
    EXPECT_FALSE(events_.web_process_ended);
  }

  // Declared first, so that a built table outlives the view that serves it.
  std::unique_ptr<const BuiltAssetTable> built_;
  GObjectPtr<GtkWindow> window_;
  std::unique_ptr<PageView> page_;
  ViewEvents events_;
};

TEST_F(EntryDocumentFault, CompiledInTableWithoutEntryDocument) {
  const AssetTable& table = page_assets();
  ASSERT_EQ(table.find("/index.html"), nullptr);
  ASSERT_NE(table.find("/robots.txt"), nullptr);
  expect_only_the_entry_document_fails(table);
}

TEST_F(EntryDocumentFault, EntryDocumentThatDoesNotDecode) {
  std::vector<std::uint8_t> cut = brotli_compress(bytes_of("<!doctype html><title>x</title>"));
  cut.resize(cut.size() / 2);
  built_ = BuiltAssetTable::build(
      {{"/index.html", cut, {}}, {"/robots.txt", brotli_compress(bytes_of(kRobots)), {}}}, {});
  ASSERT_TRUE(built_);
  expect_only_the_entry_document_fails(built_->table());
}

}  // namespace
}  // namespace marzelis::shell
