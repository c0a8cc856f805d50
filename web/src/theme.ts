import { createTheme } from "@mui/material/styles";

// The one theme of the page: the component set's dark palette, all else default.
export const theme = createTheme({ palette: { mode: "dark" } });
