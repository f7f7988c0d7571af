#!/usr/bin/env bash
# lintian accepts the package: no errors (warnings are shown, not fatal).
#   deb_lintian_test.sh OUT-DIR
set -euo pipefail
. "$(dirname "$0")/common.sh"
need lintian
deb=$(find "$1" -maxdepth 1 -name 'ostrel_*.deb')
[ -n "$deb" ] || fail "no package in $1 (deb_build failed?)"
status=0
report=$(lintian --fail-on error --display-level '>=warning' "$deb" 2>&1) || status=$?
grep -v 'running with root privileges is not recommended' <<<"$report" || true
[ "$status" = 0 ] || fail "lintian reports errors"
