#!/usr/bin/env bash
# Installs the program below a temporary DESTDIR with the prefix /usr, starts
# the installed pca-demo from / under Xvfb and checks that F1 shows the help
# pages; then uninstalls it and checks that nothing is left.
#   installed_help.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 source=$2
root=$(mktemp -d /tmp/pca-demo-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr --component pca-demo >/dev/null
manifest=$build/install_manifest_pca-demo.txt
for f in bin/pca-demo share/pca-demo/help/index.html share/applications/org.pcademo.PcaDemo.desktop \
         share/metainfo/org.pcademo.PcaDemo.metainfo.xml share/icons/hicolor/scalable/apps/pca-demo.svg \
         share/icons/hicolor/48x48/apps/pca-demo.png share/icons/hicolor/256x256/apps/pca-demo.png \
         share/man/man1/pca-demo.1.gz share/doc/pca-demo/copyright share/doc/pca-demo/changelog.gz; do
  [ -f "$root/usr/$f" ] || fail "make install put no $f under the prefix"
  grep -qx "/usr/$f" "$manifest" || fail "$f is missing from the install manifest"
done
[ -x "$root/usr/bin/pca-demo" ] || fail "the installed pca-demo is not executable"
# The AppStream data as installed: it finds its desktop entry.
appstreamcli validate-tree --no-net "$root" >/dev/null || { appstreamcli validate-tree --no-net "$root"; fail "validate-tree"; }
# Nothing of the build tree may help it: not the working directory, not the
# help copy beside build/pca_demo, not a variable.
env -u PCA_DEMO_HELP_DIR /usr/bin/python3 "$source/tests/window/window_test.py" \
  --program "$root/usr/bin/pca-demo" --source "$source" --cwd / --out "$build" --tag installed help

DESTDIR=$root "$source/scripts/uninstall" "$manifest" >/dev/null
left=$(find "$root" -mindepth 1 \( -type f -o -type l -o -name pca-demo \) -print)
[ -z "$left" ] || fail "uninstalling left $left"
echo "installed, helped from /, uninstalled: nothing left"
