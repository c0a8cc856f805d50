import material from "./material/material.css?inline";
import page from "./page.css?inline";

// The one theme of the page: Material UI's dark theme and the rules of the
// components the page draws, with the page's own layout after them, as one
// stylesheet put into the document before the first render.
export function applyTheme(document: Document): void {
  const sheet = document.createElement("style");
  sheet.textContent = material + page;
  document.head.appendChild(sheet);
}
