/*
 * Parses a version from its tail inwards: build metadata is cut off at the first '+', the
 * pre-release at the first '-' of what is left, and three dotted numbers must remain. Each piece
 * is checked as soon as it is cut, so the first fault found decides the error, which quotes the
 * whole input. Text that parses keeps its pre-release and build strings unchanged.
 */
#include "core/semver.h"

#include <charconv>
#include <optional>

namespace marzelis {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// True for an empty string too, so callers rule that out first.
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// A numeric identifier: "0", or digits without a leading zero, within 64 bits.
std::optional<std::uint64_t> numeric_identifier(std::string_view s) {
  if (s.empty() || !all_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Twenty or more digits can exceed 64 bits: 18446744073709551616 is refused here through ec, not
  // wrapped to 0.
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; pre-release ones that are
// all digits must not have a leading zero.
bool valid_identifiers(std::string_view s, bool numeric_without_leading_zero) {
  while (true) {
    const auto dot = s.find('.');
    const auto id = s.substr(0, dot);
    // Catches an empty string, a doubled dot as in "a..b", and a trailing one: "a." leaves "" for
    // the next round.
    if (id.empty()) return false;
    for (char c : id) {
      if (!is_identifier_char(c)) return false;
    }
    // "01" is refused, while "0" and "01a" pass; build metadata skips this test, so "+001" is
    // valid.
    if (numeric_without_leading_zero && all_digits(id) && id.size() > 1 && id.front() == '0') {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

Error invalid(std::string_view text, std::string_view why) {
  return Error{"invalid version \"" + std::string(text) + "\": " + std::string(why)};
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  std::string_view rest = text;
  std::string_view build;
  // The '+' has to go first, because build metadata may hold a '-': in "1.0.0+a-b" that dash
  // starts no pre-release.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    build = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    if (!valid_identifiers(build, false)) return invalid(text, "malformed build metadata");
  }
  std::string_view pre_release;
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre_release = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    if (!valid_identifiers(pre_release, true)) return invalid(text, "malformed pre-release");
  }

  std::uint64_t parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto dot = rest.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) {
      return invalid(text, "expected major.minor.patch");
    }
    const auto number = numeric_identifier(rest.substr(0, dot));
    if (!number) {
      return invalid(text, "a version number must be 0 or digits without a leading zero");
    }
    parts[i] = *number;
    rest = i < 2 ? rest.substr(dot + 1) : std::string_view{};
  }
  return SemVer{parts[0], parts[1], parts[2], std::string(pre_release), std::string(build)};
}

}  // namespace marzelis
