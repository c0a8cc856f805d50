import { useCallback, useMemo } from "react";
import { Button, IconButton } from "./material/buttons";
import { createSvgIcon } from "./material/icons";
import { useCalculator } from "./Components/Calculator";
import { ControlledInputField } from "./Components/InputField";
import OutputTable from "./Components/OutputTable";

const AddOutlinedIcon = createSvgIcon("M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z");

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
        <div key={`input${index}`} className="MuiGrid-grid-xs-3">
          <ControlledInputField
            value={value}
            index={index}
            onChange={setInputValue}
            disableRemove={inputs.length === 1}
          />
        </div>
      )),
    [inputs, setInputValue],
  );

  return (
    <div className="MuiContainer-root MuiContainer-maxWidthXl page-surface">
      <div className="MuiStack-root page-grid">
        <h3 className="MuiTypography-root MuiTypography-h3 MuiTypography-alignCenter">Marzelis</h3>
        <div className="MuiGrid-container">
          <div className="MuiGrid-grid-xs-grow" />
          <div className="MuiGrid-grid-xs-auto">
            <IconButton
              component="span"
              color="secondary"
              aria-label="Adicionar memória"
              disabled={inputs.length >= maxRegisters}
              onClick={calculator.increaseInputs}
            >
              <AddOutlinedIcon />
            </IconButton>
          </div>
          <div className="MuiGrid-grid-xs-auto">
            <Button component="span" color="primary" onClick={calculator.calculate}>
              Calcular memórias
            </Button>
          </div>
          <div className="MuiGrid-grid-xs-auto">
            <Button component="span" color="warning" onClick={calculator.limpar}>
              Reiniciar
            </Button>
          </div>
          <div className="MuiGrid-grid-xs-grow" />
        </div>
        <div className="MuiGrid-container">{ListaInputs}</div>
        <div className="page-spacer" />
        <OutputTable />
      </div>
    </div>
  );
}
