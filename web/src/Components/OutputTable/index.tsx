import { useMemo } from "react";
import Paper from "@mui/material/Paper";
import Table from "@mui/material/Table";
import TableBody from "@mui/material/TableBody";
import TableCell from "@mui/material/TableCell";
import TableContainer from "@mui/material/TableContainer";
import TableHead from "@mui/material/TableHead";
import TableRow from "@mui/material/TableRow";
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
        <TableRow key={i}>
          {columns.map((column) => (
            <TableCell key={column.chave}>
              {column.identificador ? `Memória ${i}` : outputs[column.chave][i]}
            </TableCell>
          ))}
        </TableRow>
      )),
    [outputs, registers],
  );

  return (
    <Paper variant="outlined">
      {/* The scroll area is a tab stop of its own, so the keyboard scrolls it. */}
      <TableContainer role="region" aria-label="Resultados" tabIndex={0} sx={{ maxHeight: "50vh" }}>
        <Table stickyHeader aria-label="Resultados">
          <TableHead>
            <TableRow>
              {columns.map(({ nome, chave }) => (
                <TableCell key={chave}>{nome}</TableCell>
              ))}
            </TableRow>
          </TableHead>
          <TableBody>{rows}</TableBody>
        </Table>
      </TableContainer>
    </Paper>
  );
}
