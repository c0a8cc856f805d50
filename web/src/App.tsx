import { useCallback, useMemo } from "react";
import Box from "@mui/material/Box";
import Button from "@mui/material/Button";
import Container from "@mui/material/Container";
import Grid from "@mui/material/Grid";
import IconButton from "@mui/material/IconButton";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { createSvgIcon } from "@mui/material/utils";
import { useCalculator } from "./Components/Calculator";
import { ControlledInputField } from "./Components/InputField";
import OutputTable from "./Components/OutputTable";
import { raisedSurface } from "./theme";

const AddOutlinedIcon = createSvgIcon(<path d="M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z" />, "AddOutlined");

const maxRegisters = 16;

export default function App() {
  const calculator = useCalculator();
  const inputs = useCalculator((s) => s.inputs);

  // An emptied field has no number; the register then holds 0. Renewed with
  // every state so that every field is redrawn, and re-synchronised, after
  // each change of the store.
  const setInputValue = useCallback(
    (index: number, value?: number) => calculator.setInputValue(index, value ?? 0),
    [calculator],
  );

  // Keyed by position: after a removal the remaining cells stay and take the
  // values that moved up, and only the last one goes.
  const ListaInputs = useMemo(
    () =>
      inputs.map((value, index) => (
        <Grid key={`input${index}`} size={3}>
          <ControlledInputField
            value={value}
            index={index}
            onChange={setInputValue}
            disableRemove={inputs.length === 1}
          />
        </Grid>
      )),
    [inputs, setInputValue],
  );

  return (
    <Container maxWidth="xl" sx={{ bgcolor: raisedSurface, borderRadius: 1 }}>
      <Stack spacing={1} sx={{ minHeight: "100vh", p: "15px" }}>
        <Typography variant="h3" align="center" color="textPrimary">
          Marzelis
        </Typography>
        <Grid container spacing={1}>
          <Grid size="grow" />
          <Grid size="auto">
            <IconButton
              component="span"
              color="secondary"
              aria-label="Adicionar memória"
              disabled={inputs.length >= maxRegisters}
              onClick={calculator.increaseInputs}
            >
              <AddOutlinedIcon />
            </IconButton>
          </Grid>
          <Grid size="auto">
            <Button component="span" variant="outlined" color="primary" onClick={calculator.calculate}>
              Calcular memórias
            </Button>
          </Grid>
          <Grid size="auto">
            <Button component="span" variant="outlined" color="warning" onClick={calculator.limpar}>
              Reiniciar
            </Button>
          </Grid>
          <Grid size="grow" />
        </Grid>
        <Grid container spacing={1}>
          {ListaInputs}
        </Grid>
        <Box sx={{ flexGrow: 1 }} />
        <OutputTable />
      </Stack>
    </Container>
  );
}
