// The smallest page that draws what the converter draws at most: a heading and
// a 16-row results table, built with plain DOM calls and committed into the
// mount element at once.
performance.mark("script-start");

const columns = ["Memória", "Hex", "Word", "Int", "DWord", "Long", "Float", "QWord", "Int64", "Double"];

function cell(tag, text) {
  const element = document.createElement(tag);
  element.textContent = text;
  element.style.padding = "6px 16px";
  element.style.borderBottom = "1px solid rgba(255, 255, 255, 0.12)";
  return element;
}

document.body.style.margin = "0";
document.body.style.background = "#121212";
document.body.style.color = "#fff";
document.body.style.font = '400 1rem/1.5 "Roboto", "Helvetica", "Arial", sans-serif';

const page = document.createDocumentFragment();
const heading = document.createElement("h3");
heading.textContent = "Marzelis";
heading.style.textAlign = "center";
heading.style.fontSize = "3rem";
heading.style.fontWeight = "400";
heading.style.lineHeight = "1.167";
page.append(heading);

const table = document.createElement("table");
table.style.borderCollapse = "collapse";
table.style.width = "100%";
const head = table.createTHead().insertRow();
for (const name of columns) head.append(cell("th", name));
const body = table.createTBody();
for (let register = 0; register < 16; register++) {
  const row = body.insertRow();
  row.append(cell("td", `Memória ${register}`));
  for (let column = 1; column < columns.length; column++) row.append(cell("td", String(register * column)));
}
page.append(table);
document.getElementById("root").append(page);
