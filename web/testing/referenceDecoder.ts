// A second decoder for the tests, built without DataView: integers are put
// together from the register words with BigInt arithmetic and floats from
// their sign, exponent and mantissa fields. Columns come out in the store's
// shape: one slot per register, `undefined` where no value starts.
import { outputKeys, type OutputKey, type Outputs } from "../src/Components/Calculator/index";

const hexDigits = "0123456789ABCDEF";

function hexOf(word: number): string {
  let text = "";
  let rest = word;
  do {
    text = hexDigits.charAt(rest % 16) + text;
    rest = Math.floor(rest / 16);
  } while (rest > 0);
  return text;
}

function unsignedOf(words: readonly number[]): bigint {
  return words.reduce((acc, word) => (acc << 16n) | BigInt(word), 0n);
}

function signedOf(words: readonly number[]): bigint {
  const bits = BigInt(16 * words.length);
  const value = unsignedOf(words);
  return value >= 1n << (bits - 1n) ? value - (1n << bits) : value;
}

// IEEE-754 binary interchange format with the given field widths. Every step
// is exact: the mantissa fits a double and is scaled by a power of two.
function floatOf(words: readonly number[], exponentBits: number, mantissaBits: number): number {
  const bits = unsignedOf(words);
  const negative = bits >> BigInt(exponentBits + mantissaBits) === 1n;
  const exponent = Number((bits >> BigInt(mantissaBits)) & ((1n << BigInt(exponentBits)) - 1n));
  const mantissa = Number(bits & ((1n << BigInt(mantissaBits)) - 1n));
  const maxExponent = 2 ** exponentBits - 1;
  const bias = 2 ** (exponentBits - 1) - 1;

  let magnitude: number;
  if (exponent === maxExponent) {
    if (mantissa !== 0) return NaN;
    magnitude = Infinity;
  } else if (exponent === 0) {
    magnitude = mantissa * 2 ** (1 - bias - mantissaBits);
  } else {
    magnitude = (2 ** mantissaBits + mantissa) * 2 ** (exponent - bias - mantissaBits);
  }
  return negative ? -magnitude : magnitude;
}

export function referenceDecode(words: readonly number[]): Outputs {
  const n = words.length;
  const columns = Object.fromEntries(outputKeys.map((key) => [key, Array.from({ length: n }, () => undefined)])) as Record<
    OutputKey,
    (string | undefined)[]
  >;
  for (let r = 0; r < n; r++) {
    const word = words.slice(r, r + 1);
    columns.hex[r] = hexOf(words[r] ?? 0);
    columns.u16[r] = unsignedOf(word).toString();
    columns.i16[r] = signedOf(word).toString();
    if (r % 2 === 0 && r + 2 <= n) {
      const pair = words.slice(r, r + 2);
      columns.u32[r] = unsignedOf(pair).toString();
      columns.i32[r] = signedOf(pair).toString();
      columns.f32[r] = String(floatOf(pair, 8, 23));
    }
    if (r % 4 === 0 && r + 4 <= n) {
      const quad = words.slice(r, r + 4);
      columns.u64[r] = unsignedOf(quad).toString();
      columns.i64[r] = signedOf(quad).toString();
      columns.f64[r] = String(floatOf(quad, 11, 52));
    }
  }
  return columns;
}
