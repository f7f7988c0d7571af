#!/usr/bin/env bash
# Makes the Debian package from the test build into OUT-DIR, for the package tests after it.
# CPack stages its own copy of the install there; the build folder is only read.
#   deb_build.sh BUILD-DIR OUT-DIR
set -euo pipefail
build=$1
out=$2
. "$(dirname "$0")/common.sh"
need cpack dpkg-shlibdeps
rm -rf "$out"
# The folders cpack stages take their modes from the umask; a package wants 0755.
umask 022
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 || {
    cat "$out.log" >&2
    fail "cpack could not make the package"
}
deb=$(find "$out" -maxdepth 1 -name 'ostrel_*.deb')
[ -n "$deb" ] || fail "cpack made no ostrel_*.deb"
dpkg-deb --field "$deb" Package Version Section Depends
