#!/usr/bin/env bash
# Installs what is missing, builds a release build and makes the Debian package of it
# with CPack. The package's path is the last line printed:
#   sudo apt install ./tolvani_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

cmake --preset release >/dev/null
cmake --build build/release
out="$PWD/build/release/package"
rm -f "$out"/tolvani_*.deb
cpack --config build/release/CPackConfig.cmake -B "$out" >&2
debs=("$out"/tolvani_*.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no package in $out" >&2; exit 1; }
echo "${debs[0]}"
