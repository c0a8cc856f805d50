// The page's look in the engine users get: the compiled-in page in a real web
// view, brought into a state and drawn as a snapshot of the whole document,
// compared with golden pictures taken from the page as it should look. Where
// the whole document fits in the view, what the X screen shows of the view is
// compared with the same picture first: the engine's way onto the screen (with
// or without its compositor) must not change the look either. Only anti-aliasing
// may differ: a channel may move by a few levels and a few pixels at glyph
// edges may move further. Each render is written to the build folder, so a
// failing picture can be looked at (and taken as the new golden one when the
// look changed on purpose).

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/asset_table.h"
#include "web_view_fixture.h"

namespace marzelis::testing {
namespace {

constexpr int kChannelTolerance = 26;
constexpr int kPixelsBeyondTolerance = 40;

// One state of tests/shared/look-states.json, the table that the Chromium test
// of the page draws as well (web/testing/lookStates.ts describes its fields).
struct LookCase {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<int> registers;
  int fields = 0;
  bool calculate = false;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

// The states, in the table's order, made into rows by the build.
const std::vector<LookCase> kLookStates = {
#include "look-states.inc"
};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The number of pixels whose colour differs from the golden picture's by more
// than the tolerance in any channel; -1 when the sizes differ.
long differing_pixels(cairo_surface_t* shot, cairo_surface_t* golden) {
  const int width = cairo_image_surface_get_width(shot);
  const int height = cairo_image_surface_get_height(shot);
  if (width != cairo_image_surface_get_width(golden) ||
      height != cairo_image_surface_get_height(golden)) {
    return -1;
  }
  cairo_surface_flush(shot);
  cairo_surface_flush(golden);
  long count = 0;
  for (int y = 0; y < height; ++y) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot));
    const auto* b = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(golden) + y * cairo_image_surface_get_stride(golden));
    for (int x = 0; x < width; ++x) {
      for (int shift = 0; shift < 32; shift += 8) {
        const int da = static_cast<int>((a[x] >> shift) & 0xff);
        const int db = static_cast<int>((b[x] >> shift) & 0xff);
        if (std::abs(da - db) > kChannelTolerance) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

class PageLook : public WebViewTest, public ::testing::WithParamInterface<LookCase> {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    const LookCase& look = GetParam();
    gtk_window_resize(window(), look.width, look.height);
    // The page view fills the window, so the page lays out at this size from the start.
    ASSERT_TRUE(spin_until([&] {
      GtkAllocation size;
      gtk_widget_get_allocation(GTK_WIDGET(window()), &size);
      return size.width == look.width && size.height == look.height;
    })) << "the window kept another size";
    ASSERT_TRUE(load(page_assets(), kAppPolicy)) << load_error().value_or("timeout");
    ASSERT_TRUE(wait_for("document.getElementById('outlined-input-0') !== null"))
        << "the page drew no field";
  }

  // What the X screen shows where the view is, read back from the server's
  // root window as a screenshot tool reads it, once two reads 100 ms apart
  // agree: the last frame may still be on its way to the screen.
  Surface on_screen() {
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(view()), &area);
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view())), &x, &y);
    const auto read = [&] {
      Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height),
                      cairo_surface_destroy);
      GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x + area.x,
                                                     y + area.y, area.width, area.height);
      if (pixels != nullptr) {
        cairo_t* cr = cairo_create(surface.get());
        gdk_cairo_set_source_pixbuf(cr, pixels, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        g_object_unref(pixels);
      }
      return surface;
    };
    Surface last = read();
    for (int tries = 0; tries < 50; ++tries) {
      spin_for(0.1);
      Surface now = read();
      if (differing_pixels(now.get(), last.get()) == 0) return now;
      last = std::move(now);
    }
    return last;
  }

  // Brings the page to rest: nothing focused, every font settled, the
  // transitions that the blur started ended and two frames passed. A scroll
  // area whose content grew shows its overlay scrollbars for a while, then
  // fades them out; drawn without the compositor, they are in the snapshot
  // as well, and at times they stay up to a few seconds. So when a state
  // grew a scroll area, the page is given that time too.
  void settle(bool scroll_areas_grew) {
    EXPECT_TRUE(
        evaluate("document.activeElement?.blur();"
                 "await document.fonts.ready;"
                 "await new Promise(requestAnimationFrame);"
                 "await Promise.all(document.getAnimations().map((a) => a.finished));"
                 "await new Promise(requestAnimationFrame);"
                 "await new Promise(requestAnimationFrame);"
                 "return true;"));
    if (scroll_areas_grew) spin_for(6);
  }

  // The whole document drawn by the engine.
  Surface snapshot() {
    struct Call {
      bool done = false;
      cairo_surface_t* surface = nullptr;
    } call;
    webkit_web_view_get_snapshot(
        view(), WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* call = static_cast<Call*>(data);
          call->surface =
              webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          call->done = true;
        },
        &call);
    spin_until([&] { return call.done; }, 600);
    return {call.surface, cairo_surface_destroy};
  }
};

// Registers are set the way the page's own input handling takes an edit
// (the input's value, then an input event), buttons pressed by a click on the
// element itself: no pointer, no focus and no ripple stays behind.
constexpr std::string_view kSetRegister =
    "const input = document.getElementById('outlined-input-' + index);"
    "const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;"
    "set.call(input, String(value));"
    "input.dispatchEvent(new Event('input', { bubbles: true }));"
    "return input.value;";

TEST_P(PageLook, MatchesItsGoldenPicture) {
  const LookCase& look = GetParam();
  const int fields = std::max(look.fields, static_cast<int>(look.registers.size()));
  for (int i = 1; i < fields; ++i) {
    ASSERT_TRUE(evaluate("document.querySelector('[role=button]').click(); return true;"));
    ASSERT_TRUE(
        wait_for("document.getElementById('outlined-input-" + std::to_string(i) + "') !== null"));
  }
  for (std::size_t i = 0; i < look.registers.size(); ++i) {
    const std::string value = std::to_string(look.registers[i]);
    ASSERT_EQ(evaluate("const index = " + std::to_string(i) + ", value = " + value + ";" +
                       std::string(kSetRegister)),
              value);
  }
  if (look.calculate) {
    ASSERT_TRUE(
        evaluate("[...document.querySelectorAll('[role=button]')]"
                 ".find((b) => b.textContent === 'Calcular memórias').click(); return true;"));
    ASSERT_TRUE(wait_for("document.querySelector('tbody td:nth-child(2)').textContent !== ''"));
  }

  settle(look.calculate || fields > 1);
  const std::filesystem::path out = std::filesystem::path(MARZELIS_LOOK_OUTPUT) / look.name;
  std::filesystem::create_directories(out.parent_path());
  const std::string golden_path = std::string(MARZELIS_LOOK_GOLDEN) + "/" + look.name + ".png";
  const Surface golden(cairo_image_surface_create_from_png(golden_path.c_str()),
                       cairo_surface_destroy);
  ASSERT_EQ(cairo_surface_status(golden.get()), CAIRO_STATUS_SUCCESS)
      << "no golden picture " << golden_path;

  // The screen first, with the page as it is.
  if (cairo_image_surface_get_width(golden.get()) == look.width &&
      cairo_image_surface_get_height(golden.get()) == look.height) {
    const Surface screen = on_screen();
    ASSERT_EQ(cairo_surface_write_to_png(screen.get(), (out.string() + "-screen.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    EXPECT_LE(differing_pixels(screen.get(), golden.get()), kPixelsBeyondTolerance)
        << "the screen differs from " << golden_path << "; it shows " << out.string()
        << "-screen.png";
  }

  const Surface shot = snapshot();
  ASSERT_NE(shot.get(), nullptr) << "no snapshot";
  ASSERT_EQ(cairo_surface_write_to_png(shot.get(), (out.string() + ".png").c_str()),
            CAIRO_STATUS_SUCCESS);
  const long differing = differing_pixels(shot.get(), golden.get());
  EXPECT_NE(differing, -1) << "the page was drawn at another size than " << golden_path;
  EXPECT_LE(differing, kPixelsBeyondTolerance)
      << "pixels differ from " << golden_path << "; the render is " << out.string() << ".png";
}

// An unread table would leave no state to draw, and no failing test.
TEST(LookStates, AreRead) {
  ASSERT_FALSE(kLookStates.empty()) << "no state in tests/shared/look-states.json";
  for (const LookCase& look : kLookStates) {
    EXPECT_FALSE(look.name.empty() || look.width <= 0 || look.height <= 0 || look.fields <= 0)
        << "a state of tests/shared/look-states.json lacks a name or a size: " << look.name;
  }
}

INSTANTIATE_TEST_SUITE_P(States, PageLook, ::testing::ValuesIn(kLookStates),
                         [](const ::testing::TestParamInfo<LookCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace marzelis::testing
