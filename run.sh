#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target tolvani
exec ./build/release/app/tolvani "$@"
