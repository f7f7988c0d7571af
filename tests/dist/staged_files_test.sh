#!/usr/bin/env bash
# cmake --install into a staging folder: every file where a desktop looks for it, and each one
# accepted by its format's validator.
#   staged_files_test.sh BUILD-DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/common.sh"
need desktop-file-validate appstreamcli man zsh

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" >/dev/null
usr=$stage/usr

expected=(
    bin/ostrel
    share/applications/ostrel.desktop
    share/icons/hicolor/scalable/apps/ostrel.svg
    share/metainfo/org.example.ostrel.metainfo.xml
    share/man/man1/ostrel.1.gz
    share/bash-completion/completions/ostrel
    share/zsh/vendor-completions/_ostrel
    share/doc/ostrel/copyright
    share/doc/ostrel/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/ostrel.png")
done
for file in "${expected[@]}"; do
    [ -s "$usr/$file" ] || fail "$file is not installed"
done
[ -x "$usr/bin/ostrel" ] || fail "bin/ostrel is not executable"

# Each PNG is the size its folder says (width and height are bytes 16-23 of the header).
for size in 16 22 24 32 48 64 128 256; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/ostrel.png
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
        fail "${size}x${size}/apps/ostrel.png is ${width}x${height}"
done

desktop-file-validate "$usr/share/applications/ostrel.desktop" ||
    fail "desktop-file-validate rejects the menu entry"
grep -qx 'Exec=ostrel --translate-selection' "$usr/share/applications/ostrel.desktop" ||
    fail "the menu entry has no Translate selection action"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/org.example.ostrel.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo file"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
    "$usr/share/man/man1/ostrel.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns about the page: $warnings"

zsh -n "$usr/share/zsh/vendor-completions/_ostrel" || fail "the zsh completion does not parse"
bash -n "$usr/share/bash-completion/completions/ostrel" || fail "the bash completion does not parse"

# What the program's own help names, the manual page and both completions name as well.
help=$("$usr/bin/ostrel" --help)
page=$(zcat "$usr/share/man/man1/ostrel.1.gz" | sed 's/\\-/-/g')
for word in $(grep -oE -- '--[a-z][a-z-]*|OSTREL_[A-Z_]+' <<<"$help" | sort -u); do
    grep -qF -- "$word" <<<"$page" || fail "the manual page does not mention $word"
    case $word in
        OSTREL_*) continue ;;
    esac
    for completion in share/bash-completion/completions/ostrel share/zsh/vendor-completions/_ostrel; do
        grep -qF -- "$word" "$usr/$completion" || fail "$completion does not offer $word"
    done
done
echo "staged install: ${#expected[@]} files, all valid"
