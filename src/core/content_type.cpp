/*
 * Chooses the content type of an answer from its bytes first and its path second.
 * sniff_content_type tries the fixed signatures, then RIFF forms, BMP and finally markup after
 * leading white space, and the first match wins. content_type uses that result unless the path
 * ends with ".svg"; otherwise it looks the suffix up in a small table and falls back to text/html,
 * so there is always a type. The returned views point at string literals and stay valid after the
 * body is gone.
 */
#include "core/content_type.h"

#include <array>
#include <cstddef>
#include <span>

namespace marzelis {

namespace {

// One test: `bytes` found exactly `offset` bytes into the body means `type`. The tables write
// their bytes with the sv suffix because a view made from a plain literal would stop at the first
// zero byte, leaving "\0\0\1\0" empty and matching everything.
struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view type;
};

using namespace std::string_view_literals;

// Signatures that sit at a fixed offset. Where one container holds several
// formats (ftyp), the more specific signature comes first.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    Signature{0, "\0\0\2\0"sv, "image/x-icon"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "II*\0"sv, "image/tiff"},
    Signature{0, "MM\0*"sv, "image/tiff"},
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "PK\3\4"sv, "application/zip"},
    Signature{0, "PK\5\6"sv, "application/zip"},
    Signature{0, "PK\7\x08"sv, "application/zip"},
    Signature{0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"},
    Signature{0, "\x1F\x8B"sv, "application/gzip"},
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "\xFF\xFB"sv, "audio/mpeg"},
    Signature{0, "\xFF\xF3"sv, "audio/mpeg"},
    Signature{0, "\xFF\xF2"sv, "audio/mpeg"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "fLaC"sv, "audio/flac"},
    Signature{4, "ftypavif"sv, "image/avif"},
    Signature{4, "ftypheic"sv, "image/heic"},
    Signature{4, "ftypM4A "sv, "audio/mp4"},
    Signature{4, "ftypqt  "sv, "video/quicktime"},
    Signature{4, "ftyp"sv, "video/mp4"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "wOF2"sv, "font/woff2"},
    Signature{0, "\0\1\0\0\0"sv, "font/ttf"},
    Signature{0, "OTTO"sv, "font/otf"},
    Signature{0, "\x7F\x45LF"sv, "application/x-executable"},
    Signature{0, "#!"sv, "text/x-shellscript"},
};

// RIFF files: the form type after the "RIFF" tag and the length decides.
constexpr std::array kRiffForms{
    Signature{8, "WEBP"sv, "image/webp"},
    Signature{8, "WAVE"sv, "audio/wav"},
    Signature{8, "AVI "sv, "video/x-msvideo"},
};

std::optional<std::string_view> match(std::string_view body,
                                      std::span<const Signature> signatures) {
  // Table order is priority: a body with "ftypavif" at offset 4 also matches the plain "ftyp"
  // entry, which must therefore come later.
  for (const Signature& signature : signatures) {
    // The size check comes first because substr throws when the offset lies past the end. A body
    // that ends inside the signature simply fails starts_with.
    if (body.size() >= signature.offset &&
        body.substr(signature.offset).starts_with(signature.bytes)) {
      return signature.type;
    }
  }
  return std::nullopt;
}

// Tags that mark an HTML document when one of them opens the text.
constexpr std::array kHtmlTags{
    "<!DOCTYPE HTML"sv,
    "<HTML"sv,
    "<HEAD"sv,
    "<SCRIPT"sv,
    "<IFRAME"sv,
    "<H1"sv,
    "<DIV"sv,
    "<FONT"sv,
    "<TABLE"sv,
    "<A"sv,
    "<STYLE"sv,
    "<TITLE"sv,
    "<B"sv,
    "<BODY"sv,
    "<BR"sv,
    "<P"sv,
    "<!--"sv,
};

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only `text` is folded to upper case, so `upper_prefix` must already be upper case or it can
// never match.
bool starts_with_ignoring_case(std::string_view text, std::string_view upper_prefix) {
  if (text.size() < upper_prefix.size()) return false;
  for (std::size_t i = 0; i < upper_prefix.size(); ++i) {
    if (ascii_upper(text[i]) != upper_prefix[i]) return false;
  }
  return true;
}

bool is_markup_space(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// A tag name ends at a space or ">"; "<B" must not match "<BUTTON".
bool opens_with_tag(std::string_view text, std::string_view tag) {
  // Text that ends right after the tag has no delimiter to look at, so a bare "<html" is not taken
  // for HTML.
  if (!starts_with_ignoring_case(text, tag) || text.size() == tag.size()) return false;
  const char next = text[tag.size()];
  return next == ' ' || next == '>';
}

// BMP: "BM" and the two reserved 16-bit fields of the file header, both zero.
bool is_bmp(std::string_view body) {
  return body.size() >= 14 && body.starts_with("BM") && body.substr(6, 4) == "\0\0\0\0"sv;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view body) {
  if (auto type = match(body, kSignatures)) return type;
  // A RIFF file of a form not listed falls through to the later tests instead of getting a generic
  // type.
  if (body.starts_with("RIFF")) {
    if (auto type = match(body, kRiffForms)) return type;
  }
  if (is_bmp(body)) return "image/bmp";

  // White space is skipped for the markup tests only; the binary signatures above need their
  // offsets counted from the true start of the body.
  std::string_view text = body;
  while (!text.empty() && is_markup_space(text.front())) text.remove_prefix(1);
  // Unlike the HTML tags, this is matched with exact case, and it comes first, so a document with
  // an XML declaration is text/xml even if an html element follows.
  if (text.starts_with("<?xml")) return "text/xml";
  for (std::string_view tag : kHtmlTags) {
    if (opens_with_tag(text, tag)) return "text/html";
  }
  return std::nullopt;
}

std::string_view content_type(std::string_view body, std::string_view path) {
  // An SVG file often opens with an XML declaration and would be sniffed as text/xml, so its
  // suffix decides instead.
  if (!path.ends_with(".svg")) {
    if (auto sniffed = sniff_content_type(body)) return *sniffed;
  }
  const std::size_t dot = path.rfind('.');
  // Without a dot the whole path serves as the suffix: "archive" matches no entry and ends up as
  // text/html. Only the last dot counts, so "app.min.js" gives "js".
  const std::string_view suffix = dot == std::string_view::npos ? path : path.substr(dot + 1);

  struct SuffixType {
    std::string_view suffix;
    std::string_view type;
  };
  static constexpr std::array kSuffixTypes{
      SuffixType{"js", "text/javascript"},
      SuffixType{"mjs", "text/javascript"},
      SuffixType{"css", "text/css"},
      SuffixType{"csv", "text/csv"},
      SuffixType{"html", "text/html"},
      SuffixType{"ico", "image/vnd.microsoft.icon"},
      SuffixType{"json", "application/json"},
      SuffixType{"jsonld", "application/ld+json"},
      SuffixType{"bin", "application/octet-stream"},
      SuffixType{"rtf", "application/rtf"},
      SuffixType{"svg", "image/svg+xml"},
      SuffixType{"mp4", "video/mp4"},
  };
  // The comparison is exact, case included, so "JS" does not find "js".
  for (const SuffixType& entry : kSuffixTypes) {
    if (entry.suffix == suffix) return entry.type;
  }
  return "text/html";
}

}  // namespace marzelis
