#!/bin/sh
# Builds the Debian package from the build tree into a scratch folder with cpack and checks it
# with lintian, Debian's own package checker: no error and no warning may be reported.
# CTest passes the build folder, the expected package version and cmake's path in the
# environment.
#
# Exit codes: 0 lintian found nothing to report above information; 1 it reported an error or
# a warning, or the package could not be built; 77 lintian (or dpkg-deb) is not installed.
set -u

for tool in lintian dpkg-deb; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (Debian package ${tool%-deb})"
        exit 77
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kesto-lintian.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

cpack="$(dirname "$CMAKE_COMMAND")/cpack"
if ! "$cpack" --config "$KESTO_BUILD_DIR/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
set -- "$scratch"/kesto_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack wrote no single kesto_*.deb"
    exit 1
fi
deb=$1
echo "package: $(basename "$deb")"

failures=0
version=$(dpkg-deb -f "$deb" Version)
if [ "$version" != "$KESTO_DEBIAN_VERSION" ]; then
    echo "FAIL: the package's version is '$version', not $KESTO_DEBIAN_VERSION"
    failures=$((failures + 1))
fi

# Every tag shown, whatever lintian's display limit; the exit status says whether any was an
# error or a warning.
lintian --tag-display-limit 0 --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1
rc=$?
cat "$scratch/lintian.log"
if [ $rc -ne 0 ]; then
    echo "FAIL: lintian reported errors or warnings (exit status $rc)"
    failures=$((failures + 1))
else
    echo "ok:   lintian reports no error and no warning"
fi
[ $failures -eq 0 ]
