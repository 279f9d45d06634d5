#!/usr/bin/env bash
# The version of the build is the one --version prints and the one the
# manual page, the AppStream data and the change log name; the manual page
# describes every option --help lists; the licence is MIT in LICENSE, in the
# Debian copyright file (the same text) and in the AppStream data.
#   docs_agree.sh PROGRAM VERSION DATA_DIR
set -eu
program=$1 version=$2 data=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
said=$("$program" --version)
[ "${said##* }" = "$version" ] || fail "--version says \"$said\", not $version"
grep -qF "\"pca-demo $version\"" "$data/pca-demo.1" || fail "the manual page's title names another version than $version"
grep -qF "<release version=\"$version\"" "$data/org.pcademo.PcaDemo.metainfo.xml" ||
  fail "the AppStream data's latest release is not $version"
[ "$(head -1 "$data/changelog" | cut -d' ' -f2)" = "($version)" ] || fail "the change log's first entry is not $version"
for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$data/pca-demo.1" ||
    fail "the manual page does not describe $option"
done
# The copyright file's licence paragraph is LICENSE from "Permission" on,
# each line indented by one space and blank lines written " .".
grep -qx 'License: MIT' "$data/copyright" || fail "the copyright file names another licence than MIT"
head -1 "$data/../LICENSE" | grep -qx 'MIT License' || fail "LICENSE is not the MIT licence"
from_license=$(sed -n '/^Permission/,$p' "$data/../LICENSE" | sed -e 's/^$/./' -e 's/^/ /')
from_copyright=$(sed -n '/^License: MIT$/,$p' "$data/copyright" | tail -n +2 | sed -n '/^ Permission/,$p')
[ "$from_license" = "$from_copyright" ] || fail "the copyright file's MIT text differs from LICENSE"
grep -qF '<project_license>MIT</project_license>' "$data/org.pcademo.PcaDemo.metainfo.xml" ||
  fail "the AppStream data gives no MIT project licence"

echo "version $version everywhere; every option in the manual page; the licence MIT everywhere"
