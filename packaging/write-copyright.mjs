// Writes the package's machine-readable copyright file: the program's own
// paragraph, then one paragraph for each library bundled into the page,
// taken from the licence notices the page build writes, then the text of
// each licence once. A library whose code web/src/material carries over has
// its notice committed there (a *.LICENSE.txt file); its paragraph names
// that folder.
// Usage: node write-copyright.mjs PAGE_DIR OUTPUT
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [pageDir, output] = process.argv.slice(2);
const carriedOver = "web/src/material";
const scripts = join(pageDir, "static/js");
const lists = readdirSync(scripts).filter((f) => f.endsWith(".js.LICENSE.txt"));
if (lists.length !== 1) throw new Error(`expected one licence list in ${scripts}, found ${lists.length}`);

const own = { copyright: "2026 The Marzelis developers", licence: "MIT" };
const copyrightLine = /^\s*(?:Copyright\s*)?(?:\(c\)|©)\s*|^\s*Copyright\s+(?!notice)/i;

const heading = /^(\S+) (\S+) \((.+)\)$/;

// The libraries whose code is carried over, each by the heading of its notice.
const carriedDir = new URL(`../${carriedOver}/`, import.meta.url);
const carried = new Set(
  readdirSync(carriedDir)
    .filter((file) => file.endsWith(".LICENSE.txt"))
    .map((file) => heading.exec(readFileSync(new URL(file, carriedDir), "utf8").split("\n")[0] ?? "")?.[1]),
);

// One notice: "name version (licence)", a blank line, the licence text.
const notices = readFileSync(join(scripts, lists[0]), "utf8")
  .trimEnd()
  .split(`\n\n${"-".repeat(72)}\n\n`)
  .map((notice) => {
    const [first = "", ...text] = notice.split("\n");
    const match = heading.exec(first);
    if (match === null) throw new Error(`licence notice without a heading: ${first}`);
    const [, name, version, licence] = match;
    const holders = text.filter((line) => copyrightLine.test(line)).map((line) => line.replace(copyrightLine, "").trim());
    const body = text.filter((line) => !copyrightLine.test(line)).join("\n").trim();
    return { name, version, licence, holders, body };
  });

// A field value over several lines: each further line indented, empty ones as " .".
const field = (name, lines) =>
  `${name}: ${lines[0]}` + lines.slice(1).map((line) => (line.trim() === "" ? "\n ." : `\n ${line}`)).join("");

const paragraphs = [
  [
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
    "Upstream-Name: Marzelis",
    "Upstream-Contact: The Marzelis developers <developers@marzelis.github.io>",
    "Source: https://marzelis.github.io/",
    field("Comment", [
      "The page that usr/bin/marzelis shows is compiled into the program; it bundles",
      "the JavaScript libraries of the Files paragraphs below the first.",
    ]),
  ].join("\n"),
  [`Files: *`, `Copyright: ${own.copyright}`, `License: ${own.licence}`].join("\n"),
];

// Two versions of one library (one nested in another's folder) share a paragraph.
const byName = new Map();
for (const notice of notices) {
  const seen = byName.get(notice.name);
  if (seen === undefined) byName.set(notice.name, { ...notice, versions: [notice.version] });
  else {
    if (seen.licence !== notice.licence) throw new Error(`${notice.name}: two licences`);
    seen.versions.push(notice.version);
    for (const holder of notice.holders) if (!seen.holders.includes(holder)) seen.holders.push(holder);
  }
}
for (const library of byName.values()) {
  const holders = library.holders.length > 0 ? library.holders : [`the ${library.name} authors`];
  paragraphs.push(
    [
      `Files: ${carried.has(library.name) ? carriedOver : `web/node_modules/${library.name}`}/*`,
      field("Copyright", holders),
      `License: ${library.licence}`,
      `Comment: ${library.name} ${library.versions.join(", ")}`,
    ].join("\n"),
  );
}

// Each licence's text once, from the first notice that carries it.
const texts = new Map();
for (const notice of notices) if (!texts.has(notice.licence) && notice.body !== "") texts.set(notice.licence, notice.body);
for (const licence of new Set([own.licence, ...notices.map((notice) => notice.licence)])) {
  const text = texts.get(licence);
  if (text === undefined) throw new Error(`no text for the ${licence} licence`);
  paragraphs.push(field("License", [licence, ...text.split("\n")]));
}

writeFileSync(output, paragraphs.join("\n\n") + "\n");
