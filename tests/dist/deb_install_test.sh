#!/usr/bin/env bash
# The package as a user meets it: apt-get installs it, the installed program answers from
# /usr/bin, its menu entry, icon and manual page are where desktops look, and removing it
# leaves none of its files behind. Runs as root; removes the package even when a step fails.
#   deb_install_test.sh OUT-DIR SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/common.sh"
out=$1
source=$2
need apt-get dpkg python3 man
[ "$(id -u)" = 0 ] || missing "root, to install the package"
# An Ostrel the machine's owner installed is not ours to replace or remove.
if dpkg-query -W -f='${Status}' ostrel 2>/dev/null | grep -q 'install ok installed'; then
    echo "ostrel is already installed here; leaving it alone" >&2
    exit 77
fi
deb=$(find "$out" -maxdepth 1 -name 'ostrel_*.deb')
[ -n "$deb" ] || fail "no package in $out (deb_build failed?)"

work=$(mktemp -d)
chmod 755 "$work"
fake_pid=""
installed_by_us=0
apt=(apt-get -o DPkg::Lock::Timeout=600 -y -q)
cleanup() {
    if [ -n "$fake_pid" ]; then kill "$fake_pid" 2>/dev/null || true; fi
    if [ "$installed_by_us" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive "${apt[@]}" purge ostrel >/dev/null 2>&1 ||
            echo "could not remove ostrel again" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# apt reads the file as its own user: a copy it can reach.
cp "$deb" "$work/"
chmod 644 "$work"/*.deb
installed_by_us=1
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install --no-install-recommends "$work"/ostrel_*.deb \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get could not install the package"; }
mapfile -t owned < <(dpkg -L ostrel | while read -r path; do [ -f "$path" ] && echo "$path"; done)

[ "$(command -v ostrel)" = /usr/bin/ostrel ] || fail "ostrel is not on PATH as /usr/bin/ostrel"
version=$(dpkg-deb --field "$deb" Version)
[ "$(ostrel --version)" = "ostrel $version" ] || fail "ostrel --version says '$(ostrel --version)'"
for path in /usr/share/applications/ostrel.desktop /usr/share/icons/hicolor/48x48/apps/ostrel.png \
    /usr/share/icons/hicolor/scalable/apps/ostrel.svg; do
    [ -f "$path" ] || fail "$path is not installed"
done
[ "$(man -w ostrel)" = /usr/share/man/man1/ostrel.1.gz ] || fail "man does not find ostrel(1)"

# A translation from the installed program, against the loopback fake of the service.
python3 "$source/tests/harness/fake_service.py" --port-file "$work/port" 2>"$work/fake.log" &
fake_pid=$!
for _ in $(seq 200); do
    [ -s "$work/port" ] && break
    kill -0 "$fake_pid" 2>/dev/null || { cat "$work/fake.log" >&2; fail "the fake service did not start"; }
    sleep 0.1
done
[ -s "$work/port" ] || fail "the fake service did not start within 20 s"
base=http://127.0.0.1:$(cat "$work/port")
python3 - "$base" <<'PY'
import json, sys, urllib.request
body = json.dumps({"path": "/translate_a/single", "responses": [
    {"status": 200, "content_type": "application/json",
     "body": '[[["Hallo Welt","Hello world"]],,"en"]'}]}).encode()
urllib.request.urlopen(urllib.request.Request(sys.argv[1] + "/__fake/script", body), timeout=10)
PY
mkdir "$work/home"
translation=$(env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" OSTREL_SERVICE_URL="$base" \
    timeout 60 ostrel translate --to de "Hello world") || fail "ostrel translate failed"
[ "$translation" = "Hallo Welt" ] || fail "ostrel translate printed '$translation'"

# Removed, it takes every file it brought with it.
DEBIAN_FRONTEND=noninteractive "${apt[@]}" purge ostrel >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get could not remove the package"; }
installed_by_us=0
! dpkg-query -W -f='${Status}' ostrel 2>/dev/null | grep -q 'install ok installed' ||
    fail "ostrel is still installed"
for path in "${owned[@]}" /usr/share/doc/ostrel; do
    [ ! -e "$path" ] || fail "$path is left after removal"
done
echo "installed ${#owned[@]} files, translated, removed them all"
