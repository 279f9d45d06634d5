#!/usr/bin/env bash
# Builds the Debian package into a temporary folder (make package does the
# same into the build folder) and checks it with lintian: no errors and no
# warnings. The package's dependencies are computed by dpkg-shlibdeps, so
# they must name the Qt libraries the program links.
#   package_lintian.sh BUILD_DIR
set -eu
build=$1
out=$(mktemp -d /tmp/pca-demo-package-XXXXXX)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/pca-demo_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libc6 qt6-qpa-plugins; do
  case "$depends" in *"$lib"*) ;; *) echo "FAIL: Depends names no $lib"; exit 1 ;; esac
done
# The description tells of the files, the command line and the export, not
# only of clicking and generating points.
description=$(dpkg-deb -f "$deb" Description)
for word in "point files" "--fit" "JSON" "SVG" "undone"; do
  case "$description" in *"$word"*) ;; *) echo "FAIL: the package's description says nothing of $word"; exit 1 ;; esac
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/pca-demo/copyright | grep -qx 'License: MIT' ||
  { echo "FAIL: the package's copyright file gives no MIT licence"; exit 1; }
# lintian says that it should not run as root; that line is not a finding.
rc=0
report=$(lintian --fail-on error,warning "$deb" 2>&1) || rc=$?
echo "$report" | grep -v 'running with root privileges' || true
[ $rc -eq 0 ] || { echo "FAIL: lintian reports errors or warnings"; exit 1; }
echo "lintian: no errors, no warnings"
