# Shared by the installation tests. ctest counts exit status 77 as a skip.

# A tool or package that scripts/setup installs is missing: skip, or fail when CI is set.
missing() {
    echo "missing: $*" >&2
    case "${CI:-}" in
        "" | 0 | false) exit 77 ;;
    esac
    echo "CI is set: scripts/setup must install it" >&2
    exit 1
}

need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing "$tool"
    done
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
