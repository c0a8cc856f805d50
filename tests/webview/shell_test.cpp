// The shell in a real GTK window with a real web view, on the display that
// tests/harness/with-display provides.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app_record.h"
#include "core/asset_table.h"
#include "pack/built_asset_table.h"
#include "shell/application.h"
#include "web_view_fixture.h"

namespace marzelis::shell {
namespace {

constexpr std::array<std::uint8_t, WindowIconPixels::extent> kIcon = [] {
  std::array<std::uint8_t, WindowIconPixels::extent> pixels{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 0x20;
    pixels[i + 1] = 0x90;
    pixels[i + 2] = 0xf0;
    pixels[i + 3] = 0xff;
  }
  return pixels;
}();

// Takes the optional through the signal's user data, so it stays empty until the signal has come,
// and a test can tell a missing signal from a wrong reason.
void keep_reason(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                 std::optional<WebKitWebProcessTerminationReason>* out) {
  *out = reason;
}

// Must be connected only after the page has finished loading, since the remaining events of the
// first load would count as failures too.
void fail_on_load(WebKitWebView*, WebKitLoadEvent, gpointer) {
  ADD_FAILURE() << "the view loaded again while it closed";
}

using marzelis::testing::spin_for;
using marzelis::testing::spin_until;

// The size matters beyond this function: the window test and the centring test both repeat 1280
// and 720 as plain numbers.
WindowSettings main_like(WindowPage page) {
  WindowSettings w;
  w.label = "main";
  w.page = std::move(page);
  w.title = "Marzelis";
  w.width = 1280;
  w.height = 720;
  w.min_width = 800;
  w.min_height = 600;
  w.center = true;
  w.maximized = true;
  return w;
}

gboolean raise_sigint(gpointer) noexcept {
  std::raise(SIGINT);
  return G_SOURCE_REMOVE;
}

// SIGTERM, then SIGINT a second later: the second is raised from a timeout
// that the first one's adds, so the loop has turned, and handled SIGTERM,
// before it comes, however slowly the loop ran until then.
gboolean raise_sigterm_then_sigint(gpointer) noexcept {
  std::raise(SIGTERM);
  g_timeout_add(1000, raise_sigint, nullptr);
  return G_SOURCE_REMOVE;
}

// The session bus's daemon ended, then SIGINT a second later.
gboolean stop_the_bus_then_interrupt(gpointer bus) noexcept {
  g_test_dbus_stop(static_cast<GTestDBus*>(bus));
  g_timeout_add(1000, raise_sigint, nullptr);
  return G_SOURCE_REMOVE;
}

// A data: page, so the tests need no compiled-in table.
ExternalUrl data_page(std::string_view body) {
  // The body goes into the URL unescaped, so it must not contain '#', which would start a
  // fragment, or a stray '%'.
  return ExternalUrl{"data:text/html;charset=utf-8," + std::string(body)};
}

class Shell : public ::testing::Test {
 protected:
  AppRecord record(WindowSettings window) {
    return AppRecord{
        .config = {.package = {"Marzelis", "1.0.1"},
                   .windows = {std::move(window)},
                   .packaging = {},
                   .security_policy = std::nullopt},
        .package = {},
        .icon = kIcon,
        .assets = table_->table(),
    };
  }

  // Builds the shell for one window; the test goes on only when that worked.
  Window& open(WindowSettings window) {
    // The record is stored in the fixture before the build, so it stays in place for as long as
    // the application does.
    record_.emplace(record(std::move(window)));
    auto app = build(*record_);
    if (!app) {
      ADD_FAILURE() << app.error().description;
      // An ASSERT macro returns void and cannot be used in a function that returns a reference.
      // The exception ends the test body instead, after the error's description has been recorded.
      throw std::runtime_error("no shell");
    }
    app_ = std::move(*app);
    return app_->main_window();
  }

  // The main window's settings, not maximised, so its position shows.
  static WindowSettings restored(WindowPage page) {
    WindowSettings settings = main_like(std::move(page));
    settings.maximized = false;
    return settings;
  }

  // Destroys whatever top-level windows are left, including those a test made itself, such as the
  // drag source. It runs before the fixture's members are destroyed. The list is freed here, while
  // its windows are only borrowed, and the short spin lets the loop handle what the destruction
  // queued.
  void TearDown() override {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* w = toplevels; w; w = w->next) gtk_widget_destroy(GTK_WIDGET(w->data));
    g_list_free(toplevels);
    spin_for(0.1);
  }

  // The order of these members matters: they are destroyed in reverse, so the application goes
  // first, then the record it was built from, then the table that the record's assets come from.
  std::unique_ptr<const BuiltAssetTable> table_ = BuiltAssetTable::build({}, {});
  std::optional<AppRecord> record_;
  std::unique_ptr<Application> app_;
};

TEST_F(Shell, WindowHoldsAnEmptyMenuBarAboveAFocusedWebView) {
  Window& window = open(main_like(data_page("<p>hello</p>")));
  GtkWindow* gtk_window = window.gtk_window();

  EXPECT_STREQ(gtk_window_get_title(gtk_window), "Marzelis");
  EXPECT_TRUE(gtk_window_get_resizable(gtk_window));
  int width = 0, height = 0;
  // The default size is read because the window is to be maximised, so its current size would not
  // show the 1280 × 720 asked for.
  gtk_window_get_default_size(gtk_window, &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);

  GdkPixbuf* icon = gtk_window_get_icon(gtk_window);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  // Byte 1 is the green channel of the first pixel, which ties the window's icon to the pixels in
  // kIcon.
  EXPECT_EQ(gdk_pixbuf_get_pixels(icon)[1], 0x90);

  GtkWidget* box = gtk_bin_get_child(GTK_BIN(gtk_window));
  ASSERT_TRUE(GTK_IS_BOX(box));
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  ASSERT_EQ(g_list_length(children), 2u);
  GtkWidget* menu_bar = GTK_WIDGET(g_list_nth_data(children, 0));
  GtkWidget* view = GTK_WIDGET(g_list_nth_data(children, 1));
  g_list_free(children);
  ASSERT_TRUE(GTK_IS_MENU_BAR(menu_bar));
  GList* menu_items = gtk_container_get_children(GTK_CONTAINER(menu_bar));
  // GLib represents an empty list as a null pointer, so this means the menu bar has no items.
  EXPECT_EQ(menu_items, nullptr);
  g_list_free(menu_items);
  EXPECT_EQ(view, GTK_WIDGET(window.page().web_view()));
  gboolean expand = FALSE, fill = FALSE;
  // Expand and fill together give the view all the height that the menu bar leaves.
  gtk_box_query_child_packing(GTK_BOX(box), view, &expand, &fill, nullptr, nullptr);
  EXPECT_TRUE(expand);
  EXPECT_TRUE(fill);
  EXPECT_EQ(gtk_window_get_focus(gtk_window), view);

  WebKitSettings* settings = webkit_web_view_get_settings(window.page().web_view());
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));
  EXPECT_TRUE(webkit_settings_get_enable_webgl(settings));
  EXPECT_TRUE(webkit_settings_get_enable_page_cache(settings));

  // The window manager maximises the window in its own time, so the state is waited for.
  EXPECT_TRUE(spin_until([&] { return gtk_window_is_maximized(gtk_window); }));
}

TEST_F(Shell, TitleStaysWhenThePageChangesItsDocumentTitle) {
  Window& window = open(main_like(data_page("<script>document.title = 'Changed'</script>")));
  ASSERT_TRUE(spin_until([&] {
    // The title may be null until the page has set one, so it is checked before it becomes a
    // string_view.
    const char* title = webkit_web_view_get_title(window.page().web_view());
    return title && std::string_view(title) == "Changed";
  }));
  // An unwanted change cannot be waited for, so the loop runs a little longer to give one time to
  // reach the window.
  spin_for(0.2);
  EXPECT_STREQ(gtk_window_get_title(window.gtk_window()), "Marzelis");
}

TEST_F(Shell, CentresAWindowThatIsNotMaximised) {
  GtkWindow* window = open(restored(data_page("<p>centred</p>"))).gtk_window();

  GdkRectangle area;
  gdk_monitor_get_geometry(
      gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                        gtk_widget_get_window(GTK_WIDGET(window))),
      &area);
  // On a 1920 × 1080 monitor at 0,0 this gives x = 320 and y = 180.
  const int x = area.x + (area.width - 1280) / 2;
  const int y = area.y + (area.height - 720) / 2;
  int at_x = 0, at_y = 0;
  // The last position read is kept outside the lambda, so that a failure can print where the
  // window ended up.
  EXPECT_TRUE(spin_until([&] {
    gtk_window_get_position(window, &at_x, &at_y);
    return at_x == x && at_y == y;
  })) << "at "
      << at_x << "," << at_y << ", expected " << x << "," << y;
}

TEST_F(Shell, WebViewTakesTheFocusBackWhenTheWindowIsFocusedAgain) {
  Window& shell_window = open(restored(data_page("<p>focus</p>")));
  GtkWindow* window = shell_window.gtk_window();
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(window); }));

  // With the focus widget cleared, and checked again once the other window is active, a focused
  // view at the end can only come from the window becoming active again.
  gtk_window_set_focus(window, nullptr);
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show_all(other);
  gtk_window_present(GTK_WINDOW(other));
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(GTK_WINDOW(other)); }));
  ASSERT_EQ(gtk_window_get_focus(window), nullptr);

  gtk_window_present(window);
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(window); }));
  EXPECT_EQ(gtk_window_get_focus(window), GTK_WIDGET(shell_window.page().web_view()));
}

// The middle of a widget, in root window coordinates.
std::pair<int, int> centre_of(GtkWidget* widget) {
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  // A widget without its own GDK window reports its parent's, so its offset in that window must be
  // added. For example, such a widget at 10,20 sized 100 × 50, in a window whose origin is
  // 300,200, has its centre at 360,245.
  if (!gtk_widget_get_has_window(widget)) {
    x += a.x;
    y += a.y;
  }
  return {x + a.width / 2, y + a.height / 2};
}

void offer_dropped_file(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                        gpointer) {
  // Only the URI text travels in the drag. The array needs its closing null because the call takes
  // no length.
  const gchar* uris[] = {"file:///tmp/marzelis-dropped.html", nullptr};
  gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
}

TEST_F(Shell, DroppedFilesGoToTheShellAndThePageStays) {
  Window& window = open(restored(data_page("<p>drop here</p>")));
  WebKitWebView* view = window.page().web_view();
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(window.gtk_window()); }));
  ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(view); }));
  // Copied into a string, because the view owns the text and may replace it when it navigates.
  const std::string page = webkit_web_view_get_uri(view);
  ASSERT_NE(window.page().file_drop(), nullptr);
  std::vector<std::string> dropped;
  window.page().file_drop()->listen([&](const std::vector<std::string>& uris) { dropped = uris; });

  // A drag source beside the window, offering one file as a file manager does.
  GtkWidget* source = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(source), 200, 150);
  gtk_window_move(GTK_WINDOW(source), 0, 0);
  // An event box has its own GDK window, so it can receive the button press that starts the drag.
  GtkWidget* handle = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(source), handle);
  GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(handle, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(handle, "drag-data-get", G_CALLBACK(offer_dropped_file), nullptr);
  gtk_widget_show_all(source);
  ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(handle); }));
  // Mapped is GTK's own state; the window manager may still be placing the window, and the
  // coordinates taken next are fixed into the command.
  spin_for(0.3);

  // Drag with the real pointer, from the source into the middle of the web view.
  const auto [from_x, from_y] = centre_of(handle);
  const auto [to_x, to_y] = centre_of(GTK_WIDGET(view));
  // The first relative move takes the pointer past GTK's drag threshold with the button held, and
  // the last one gives the view another motion before the drop. The pauses let the loop handle
  // each step.
  const std::string drag =
      "xdotool mousemove " + std::to_string(from_x) + " " + std::to_string(from_y) +
      " mousedown 1 sleep 0.3 mousemove_relative 20 20 " + "sleep 0.3 mousemove " +
      std::to_string(to_x) + " " + std::to_string(to_y) +
      " sleep 0.5 mousemove_relative 10 10 sleep 0.5 mouseup 1";
  // Must be asynchronous: the drag's source and target both live in this process, so its main loop
  // has to run while the pointer moves.
  ASSERT_TRUE(g_spawn_command_line_async(drag.c_str(), nullptr));

  ASSERT_TRUE(spin_until([&] { return !dropped.empty(); }));
  EXPECT_EQ(dropped, std::vector<std::string>{"file:///tmp/marzelis-dropped.html"});
  // Leaves time for a navigation caused by the drop to show before the address is compared.
  spin_for(1.5);
  EXPECT_EQ(webkit_web_view_get_uri(view), page);
}

TEST_F(Shell, ClosingReleasesTheWindowTheWebViewAndTheApplication) {
  using marzelis::testing::WeakPointer;
  Window& window = open(main_like(data_page("<p>closing</p>")));
  ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(window.page().web_view()); }));
  // The weak pointers are taken while everything is alive, and they add no owner that would itself
  // keep the objects from being released.
  const WeakPointer gtk_window(window.gtk_window());
  const WeakPointer view(window.page().web_view());
  const WeakPointer context(webkit_web_view_get_context(window.page().web_view()));
  const WeakPointer application(app_->gtk_application());
  // The view's web process ends with it, and the page is not loaded again.
  std::optional<WebKitWebProcessTerminationReason> ended;
  g_signal_connect(window.page().web_view(), "web-process-terminated", G_CALLBACK(keep_reason),
                   &ended);
  g_signal_connect(window.page().web_view(), "load-changed", G_CALLBACK(fail_on_load), nullptr);

  // The close button's way: the window and the view in it are destroyed.
  gtk_window_close(window.gtk_window());
  EXPECT_TRUE(spin_until([&] { return gtk_window.cleared() && view.cleared(); }));
  // An empty optional compares unequal to the reason, so this also fails when the signal never
  // came.
  EXPECT_EQ(ended, WEBKIT_WEB_PROCESS_TERMINATED_BY_API);
  // With no window left the loop ends at once, as in the program; the
  // application lives on until its owner drops it.
  EXPECT_EQ(g_application_run(G_APPLICATION(app_->gtk_application()), 0, nullptr), 0);
  EXPECT_FALSE(application.cleared());

  // The context and the application are expected to go only after this owner is dropped; the
  // window reference must not be used from here on.
  app_.reset();
  EXPECT_TRUE(spin_until([&] { return context.cleared(); }, 5)) << "the web view was kept";
  EXPECT_TRUE(spin_until([&] { return application.cleared(); }, 5)) << "the application was kept";
}

// The space makes the label invalid. The final check needs every earlier window to be gone, which
// TearDown sees to, since it looks at all top-level windows of the process.
TEST_F(Shell, BadLabelIsAnErrorAndNoWindowIsMade) {
  WindowSettings settings = main_like(data_page(""));
  settings.label = "main window";
  const AppRecord r = record(settings);
  const auto app = build(r);
  ASSERT_FALSE(app);
  EXPECT_NE(app.error().description.find("main window"), std::string::npos);
  GList* toplevels = gtk_window_list_toplevels();
  EXPECT_EQ(toplevels, nullptr);
  g_list_free(toplevels);
}

TEST_F(Shell, BuildOffTheMainThreadAbortsWithTheReport) {
  // The threadsafe style starts the test binary afresh for the child instead of only forking,
  // which would carry over just the calling thread of a process that may have others running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const AppRecord r = record(main_like(data_page("")));
  // The abort ends only the child process. The parent checks both the signal and the message on
  // the child's standard error, so an abort for another reason fails the test.
  EXPECT_EXIT(std::thread([&] { (void)build(r); }).join(), ::testing::KilledBySignal(SIGABRT),
              "failed at start-up: the event loop must be created on the main thread");
}

// A close that does not end the run (the application is held here): a
// second ending signal ends it at once, by the first, and the engine's
// runtime folder is removed all the same.
TEST_F(Shell, ASecondEndingSignalEndsTheRunAtOnceByTheFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  namespace fs = std::filesystem;
  const fs::path runtime = ::testing::TempDir() + "shell-second-signal";
  const auto engine_folders = [&] {
    return std::ranges::count_if(
        fs::directory_iterator(runtime), [](const fs::directory_entry& entry) {
          return entry.path().filename().string().starts_with("marzelis-engine-");
        });
  };
  fs::remove_all(runtime);
  fs::create_directories(runtime);
  EXPECT_EXIT(
      {
        g_setenv("XDG_RUNTIME_DIR", runtime.c_str(), TRUE);
        open(main_like(data_page("<p>held</p>")));
        if (engine_folders() != 1) std::_Exit(3);
        g_application_hold(G_APPLICATION(app_->gtk_application()));
        g_timeout_add(100, raise_sigterm_then_sigint, nullptr);
        alarm(30);
        run(*app_);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(engine_folders(), 0);
  fs::remove_all(runtime);
}

// The session bus that the application registered on goes away (a bus
// started for the program, which a Ctrl+C in its terminal ends too): the run
// goes on, and ends by the signal that comes after.
TEST_F(Shell, TheSessionBusGoingAwayLeavesTheRunToItsSignals) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The test bus unsets DISPLAY, which the window needs.
        const std::string display = g_getenv("DISPLAY");
        GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus);
        g_setenv("DISPLAY", display.c_str(), TRUE);
        open(main_like(data_page("<p>on a bus</p>")));
        if (g_application_get_dbus_connection(G_APPLICATION(app_->gtk_application())) == nullptr)
          std::_Exit(3);
        g_timeout_add(100, stop_the_bus_then_interrupt, bus);
        alarm(30);
        run(*app_);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace marzelis::shell
