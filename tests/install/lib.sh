# Helpers shared by the install and package tests (sourced, not run).

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The application id, from the metainfo: the build passes it on; without it,
# it is the name of the checkout's data/*.metainfo.xml (the build checks that
# the file is named by the id it holds).
checkout_app_id() {
  local found=("$(dirname "${BASH_SOURCE[0]}")"/../../data/*.metainfo.xml)
  if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
    fail "no MARZELIS_APP_ID, and not one metainfo in data/ to take it from: ${found[*]}"
  fi
  basename "${found[0]}" .metainfo.xml
}
app_id=${MARZELIS_APP_ID:-$(checkout_app_id)}
icon_sizes=(32 48 64 128 256 512)

# shellcheck source=../harness/desktop-entry.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness/desktop-entry.sh"

# metainfo_value FILE XPATH: the text an XPath expression gives on the metainfo.
metainfo_value() {
  xmllint --xpath "string($2)" "$1"
}

# expected_files PREFIX: every file an install to PREFIX holds, sorted.
expected_files() {
  local prefix=$1
  {
    echo "$prefix/bin/marzelis"
    echo "$prefix/share/applications/$app_id.desktop"
    echo "$prefix/share/metainfo/$app_id.metainfo.xml"
    echo "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
    echo "$prefix/share/man/man1/marzelis.1.gz"
    echo "$prefix/share/doc/marzelis/copyright"
    echo "$prefix/share/doc/marzelis/changelog.gz"
    for size in "${icon_sizes[@]}"; do
      echo "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
  } | sort
}

# the_deb DIR VERSION: the one marzelis package of VERSION in DIR.
the_deb() {
  local debs=("$1"/marzelis_"$2"_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one marzelis_$2 package in $1, found: ${debs[*]}"
  echo "${debs[0]}"
}
