// What the program's app scheme writes into the answers that the page tests
// depend on: the security policy of an HTML document and the content type of
// every answer. The configured policy is read from the program's own constant,
// so the tests run under the policy the program ships.
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";

const policyHeader = new URL("../../src/core/app_origin.h", import.meta.url);

// The text of kAppPolicy: the adjacent string literals after its "=". A
// literal with an escape in it does not match, so such a change stops the
// server instead of serving a policy that differs from the program's.
export function configuredPolicy(header = readFileSync(policyHeader, "utf8")) {
  const definition = /\bkAppPolicy\s*=\s*((?:"[^"\\\n]*"\s*)+);/.exec(header);
  if (definition === null) throw new Error(`no kAppPolicy string in ${policyHeader.pathname}`);
  return Array.from(definition[1].matchAll(/"([^"]*)"/g), (literal) => literal[1]).join("");
}

// The CSP hash source of `bytes`: "'sha256-", the Base64 of the digest, "'".
export function sha256Source(bytes) {
  return `'sha256-${createHash("sha256").update(bytes).digest("base64")}'`;
}

// The text of every script element of an HTML document, in document order.
export function scriptTexts(html) {
  const folded = html.toLowerCase();
  const texts = [];
  for (let at = folded.indexOf("<script"); at !== -1; at = folded.indexOf("<script", at)) {
    const openEnd = folded.indexOf(">", at);
    if (openEnd === -1) break;
    const close = folded.indexOf("</script", openEnd);
    const textEnd = close === -1 ? html.length : close;
    texts.push(html.slice(openEnd + 1, textEnd));
    at = textEnd;
  }
  return texts;
}

// The policy hashes of a page build: every script file, entry scripts before
// on-demand chunks and each group in key order, then the entry document's own
// script elements. `scripts` maps each script's key ("/static/js/...") to its bytes.
export function policyHashes(scripts, entryDocument) {
  const isChunk = (key) => key.endsWith(".chunk.js");
  const keys = [...scripts.keys()].sort((a, b) =>
    isChunk(a) !== isChunk(b) ? (isChunk(a) ? 1 : -1) : a < b ? -1 : a > b ? 1 : 0,
  );
  return [...keys.map((key) => sha256Source(scripts.get(key))), ...scriptTexts(entryDocument).map(sha256Source)];
}

const unicodeSpace = "[\\t-\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000]";
const outerSpace = new RegExp(`^${unicodeSpace}+|${unicodeSpace}+$`, "gu");

// The served policy: the configured one parsed into directives (a repeated
// name replaces the earlier one in its place), script-src given 'self' and the
// hash sources, and written out again. The entry document holds no nonce
// placeholder, so there are no nonces to add.
export function servedPolicy(policy, hashes) {
  const directives = new Map();
  for (const piece of policy.split(";")) {
    const [name, ...sources] = piece.replace(outerSpace, "").split(" ");
    directives.set(name, sources);
  }
  if (hashes.length > 0) {
    const scriptSources = directives.get("script-src") ?? [];
    if (!scriptSources.includes("'self'")) scriptSources.push("'self'");
    directives.set("script-src", [...scriptSources, ...hashes]);
  }
  return Array.from(directives, ([name, sources]) => `${name} ${sources.join(" ")}`).join("; ");
}

// The entry document as served: the first policy placeholder replaced.
export function rewriteHtml(html, policy) {
  return html.replace("__PAGE_CSP__", () => policy);
}

// Magic numbers at a fixed offset; in a shared container the more specific first.
const signatures = [
  [0, "\x89PNG\r\n\x1A\n", "image/png"],
  [0, "\0\0\x01\0", "image/vnd.microsoft.icon"],
  [0, "\0\0\x02\0", "image/x-icon"],
  [0, "GIF87a", "image/gif"],
  [0, "GIF89a", "image/gif"],
  [0, "\xFF\xD8\xFF", "image/jpeg"],
  [0, "II*\0", "image/tiff"],
  [0, "MM\0*", "image/tiff"],
  [0, "%PDF-", "application/pdf"],
  [0, "{\\rtf", "application/rtf"],
  [0, "PK\x03\x04", "application/zip"],
  [0, "PK\x05\x06", "application/zip"],
  [0, "PK\x07\x08", "application/zip"],
  [0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "application/x-ole-storage"],
  [0, "\x1F\x8B", "application/gzip"],
  [0, "ID3", "audio/mpeg"],
  [0, "\xFF\xFB", "audio/mpeg"],
  [0, "\xFF\xF3", "audio/mpeg"],
  [0, "\xFF\xF2", "audio/mpeg"],
  [0, "OggS", "audio/ogg"],
  [0, "fLaC", "audio/flac"],
  [4, "ftypavif", "image/avif"],
  [4, "ftypheic", "image/heic"],
  [4, "ftypM4A ", "audio/mp4"],
  [4, "ftypqt  ", "video/quicktime"],
  [4, "ftyp", "video/mp4"],
  [0, "\x1A\x45\xDF\xA3", "video/webm"],
  [0, "wOFF", "font/woff"],
  [0, "wOF2", "font/woff2"],
  [0, "\0\x01\0\0\0", "font/ttf"],
  [0, "OTTO", "font/otf"],
  [0, "\x7F\x45LF", "application/x-executable"],
  [0, "#!", "text/x-shellscript"],
];
const riffForms = [
  [8, "WEBP", "image/webp"],
  [8, "WAVE", "audio/wav"],
  [8, "AVI ", "video/x-msvideo"],
];
const htmlTags = ["<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE", "<A",
  "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--"];

function match(text, table) {
  return table.find(([offset, bytes]) => text.startsWith(bytes, offset))?.[2];
}

// The type a magic-number signature at the start of `body` (a Buffer) gives.
function sniffedType(body) {
  const text = body.toString("latin1");
  const found = match(text, signatures) ?? (text.startsWith("RIFF") ? match(text, riffForms) : undefined);
  if (found !== undefined) return found;
  if (text.length >= 14 && text.startsWith("BM") && text.slice(6, 10) === "\0\0\0\0") return "image/bmp";
  const markup = text.replace(/^[\t\n\f\r ]+/, "");
  if (markup.startsWith("<?xml")) return "text/xml";
  // A tag name ends at a space or ">": "<B" does not match "<BUTTON".
  const opensWith = (tag) => markup.slice(0, tag.length).toUpperCase() === tag && /^[ >]/.test(markup.slice(tag.length));
  return htmlTags.some(opensWith) ? "text/html" : undefined;
}

const suffixTypes = new Map([
  ["js", "text/javascript"],
  ["mjs", "text/javascript"],
  ["css", "text/css"],
  ["csv", "text/csv"],
  ["html", "text/html"],
  ["ico", "image/vnd.microsoft.icon"],
  ["json", "application/json"],
  ["jsonld", "application/ld+json"],
  ["bin", "application/octet-stream"],
  ["rtf", "application/rtf"],
  ["svg", "image/svg+xml"],
  ["mp4", "video/mp4"],
]);

// The type of an answer for the request path `path` (without its leading
// "/"): the sniffed type unless the path ends with ".svg", else the type of
// the path's suffix, and "text/html" for any other suffix.
export function contentType(body, path) {
  const sniffed = path.endsWith(".svg") ? undefined : sniffedType(body);
  return sniffed ?? suffixTypes.get(path.slice(path.lastIndexOf(".") + 1)) ?? "text/html";
}

// The request path of a URL path: one trailing "/" and the first character
// dropped, "index.html" for the root.
export function requestPath(pathname) {
  const path = pathname.endsWith("/") ? pathname.slice(0, -1) : pathname;
  return path === "" ? "index.html" : path.slice(1);
}
