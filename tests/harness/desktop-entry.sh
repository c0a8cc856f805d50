# Reading a desktop entry (sourced, not run).

# desktop_key FILE KEY: the value of KEY in the file's [Desktop Entry] group.
desktop_key() {
  awk -v key="$2" '
    /^\[/ { in_entry = ($0 == "[Desktop Entry]") }
    in_entry && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$1"
}
