#!/usr/bin/env bash
# format: every C++ file of the tree is as clang-format (.clang-format) leaves it.
# tidy <build dir>: the program's own sources pass the checks of .clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."

sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -co --exclude-standard -- "$@"
    else
        find "$@" -type f 2>/dev/null | sed 's|^\./||'
    fi
}

case "${1:-}" in
format)
    sources '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
    ;;
tidy)
    build=${2:?usage: $0 tidy <build dir>}
    sources 'core/*.cpp' 'db/*.cpp' 'platform/*.cpp' 'settings/*.cpp' 'ui/*.cpp' 'zvl.cpp' |
        xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>&1 |
        { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' || true; }
    exit "${PIPESTATUS[0]}"
    ;;
*)
    echo "usage: $0 format | tidy <build dir>" >&2
    exit 2
    ;;
esac
