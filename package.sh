#!/usr/bin/env bash
# Installs what is missing, builds a release build, makes the Debian package of it with
# CPack and checks it with lintian. The package's path is the last line printed:
#   sudo apt install ./tolvani_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh package

cmake --preset release >/dev/null
cmake --build build/release
out="$PWD/build/release/package"
rm -f "$out"/tolvani_*.deb
cpack --config build/release/CPackConfig.cmake -B "$out" >&2
debs=("$out"/tolvani_*.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no package in $out" >&2; exit 1; }
# lintian: no error (its warnings are shown).
lintian_args=(--fail-on error)
[ "$(id -u)" -ne 0 ] || lintian_args+=(--allow-root)
lintian "${lintian_args[@]}" "${debs[0]}" >&2 || { echo "package.sh: lintian reports errors" >&2; exit 1; }
echo "${debs[0]}"
