/*
 * Checks that body_bytes hands a string's content over to GLib bytes, without a copy for a large
 * body.
 */
#include "core/glib_ptr.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace marzelis {
namespace {

TEST(BodyBytes, TakeTheBodysBufferWithoutACopy) {
  std::string body(100'000, 'x');
  body[7] = 'y';
  // Noted before the move, since body no longer owns the buffer afterwards.
  const char* buffer = body.data();
  const GBytesPtr bytes = body_bytes(std::move(body));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  EXPECT_EQ(data, buffer);
  ASSERT_EQ(size, 100'000u);
  EXPECT_EQ(data[7], 'y');
}

TEST(BodyBytes, HoldShortAndEmptyBodies) {
  for (const std::string_view body : {"", "<", "a body of more than sixteen bytes"}) {
    const GBytesPtr bytes = body_bytes(std::string(body));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    // g_bytes_get_data may return null for empty bytes, so null is read as an empty text.
    EXPECT_EQ(std::string_view(data == nullptr ? "" : data, size), body);
  }
}

}  // namespace
}  // namespace marzelis
