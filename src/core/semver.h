#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace marzelis {

// A Semantic Versioning 2.0.0 version; pre-release and build are empty when absent.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

Result<SemVer> parse_semver(std::string_view text);

}  // namespace marzelis
