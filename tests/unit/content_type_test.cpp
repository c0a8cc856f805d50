/*
 * Checks content types in two stages: the sniffer alone, which judges a body by its leading bytes
 * and may give no type, and then the full choice, which also uses the path. In the full choice a
 * signature comes before the suffix, except for ".svg" paths, and text/html is the answer when
 * neither is known.
 */
#include "core/content_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace marzelis {
namespace {

using namespace std::string_view_literals;

struct SniffCase {
  std::string_view body;
  std::optional<std::string_view> type;
};

// Cases that share a beginning show how far the sniffer reads: "RIFF" alone does not decide, the
// tag at byte 8 does, and "BM" followed by ordinary text is no bitmap.
TEST(ContentType, SniffsMagicNumbers) {
  // The sv suffix keeps embedded NULs; without it a body that starts with "\0" would be an empty
  // view. An "f" after a hex escape is written \x66, because an escape takes in every hex digit
  // that follows: "\x18ftyp" would start with the single, too large escape \x18f.
  const SniffCase cases[] = {
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "image/png"},
      {"\0\0\1\0\x09\0"sv, "image/vnd.microsoft.icon"},
      {"\0\0\2\0\1\0"sv, "image/x-icon"},
      {"GIF89a\1\0"sv, "image/gif"},
      {"\xFF\xD8\xFF\xE0"sv, "image/jpeg"},
      {"RIFF\0\0\0\0WEBPVP8 "sv, "image/webp"},
      {"RIFF\0\0\0\0WAVEfmt "sv, "audio/wav"},
      {"BM\x36\0\0\0\0\0\0\0\x36\0\0\0"sv, "image/bmp"},
      {"II*\0\x08\0"sv, "image/tiff"},
      {"%PDF-1.7"sv, "application/pdf"},
      {"PK\3\4\x14\0"sv, "application/zip"},
      {"\x1F\x8B\x08\0"sv, "application/gzip"},
      {"ID3\4\0"sv, "audio/mpeg"},
      {"OggS\0\2"sv, "audio/ogg"},
      {"\0\0\0\x18\x66typmp42"sv, "video/mp4"},
      {"\0\0\0\x1C\x66typavif"sv, "image/avif"},
      {"\x1A\x45\xDF\xA3\x9F"sv, "video/webm"},
      {"wOF2\0\1\0\0"sv, "font/woff2"},
      {"\0\1\0\0\0\x0C"sv, "font/ttf"},
      {"OTTO\0\x0C"sv, "font/otf"},
      {"\x7F\x45LF\2\1\1"sv, "application/x-executable"},
      {"<?xml version=\"1.0\"?>"sv, "text/xml"},
      {"#!/bin/sh\n"sv, "text/x-shellscript"},
      // HTML: a known tag after white space, in any case, ended by space or ">".
      {"<!doctype html><html lang=\"pt\">"sv, "text/html"},
      {" \t\r\n<!DOCTYPE HTML>"sv, "text/html"},
      {"<HtMl>"sv, "text/html"},
      {"<div class=x>"sv, "text/html"},
      {"<b>bold</b>"sv, "text/html"},
      {"<!-- note -->"sv, "text/html"},
      {"<button>"sv, std::nullopt},
      {"<p"sv, std::nullopt},
      // Text and truncated signatures match nothing.
      {""sv, std::nullopt},
      {"{\"files\":{}}"sv, std::nullopt},
      {"(()=>{\"use strict\";})();"sv, std::nullopt},
      {"User-agent: *\nDisallow:\n"sv, std::nullopt},
      {"BMW: a text that starts like a bitmap"sv, std::nullopt},
      {"RIFX\0\0\0\0WEBP"sv, std::nullopt},
      {"\x89PNG"sv, std::nullopt},
      {"\0\0\1"sv, std::nullopt},
      {"x<html>"sv, std::nullopt},
  };
  for (const SniffCase& c : cases) {
    // PrintToString escapes the control bytes, so that a failing binary body can be read in the
    // output.
    EXPECT_EQ(sniff_content_type(c.body), c.type) << testing::PrintToString(std::string(c.body));
  }
}

struct TypeCase {
  std::string_view body;
  std::string_view path;
  std::string_view type;
};

TEST(ContentType, SignatureFirstThenSuffixOfThePath) {
  constexpr std::string_view png = "\x89PNG\r\n\x1A\n\0\0"sv;
  constexpr std::string_view html = "<!doctype html><html>"sv;
  // The suffix is what follows the last "." and its case counts. "main.bd50a8a0.js.map" gives
  // "map", not "js", and "MAIN.JS" gives "JS"; neither is known, so both end as text/html.
  const TypeCase cases[] = {
      // A signature wins over the suffix.
      {png, "logo30.png", "image/png"},
      {png, "static/js/main.js", "image/png"},
      {html, "logo192.png", "text/html"},
      // ".svg" paths are never sniffed.
      {html, "missing.svg", "image/svg+xml"},
      {png, "images/x.svg", "image/svg+xml"},
      // Without a signature the text after the last "." decides, exactly.
      {"(()=>{})();", "static/js/main.bd50a8a0.js", "text/javascript"},
      {"export {};", "a.mjs", "text/javascript"},
      {"{}", "manifest.json", "application/json"},
      {"{}", "data.jsonld", "application/ld+json"},
      {"{\"version\":3}", "static/js/main.bd50a8a0.js.map", "text/html"},
      {"/*! licence */", "static/js/main.bd50a8a0.js.LICENSE.txt", "text/html"},
      {"User-agent: *", "robots.txt", "text/html"},
      {"(()=>{})();", "MAIN.JS", "text/html"},
      {"x", "archive.tar.gz", "text/html"},
      {"x", "favicon.ico", "image/vnd.microsoft.icon"},
      // No "." at all: the whole path is the suffix.
      {"x", "js", "text/javascript"},
      {"x", "index", "text/html"},
  };
  for (const TypeCase& c : cases) {
    EXPECT_EQ(content_type(c.body, c.path), c.type) << c.path;
  }
}

}  // namespace
}  // namespace marzelis
