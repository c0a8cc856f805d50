/** The class attribute of an element: the names given, less those switched off. */
export function classNames(...names: (string | false)[]): string {
  return names.filter(Boolean).join(" ");
}
