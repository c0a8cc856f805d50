import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import App from "./App";
import reportWebVitals from "./reportWebVitals";
import { applyTheme } from "./theme";

const root = document.getElementById("root");
if (root === null) throw new Error('the entry document has no element with id "root"');

applyTheme(document);
createRoot(root).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

reportWebVitals();
