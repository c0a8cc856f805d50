// The process entry: builds the constant application record and hands it to the shell.

#include <glib.h>

#include <string>
#include <utility>

#include "core/app_origin.h"
#include "core/app_record.h"
#include "core/asset_table.h"
#include "core/crash_line.h"
#include "core/fatal_report.h"
#include "core/window_icon.h"
#include "shell/application.h"

namespace {

using namespace marzelis;

constexpr std::string_view kProductName = "Marzelis";
// The release and the id come from the build, which reads them from the metainfo.
constexpr std::string_view kVersion = MARZELIS_VERSION;
constexpr std::string_view kAppId = MARZELIS_APP_ID;
constexpr std::string_view kDevServer = "http://127.0.0.1:1420";

// A compiled-in value that does not parse ends start-up.
template <class T>
T parsed(Result<T> result) {
  if (!result) fatal_report("a compiled-in value does not parse", result.error().description);
  return std::move(*result);
}

WindowSettings main_window() {
  WindowSettings w;
  w.label = "main";
  w.page = AppPath{"index.html"};
  w.title = std::string(kProductName);
  w.width = 1280;
  w.height = 720;
  w.min_width = 800;
  w.min_height = 600;
  w.center = true;
  w.resizable = true;
  w.maximized = true;
  w.fullscreen = false;
  w.visible = true;
  w.decorations = true;
  w.always_on_top = false;
  w.skip_taskbar = false;
  w.file_drop = true;
  return w;
}

Configuration configuration() {
  return Configuration{
      .package = {std::string(kProductName), std::string(kVersion)},
      .windows = {main_window()},
      .packaging = {.bundle_identifier = std::string(kAppId),
                    .bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                     "icons/icon.icns", "icons/icon.ico", "icons/icon.png"},
                    .page_build_dir = "../build",
                    .dev_server = parsed(parse_url(kDevServer))},
      .security_policy = std::string(kAppPolicy),
  };
}

PackageInfo package_info() {
  return PackageInfo{
      .name = std::string(kProductName),
      .version = parsed(parse_semver(kVersion)),
      .authors = "The Marzelis developers",
      .description = "Converte memórias ModBus para formatos",
  };
}

}  // namespace

int main() {
  // Desktops match the window to its desktop entry by WM_CLASS, which the toolkit
  // takes from the program name: fix it, whatever name the process was started by.
  g_set_prgname("marzelis");
  g_set_application_name(kProductName.data());
  const AppRecord record{configuration(), package_info(), kWindowIcon, page_assets()};
  // Before the toolkit and the engine, whose fault handlers go in front of it.
  install_crash_line(record.package.name, record.config.package.version);
  auto application = shell::build(record);
  if (!application) {
    fatal_report("error while running the application", application.error().description);
  }
  shell::run(**application);
}
