// The shell in a real GTK window with a real web view, on the display that
// tests/gtk/with-display provides.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "core/app_record.h"
#include "core/asset_table.h"
#include "shell/application.h"
#include "tests/gtk/web_view_fixture.h"

namespace marzelis::shell {
namespace {

// The array holds 4096 bytes, which is 32 x 32 pixels of four bytes each. Each pixel gets the same
// four bytes, with different values per channel, so the window test can recognise the second byte,
// 0x90, in the icon it reads back.
constexpr std::array<std::uint8_t, 4096> kIcon = [] {
  std::array<std::uint8_t, 4096> pixels{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 0x20;
    pixels[i + 1] = 0x90;
    pixels[i + 2] = 0xf0;
    pixels[i + 3] = 0xff;
  }
  return pixels;
}();

using marzelis::testing::spin_for;
using marzelis::testing::spin_until;

// Both `center` and `maximized` are set here, so a test about the window's position has to turn
// `maximized` off first.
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

// A data: page, so the tests need no compiled-in table.
ExternalUrl data_page(std::string_view body) {
  return ExternalUrl{"data:text/html;charset=utf-8," + std::string(body)};
}

class Shell : public ::testing::Test {
 protected:
  // The record's assets come from `table_`, a fixture member that outlives the test body and
  // TearDown. The icon comes from a constant with static lifetime.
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

  // Runs after the locals of the test body are gone and destroys whatever toplevels remain, such
  // as the second window of the focus test. GTK hands out a fresh list, so destroying windows does
  // not change the list being walked; the list itself must be freed here. The short spin lets the
  // main loop handle the pending events before the next test starts.
  void TearDown() override {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* w = toplevels; w; w = w->next) gtk_widget_destroy(GTK_WIDGET(w->data));
    g_list_free(toplevels);
    spin_for(0.1);
  }

  std::unique_ptr<const BuiltAssetTable> table_ = BuiltAssetTable::build({}, {});
};

TEST_F(Shell, WindowHoldsAnEmptyMenuBarAboveAFocusedWebView) {
  const AppRecord r = record(main_like(data_page("<p>hello</p>")));
  auto app = build(r);
  ASSERT_TRUE(app) << app.error().description;
  Window& window = (*app)->main_window();
  GtkWindow* gtk_window = window.gtk_window();

  EXPECT_STREQ(gtk_window_get_title(gtk_window), "Marzelis");
  EXPECT_TRUE(gtk_window_get_resizable(gtk_window));
  int width = 0, height = 0;
  gtk_window_get_default_size(gtk_window, &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);

  // The window keeps ownership of the returned pixbuf, so there is nothing to unref.
  GdkPixbuf* icon = gtk_window_get_icon(gtk_window);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  EXPECT_EQ(gdk_pixbuf_get_pixels(icon)[1], 0x90);

  GtkWidget* box = gtk_bin_get_child(GTK_BIN(gtk_window));
  ASSERT_TRUE(GTK_IS_BOX(box));
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  ASSERT_EQ(g_list_length(children), 2u);
  GtkWidget* menu_bar = GTK_WIDGET(g_list_nth_data(children, 0));
  GtkWidget* view = GTK_WIDGET(g_list_nth_data(children, 1));
  // Frees just the list cells; the menu bar and the view still belong to the box and stay usable
  // below.
  g_list_free(children);
  ASSERT_TRUE(GTK_IS_MENU_BAR(menu_bar));
  GList* menu_items = gtk_container_get_children(GTK_CONTAINER(menu_bar));
  // GTK returns a null list for a container without children, and freeing null is allowed.
  EXPECT_EQ(menu_items, nullptr);
  g_list_free(menu_items);
  EXPECT_EQ(view, GTK_WIDGET(window.web_view()));
  gboolean expand = FALSE, fill = FALSE;
  gtk_box_query_child_packing(GTK_BOX(box), view, &expand, &fill, nullptr, nullptr);
  EXPECT_TRUE(expand);
  EXPECT_TRUE(fill);
  EXPECT_EQ(gtk_window_get_focus(gtk_window), view);

  WebKitSettings* settings = webkit_web_view_get_settings(window.web_view());
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));
  EXPECT_TRUE(webkit_settings_get_enable_webgl(settings));
  EXPECT_TRUE(webkit_settings_get_enable_page_cache(settings));

  // The window manager grants the maximised state asynchronously, so the test has to run the loop
  // until it arrives.
  EXPECT_TRUE(spin_until([&] { return gtk_window_is_maximized(gtk_window); }));
}

TEST_F(Shell, TitleStaysWhenThePageChangesItsDocumentTitle) {
  const AppRecord r = record(main_like(data_page("<script>document.title = 'Changed'</script>")));
  auto app = build(r);
  ASSERT_TRUE(app) << app.error().description;
  Window& window = (*app)->main_window();
  // The web view's own title must change first, otherwise the check on the window title would pass
  // before the script had run. The title can be null while the page is still loading.
  ASSERT_TRUE(spin_until([&] {
    const char* title = webkit_web_view_get_title(window.web_view());
    return title && std::string_view(title) == "Changed";
  }));
  // Gives a late title change time to reach the window, since an unchanged title cannot be waited
  // for.
  spin_for(0.2);
  EXPECT_STREQ(gtk_window_get_title(window.gtk_window()), "Marzelis");
}

TEST_F(Shell, CentresAWindowThatIsNotMaximised) {
  WindowSettings settings = main_like(data_page("<p>centred</p>"));
  settings.maximized = false;
  const AppRecord r = record(settings);
  auto app = build(r);
  ASSERT_TRUE(app) << app.error().description;
  GtkWindow* window = (*app)->main_window().gtk_window();

  GdkRectangle area;
  gdk_monitor_get_geometry(
      gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                        gtk_widget_get_window(GTK_WIDGET(window))),
      &area);
  // The monitor's origin counts too, as it need not be at 0,0. On a 1920 x 1080 monitor at the
  // origin the expected position is (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
  const int x = area.x + (area.width - 1280) / 2;
  const int y = area.y + (area.height - 720) / 2;
  int at_x = 0, at_y = 0;
  EXPECT_TRUE(spin_until([&] {
    gtk_window_get_position(window, &at_x, &at_y);
    return at_x == x && at_y == y;
  })) << "at "
      << at_x << "," << at_y << ", expected " << x << "," << y;
}

TEST_F(Shell, WebViewTakesTheFocusBackWhenTheWindowIsFocusedAgain) {
  WindowSettings settings = main_like(data_page("<p>focus</p>"));
  settings.maximized = false;
  const AppRecord r = record(settings);
  auto app = build(r);
  ASSERT_TRUE(app) << app.error().description;
  GtkWindow* window = (*app)->main_window().gtk_window();
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(window); }));

  // Clears the focus widget so that the final check cannot pass on the focus the view got at
  // start-up. The second window then takes the activation away, which makes presenting the first
  // one a real focus-in.
  gtk_window_set_focus(window, nullptr);
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show_all(other);
  gtk_window_present(GTK_WINDOW(other));
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(GTK_WINDOW(other)); }));
  ASSERT_EQ(gtk_window_get_focus(window), nullptr);

  gtk_window_present(window);
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(window); }));
  EXPECT_EQ(gtk_window_get_focus(window), GTK_WIDGET((*app)->main_window().web_view()));
}

TEST_F(Shell, BadLabelIsAnErrorAndNoWindowIsMade) {
  WindowSettings settings = main_like(data_page(""));
  settings.label = "main window";
  const AppRecord r = record(settings);
  const auto app = build(r);
  ASSERT_FALSE(app);
  EXPECT_NE(app.error().description.find("main window"), std::string::npos);
  GList* toplevels = gtk_window_list_toplevels();
  // Holds only if earlier tests left no toplevel behind, which TearDown takes care of.
  EXPECT_EQ(toplevels, nullptr);
  g_list_free(toplevels);
}

TEST_F(Shell, BuildOffTheMainThreadAbortsWithTheReport) {
  // The threadsafe style runs the test binary again for the child instead of carrying on from a
  // bare fork, which matters once GTK and WebKit have started threads in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const AppRecord r = record(main_like(data_page("")));
  EXPECT_EXIT(std::thread([&] { (void)build(r); }).join(), ::testing::KilledBySignal(SIGABRT),
              "failed at start-up: the event loop must be created on the main thread");
}

}  // namespace
}  // namespace marzelis::shell
