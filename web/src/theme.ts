import { createTheme } from "@mui/material/styles";

// The one theme of the page: the component set's dark palette, all else default.
export const theme = createTheme({ palette: { mode: "dark" } });

// The colour of a raised surface (elevation 1) in the dark palette: #121212
// under 5 % white is rgb(30, 30, 30). The page surface fills the window, so it
// is drawn flat in that colour, with the surface's rounded corners, instead of
// as an overlay image with a shadow: the same pixels for much less paint work.
export const raisedSurface = "rgb(30, 30, 30)";
