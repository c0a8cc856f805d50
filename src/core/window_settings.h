#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace marzelis {

// A path of the compiled-in page, served through the app scheme.
struct AppPath {
  std::string path;
};

// An absolute URL loaded as it stands.
struct ExternalUrl {
  std::string url;
};

using WindowPage = std::variant<AppPath, ExternalUrl>;

// One window as configured. Sizes and positions are logical pixels; an optional
// pair takes effect only when both of its halves are present.
struct WindowSettings {
  std::string label;
  WindowPage page;
  std::string title;
  double width = 0;
  double height = 0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  bool resizable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool file_drop = true;
};

struct PixelSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// The settings as the toolkit takes them: whole logical pixels.
struct WindowAttributes {
  std::string title;
  PixelSize size;
  std::optional<PixelSize> min_size;
  std::optional<PixelSize> max_size;
  std::optional<PixelPoint> position;
  bool center = false;
  bool resizable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool decorated = true;
  bool keep_above = false;
  bool skip_taskbar = false;
};

// Rounds half away from zero and clamps to the signed 32-bit range; NaN gives 0.
std::int32_t to_toolkit_pixels(double value);

WindowAttributes window_attributes(const WindowSettings& settings);

}  // namespace marzelis
