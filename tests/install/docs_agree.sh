#!/usr/bin/env bash
# The version of the build is the one --version prints and the one the
# manual page, the AppStream data and the change log name; the manual page
# describes every option --help lists.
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
echo "version $version everywhere; every option in the manual page"
