import { useMemo } from "react";
import { useCalculator, type OutputKey } from "../Calculator";

// The one identifying column shows the row label; every other column shows
// the result column named by its key.
export type Column =
  | { nome: string; chave: "mem"; identificador: true }
  | { nome: string; chave: OutputKey; identificador?: false };

// Label, hex, the unsigned kinds, the signed kinds, the floating kinds.
export const columns: readonly Column[] = [
  { nome: "Memória", chave: "mem", identificador: true },
  { nome: "Hex", chave: "hex" },
  { nome: "Word", chave: "u16" },
  { nome: "DWord", chave: "u32" },
  { nome: "QWord", chave: "u64" },
  { nome: "Int", chave: "i16" },
  { nome: "Long", chave: "i32" },
  { nome: "DLong", chave: "i64" },
  { nome: "Float", chave: "f32" },
  { nome: "Double", chave: "f64" },
];

export default function OutputTable() {
  const outputs = useCalculator((s) => s.outputs);
  const registers = useCalculator((s) => s.inputs.length);

  const rows = useMemo(
    () =>
      Array.from({ length: registers }, (_, i) => (
        <tr key={i} className="MuiTableRow-root">
          {columns.map((column) => (
            <td key={column.chave} className="MuiTableCell-root">
              {column.identificador ? `Memória ${i}` : outputs[column.chave][i]}
            </td>
          ))}
        </tr>
      )),
    [outputs, registers],
  );

  return (
    <div className="MuiPaper-root MuiPaper-outlined MuiPaper-rounded">
      {/* The scroll area is a tab stop of its own, so the keyboard scrolls it. */}
      <div role="region" aria-label="Resultados" tabIndex={0} className="MuiTableContainer-root results-area">
        <table aria-label="Resultados" className="MuiTable-root">
          <thead className="MuiTableHead-root">
            <tr className="MuiTableRow-root">
              {columns.map(({ nome, chave }) => (
                <th
                  key={chave}
                  scope="col"
                  className="MuiTableCell-root MuiTableCell-head MuiTableCell-stickyHeader"
                >
                  {nome}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="MuiTableBody-root">{rows}</tbody>
        </table>
      </div>
    </div>
  );
}
