#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/semver.h"
#include "core/url.h"
#include "core/window_settings.h"

namespace marzelis {

struct AssetTable;

struct PackageSection {
  std::string product_name;
  std::string version;
};

// Packaging and build data: nothing the user sees depends on it.
struct Packaging {
  std::string bundle_identifier;
  std::vector<std::string> bundle_icons;
  std::string page_build_dir;
  Url dev_server;  // the page always comes from the app scheme, never from here
};

struct Configuration {
  PackageSection package;
  std::vector<WindowSettings> windows;
  Packaging packaging;
  std::optional<std::string> security_policy;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
};

// The default window icon: 32 by 32 pixels, RGBA, 8 bits a sample, rows top to bottom.
inline constexpr int kWindowIconSide = 32;
using WindowIconPixels = std::span<const std::uint8_t, kWindowIconSide * kWindowIconSide * 4>;

// Everything the shell needs, built once by the process entry.
struct AppRecord {
  Configuration config;
  PackageInfo package;
  WindowIconPixels icon;
  const AssetTable& assets;
};

}  // namespace marzelis
