#!/usr/bin/env bash
# The bash completion as a shell uses it: the words of a command line in, the offers out.
#   completion_test.sh BUILD-DIR
set -uo pipefail
build=$1
. "$(dirname "$0")/common.sh"
. "$build/dist/completion/ostrel.bash"

files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
touch "$files/hello.mp3" "$files/help.txt"

# Completes the last word of the line (an empty last word: a space was typed) and prints the
# offers sorted, on one line.
offers() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _ostrel
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

# line (words separated by |) -> the offers expected
cases=(
    "ostrel|                    -> --help --session-info --translate-selection --version profiles speak translate"
    "ostrel|tr                  -> translate"
    "ostrel|--v                 -> --version"
    "ostrel|translate|--        -> --details --from --help --profile --to"
    "ostrel|translate|--to|zh-  -> zh-CN zh-TW"
    "ostrel|translate|--from|uk -> uk"
    "ostrel|translate|--to|=|zh-  -> zh-CN zh-TW"
    "ostrel|speak|--lang|=|ru   -> ru"
    "ostrel|translate|--to|xx   -> "
    "ostrel|translate|hello|w   -> "
    "ostrel|translate|--|--t    -> "
    "ostrel|speak|--            -> --help --lang --output --profile"
    "ostrel|speak|--lang|ru     -> ru"
    "ostrel|translate|--profile|w -> "
    "ostrel|speak|--output|$files/hel -> $files/hello.mp3 $files/help.txt"
    "ostrel|version|--          -> "
)
failed=0
for case in "${cases[@]}"; do
    line=${case%% -> *}
    line=${line%"${line##*[! ]}"}
    want=${case#* -> }
    IFS='|' read -r -a words <<<"$line"
    # A trailing | stands for the empty word being completed.
    [[ $line == *"|" ]] && words+=("")
    got=$(offers "${words[@]}")
    if [ "$got" != "$want" ]; then
        echo "FAIL: '${line//|/ }' offers '$got', expected '$want'" >&2
        failed=1
    fi
done
exit $failed
