#include "core/request_path.h"

#include <gtest/gtest.h>

namespace marzelis {
namespace {

struct PathCase {
  std::string_view uri;
  std::string_view path;
};

TEST(RequestPath, FollowsTheUriRules) {
  const PathCase cases[] = {
      // The entry document, however the root is written.
      {"marzelis://app", "index.html"},
      {"marzelis://app/", "index.html"},
      {"marzelis://app/index.html", "index.html"},
      {"marzelis://app?x=1", "index.html"},
      {"marzelis://app/#top", "index.html"},
      {"marzelis://app/index.html?a=1#b", "index.html"},
      // Query and fragment are cut at the first of them.
      {"marzelis://app/logo30.png#x?y", "logo30.png"},
      {"marzelis://app/logo30.png?x#y", "logo30.png"},
      // Another host, another scheme or no origin at all is the root.
      {"marzelis://other/logo30.png", "index.html"},
      {"https://app/logo30.png", "index.html"},
      {"", "index.html"},
      // Exactly one trailing "/" goes.
      {"marzelis://app/static/js/main.js/", "static/js/main.js"},
      {"marzelis://app/static/js/main.js//", "static/js/main.js/"},
      {"marzelis://app/static/js/main.js/?q", "static/js/main.js"},
      // Percent-decoding, after the cut and the "/" removal.
      {"marzelis://app/static%2Fjs%2fmain.js", "static/js/main.js"},
      {"marzelis://app/a%20b", "a b"},
      {"marzelis://app/%3Fq%23f", "?q#f"},
      {"marzelis://app/%2F", "/"},
      {"marzelis://app/%0A", "\n"},
      // Malformed escapes stay as they are.
      {"marzelis://app/100%", "100%"},
      {"marzelis://app/%4", "%4"},
      {"marzelis://app/%zz%4g", "%zz%4g"},
      {"marzelis://app/%%41", "%A"},
      // Decoded bytes are read as UTF-8.
      {"marzelis://app/%C3%A9.png", "\xC3\xA9.png"},
      {"marzelis://app/%FF.png", "\xEF\xBF\xBD.png"},
      {"marzelis://app/%E2%82", "\xEF\xBF\xBD"},
      // The first character is dropped whatever it is, even when it is not "/"
      // or takes more than one byte.
      {"marzelis://application", "ication"},
      {"marzelis://app%C3%A9x", "x"},
      {"marzelis://app%FFx", "x"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(request_path(c.uri), c.path) << c.uri;
  }
}

TEST(RequestPath, KeyHasExactlyOneLeadingSlash) {
  EXPECT_EQ(path_key("index.html"), "/index.html");
  EXPECT_EQ(path_key("/static/js/main.js"), "/static/js/main.js");
  EXPECT_EQ(path_key(""), "/");
}

}  // namespace
}  // namespace marzelis
