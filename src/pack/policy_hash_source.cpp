/*
 * Hashes the bytes with GLib's SHA-256 and wraps the Base64 of the raw digest, not of its hex
 * form, in a quoted source.
 */
#include "pack/policy_hash_source.h"

#include "core/glib_ptr.h"

namespace marzelis {

std::string sha256_source(std::string_view bytes) {
  const GChecksumPtr checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  // Passed in as the buffer's size, set to the bytes written on return.
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum.get(), digest, &length);
  const GCharPtr base64(g_base64_encode(digest, length));
  return std::string("'sha256-") + base64.get() + "'";
}

}  // namespace marzelis
