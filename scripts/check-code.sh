#!/usr/bin/env bash
# format: every C++ file of the tree is as clang-format (.clang-format) leaves it.
# tidy <build dir>: the program's own sources pass the checks of .clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."

sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -co --exclude-standard -- "$@"
    else
        # A tree without git (an unpacked archive): the same patterns, matched as git matches them.
        local args=() p
        for p in "$@"; do
            args+=(${args[@]:+-o} -path "./$p")
        done
        find . -path ./.git -prune -o -path './build*' -prune -o -type f \( "${args[@]}" \) -print | sed 's|^\./||'
    fi
}

case "${1:-}" in
format)
    files=$(sources '*.cpp' '*.h')
    [ -n "$files" ] || { echo "check-code: no C++ file found below $PWD" >&2; exit 1; }
    xargs clang-format --dry-run --Werror <<<"$files"
    ;;
tidy)
    build=${2:?usage: $0 tidy <build dir>}
    files=$(sources 'cli/*.cpp' 'core/*.cpp' 'db/*.cpp' 'platform/*.cpp' 'settings/*.cpp' 'ui/*.cpp' 'zvl.cpp')
    [ -n "$files" ] || { echo "check-code: no C++ file found below $PWD" >&2; exit 1; }
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' <<<"$files" 2>&1 |
        { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' || true; }
    exit "${PIPESTATUS[0]}"
    ;;
*)
    echo "usage: $0 format | tidy <build dir>" >&2
    exit 2
    ;;
esac
