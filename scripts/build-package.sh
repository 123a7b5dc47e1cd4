#!/usr/bin/env bash
# Builds zvl_<version>_<arch>.deb the Debian way (debian/, debhelper's cmake support) from a copy
# of the source tree, so that the tree itself stays as it is. The version is the CMake project
# version. Prints the package's path last.
#
#   build-package.sh <output folder>
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: $0 <output folder>}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(sed -n 's/^project(zvl VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[[ -n "$version" ]] || { echo "no project version in $src/CMakeLists.txt" >&2; exit 1; }
maintainer=$(sed -n 's/^Maintainer: //p' "$src/debian/control")
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

work=$(mktemp -d "${TMPDIR:-/tmp}/zvl-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree="$work/zvl-$version"
mkdir "$tree"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # What git would commit: tracked and new files, without build trees and other ignored ones.
    # A file deleted but not yet committed is left out.
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$tree" -xf -
    # In UTC, so that the entry's date is the day the build reads back from SOURCE_DATE_EPOCH.
    date=$(date -u -R -d "@$(git -C "$src" log -1 --format=%ct)")
else
    tar -C "$src" --exclude='./build*' -cf - . | tar -C "$tree" -xf -
    date=$(date -u -R)
fi

# The changelog only carries the version on to dpkg, so it is written from the CMake one.
cat >"$tree/debian/changelog" <<CHANGELOG
zvl ($version) unstable; urgency=medium

  * Version $version, built from the source tree.

 -- $maintainer  $date
CHANGELOG

(cd "$tree" && DEB_BUILD_OPTIONS="noddebs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -b -us -uc -j"$(nproc)")
deb="zvl_${version}_${arch}.deb"
mv "$work/$deb" "$out/$deb"
echo "$out/$deb"
