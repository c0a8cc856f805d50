/** A 24 by 24 icon drawn in the current text colour, from one SVG path. */
export function createSvgIcon(path: string) {
  return function SvgIcon() {
    return (
      <svg className="MuiSvgIcon-root" focusable="false" aria-hidden="true" viewBox="0 0 24 24">
        <path d={path} />
      </svg>
    );
  };
}
