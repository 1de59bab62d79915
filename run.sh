#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build build/release --target tolvani
exec ./build/release/app/tolvani "$@"
